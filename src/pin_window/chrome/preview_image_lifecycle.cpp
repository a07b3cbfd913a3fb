/*
 * Decides when preview images may be released, working on ids alone. An id that is no longer shown
 * is retired and handed to the release callback; if that fails, it stays retired and is tried
 * again on the next call.
 */
#include "pin_window/chrome/preview_image_lifecycle.hpp"

#include <algorithm>
#include <limits>

#include "settings/ui_language.hpp"

namespace brivanta::pin_window {
namespace {

bool contains(const std::vector<std::uint64_t>& ids, std::uint64_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Stops at the maximum instead of wrapping to 0.
void add_saturating(std::uint64_t& counter) {
    if (counter != std::numeric_limits<std::uint64_t>::max()) ++counter;
}

}  // namespace

std::optional<std::string> PreviewImageLifecycle::retire(std::span<const std::uint64_t> shown,
                                                         std::span<const std::uint64_t> dropped,
                                                         const std::function<core::Result<void>(std::uint64_t)>& release) {
    std::vector<std::uint64_t> now;
    for (const std::uint64_t id : shown) {
        if (!contains(now, id)) now.push_back(id);
    }
    // A retired id that is shown again is taken off the list, so it is not released while in use.
    std::erase_if(retired_, [&](std::uint64_t id) { return contains(now, id); });
    const auto retire_one = [&](std::uint64_t id) {
        // Counts an id once, even when it is both in current_ and in dropped.
        if (contains(now, id) || contains(retired_, id)) return;
        retired_.push_back(id);
        add_saturating(retired_count_);
    };
    for (const std::uint64_t id : current_) retire_one(id);
    for (const std::uint64_t id : dropped) retire_one(id);
    current_ = std::move(now);

    std::optional<std::string> failure;
    std::erase_if(retired_, [&](std::uint64_t id) {
        core::Result<void> released = release(id);
        if (!released) {
            // Later failures overwrite earlier ones, so the caller gets the last message.
            failure = settings::pick_ui_text_pair(released.error().message());
            return false;
        }
        add_saturating(released_count_);
        return true;
    });
    return failure;
}

}  // namespace brivanta::pin_window
