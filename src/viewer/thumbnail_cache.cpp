/*
 * Keeps the order of use by position in one deque: a hit moves its entry to the back, an insert
 * appends there, and eviction takes from the front. The byte total must change with every insert
 * and removal, because the limits are tested against it.
 */
#include "viewer/thumbnail_cache.hpp"

#include <algorithm>

namespace brivanta::viewer {

std::optional<ThumbnailCache::Found> ThumbnailCache::take(const std::optional<ThumbnailKey>& key) {
    if (!key) return std::nullopt;
    const auto found = std::ranges::find(entries_, *key, &Entry::key);
    if (found == entries_.end()) return std::nullopt;
    Entry entry = std::move(*found);
    entries_.erase(found);
    entries_.push_back(std::move(entry));
    // The wrapper lets a cached null thumbnail be told from a miss.
    return Found{entries_.back().thumbnail};
}

void ThumbnailCache::insert(ThumbnailKey key, std::shared_ptr<const image::BgraImage> thumbnail) {
    // The same path under another identity is a file that replaced the cached one.
    if (const auto same = std::ranges::find(entries_, key.path, [](const Entry& e) -> const auto& { return e.key.path; });
        same != entries_.end()) {
        bytes_ -= weight(*same);
        entries_.erase(same);
    }
    Entry entry{std::move(key), std::move(thumbnail)};
    if (weight(entry) > kThumbnailCacheBytes) return;
    bytes_ += weight(entry);
    entries_.push_back(std::move(entry));
    // Entries without a thumbnail weigh nothing, so only the count limit bounds them.
    while (entries_.size() > kThumbnailCacheEntries || bytes_ > kThumbnailCacheBytes) {
        bytes_ -= weight(entries_.front());
        entries_.pop_front();
    }
}

}  // namespace brivanta::viewer
