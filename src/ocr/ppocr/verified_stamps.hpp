#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "core/error.hpp"

namespace brivanta::ocr::ppocr {

// What the file system says about a file whose bytes were found to hash right: its device, inode,
// size and its modification and status-change times to the nanosecond, with the digest it was
// verified against. Any write to the file moves its status-change time, which no unprivileged
// process can set back, and a replaced file has another inode, so an equal stamp means the very
// bytes that were verified.
struct AssetStamp {
    std::string sha256;
    std::uint64_t bytes = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;

    friend bool operator==(const AssetStamp&, const AssetStamp&) = default;
};

// The stamp of the regular file at the path (not following a link), or nothing.
std::optional<AssetStamp> read_asset_stamp(const std::filesystem::path& path,
                                           const std::string& sha256);

// Stamps of assets that a full SHA-256 verification accepted, kept in one small text file beside
// the OCR folder, so that a later start verifies a file by its stamp instead of hashing it again
// (the runtime and models are about 50 MB, a quarter of a second of hashing on a slow processor).
// A missing, unreadable or malformed record is an empty one; a failed save only costs a hash.
class VerifiedStamps {
public:
    static VerifiedStamps load(const std::filesystem::path& record);

    // Whether the file at the path is the one a full verification against this digest accepted.
    bool vouches_for(const std::filesystem::path& path, const std::string& sha256) const;
    // Remembers the file's stamp taken before it was hashed, when the file still has that stamp
    // now and was last changed at least two seconds before `hashing_started`: a coarse file-system
    // clock could otherwise give a change made in the same tick the same times.
    void remember(const std::filesystem::path& path, const AssetStamp& before_hashing,
                  std::chrono::system_clock::time_point hashing_started);
    bool changed() const { return changed_; }
    core::Result<void> save(const std::filesystem::path& record) const;

private:
    std::map<std::string, AssetStamp> entries_; // by path
    bool changed_ = false;
};

} // namespace brivanta::ocr::ppocr
