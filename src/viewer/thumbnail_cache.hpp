#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/file_io/file_identity.hpp"
#include "image/bgra_image.hpp"

// The worker's most recently used strip thumbnails, so a folder walked back and forth is not
// decoded again. Only the worker thread touches it.
namespace brivanta::viewer {

inline constexpr std::size_t kThumbnailCacheEntries = 24;
inline constexpr std::uint64_t kThumbnailCacheBytes = 8'388'608;

// A file as the worker read it: a thumbnail is only good for the same file at the same path.
struct ThumbnailKey {
    std::filesystem::path path;
    std::optional<core::FileIdentity> identity;
    friend bool operator==(const ThumbnailKey&, const ThumbnailKey&) = default;
};

class ThumbnailCache {
public:
    struct Found {
        std::shared_ptr<const image::BgraImage> thumbnail; // none: the file gave no thumbnail
    };
    // The entry of `key`, made the most recently used; nothing without a key or a match.
    std::optional<Found> take(const std::optional<ThumbnailKey>& key);
    // Replaces any entry of the same path, then drops the least recently used ones beyond the
    // limits. A thumbnail larger than the whole cache is not kept.
    void insert(ThumbnailKey key, std::shared_ptr<const image::BgraImage> thumbnail);

    std::size_t size() const { return entries_.size(); }
    std::uint64_t bytes() const { return bytes_; }

private:
    struct Entry {
        ThumbnailKey key;
        std::shared_ptr<const image::BgraImage> thumbnail;
    };
    static std::uint64_t weight(const Entry& entry) { return entry.thumbnail ? entry.thumbnail->pixels.size() : 0; }
    std::deque<Entry> entries_; // least recently used first
    std::uint64_t bytes_ = 0;
};

}  // namespace brivanta::viewer
