#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "core/file_io/atomic_write.hpp"

struct evp_md_ctx_st;

namespace brivanta::ocr::ppocr {

// A running SHA-256 over the bytes that pass through it; `finish` gives lower-case hex.
class Sha256 {
public:
    Sha256();
    void update(const void* data, std::size_t size);
    std::string finish();

private:
    struct Deleter {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Deleter> context_;
};

// A lower-case hex digest against an expected one compared without regard to ASCII case.
bool digest_matches(std::string_view lower_hex, std::string_view expected);

// An exclusively created ".ocr-<pid>-<n>.part" file beside its final path: the core's temporary
// file under the OCR engine's naming. Dropping it deletes the path, so it never outlives an
// attempt that did not publish it.
using StagingFile = core::SaveTempFile;

core::Result<StagingFile> create_staging_file(const std::filesystem::path& final_path,
                                              const core::CancelToken& token);

// Flushes and closes the verified staging file and moves it into place without ever replacing an
// existing file: an identical file another writer published first counts as success. Once flushed,
// the staging file is used up, published or not: publishing it again is refused.
core::Result<void> publish_staging_file(StagingFile& staging,
                                        const std::filesystem::path& final_path,
                                        std::uint64_t bytes, const std::string& sha256,
                                        const core::CancelToken& token);

// The copy loop: counts, hashes and writes chunks into a staging file, refusing any byte beyond
// the fixed size before it is written, and checks size and digest at the end.
class VerifiedWriter {
public:
    VerifiedWriter(StagingFile& staging, std::uint64_t bytes, std::string sha256,
                   const core::CancelToken& token);
    core::Result<void> add(std::span<const char> chunk);
    core::Result<void> finish();

private:
    StagingFile& staging_;
    std::uint64_t bytes_;
    std::string sha256_;
    const core::CancelToken& token_;
    Sha256 hasher_;
    std::uint64_t count_ = 0;
};

core::Error stream_read_failure();

// Copies a whole stream through a `VerifiedWriter` in 64 KiB reads.
core::Result<void> copy_verified(std::FILE* reader, StagingFile& staging, std::uint64_t bytes,
                                 const std::string& sha256, const core::CancelToken& token);

} // namespace brivanta::ocr::ppocr
