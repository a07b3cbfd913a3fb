/*
 * Chooses the run of folder entries to show and tracks their thumbnails. A refresh recomputes the
 * window, and when the request differs from the last one it raises the revision, rebuilds the
 * entries and returns what to decode. Results come back through `take` with the revision they were
 * asked under.
 */
#include "viewer/thumbnail_strip.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::viewer {

StripWindow strip_window(std::uint64_t count, std::uint64_t current, float width) {
    if (count == 0) return {};
    // At width 800 this is floor(782 / 94) = 8, lowered to 7 slots below. A width that is not
    // finite gives one slot.
    const float fitting = std::isfinite(width) ? std::floor((width - 18) / kStripSlotWidth) : 1;
    std::uint64_t slots = fitting < 1 ? 1 : std::min<std::uint64_t>(static_cast<std::uint64_t>(fitting), kStripMaxSlots);
    if (slots % 2 == 0) --slots;
    slots = std::min(slots, count);
    current = std::min(current, count - 1);
    const std::uint64_t half = slots / 2;
    std::uint64_t first = current > half ? current - half : 0;
    // Near the end the window slides back to stay full: with 20 entries, 7 slots and current 18,
    // first drops from 15 to 13.
    first = std::min(first, count - slots);
    return {first, first + slots};
}

std::optional<ThumbnailList> ThumbnailStrip::refresh(const image::ImageCollection& folder, float width,
                                                     std::uint64_t generation, std::uint64_t resident_bytes,
                                                     const std::shared_ptr<const image::BgraImage>& shown_thumbnail) {
    const std::uint64_t count = folder.paths.size();
    window_ = strip_window(count, folder.current, width);
    const StripWindow wanted{window_.first > 0 ? window_.first - 1 : 0, std::min(count, window_.end + 1)};
    const Request request{wanted, generation, resident_bytes};
    // No value means nothing changed; an empty list means a new request with nothing left to
    // decode.
    if (request_ == request) return std::nullopt;
    request_ = request;
    ++revision_;
    // Entries that stay in the window are kept as they are; a failed one is asked for again.
    const std::uint64_t shown = std::min<std::uint64_t>(folder.current, count ? count - 1 : 0);
    std::vector<StripThumbnail> kept;
    for (std::uint64_t i = wanted.first; i < wanted.end; ++i) {
        const auto old = std::ranges::find(entries_, i, &StripThumbnail::index);
        StripThumbnail entry = old != entries_.end() ? std::move(*old) : StripThumbnail{i, false, nullptr};
        // Only an entry not yet loaded takes the shown image's thumbnail, so one that arrived
        // earlier is kept.
        if (!entry.loaded && i == shown && shown_thumbnail) entry = {i, true, shown_thumbnail};
        kept.push_back(std::move(entry));
    }
    entries_ = std::move(kept);
    ThumbnailList list;
    for (const auto& entry : entries_)
        if (!entry.image) list.emplace_back(entry.index, folder.paths[entry.index]);
    const auto distance = [shown](std::uint64_t i) { return i > shown ? i - shown : shown - i; };
    // The stable sort puts the lower index first at equal distance: entries 3 to 7 around 5 come
    // out as 5, 4, 6, 3, 7.
    std::ranges::stable_sort(list, [&](const auto& a, const auto& b) { return distance(a.first) < distance(b.first); });
    return list;
}

void ThumbnailStrip::take(std::uint64_t revision, std::uint64_t index, std::shared_ptr<const image::BgraImage> image) {
    if (revision != revision_) return;
    const auto entry = std::ranges::find(entries_, index, &StripThumbnail::index);
    if (entry == entries_.end()) return;
    entry->loaded = true;
    entry->image = std::move(image);
}

// The pointer is good only until a refresh rebuilds the entries.
const StripThumbnail* ThumbnailStrip::entry(std::uint64_t index) const {
    const auto found = std::ranges::find(entries_, index, &StripThumbnail::index);
    return found == entries_.end() ? nullptr : &*found;
}

}  // namespace brivanta::viewer
