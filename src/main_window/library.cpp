/*
 * Turns scanned recordings into library entries and appends them to the caller's list, leaving the
 * entries already there in front.
 */
#include "main_window/library.hpp"

#include "core/display_text.hpp"

namespace brivanta::main_window {


void make_recording_entries(std::span<const recording::RecordingItem> items,
                            std::vector<LibraryItem>& entries) {
    entries.reserve(entries.size() + items.size());
    for (const auto& item : items) {
        std::optional<PixelSize> pixel_size;
        // A lone width or height gives no size: a width of 1920 without a height leaves pixel_size
        // empty, not 1920 by 0.
        if (item.width && item.height)
            pixel_size = PixelSize{*item.width, *item.height};
        entries.push_back({
            .size_bytes = item.size_bytes,
            .key = "rec:" + core::display_text(item.path.native()),
            .title = {},
            .kind = item,
            .time = item.modified.value_or(std::chrono::system_clock::time_point{}),
            .pixel_size = pixel_size,
        });
    }
}

}  // namespace brivanta::main_window
