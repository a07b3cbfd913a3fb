#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/geometry.hpp"
#include "recording/recording_session.hpp"

// What the user drew during a recording, shared between the window that draws it (UI thread) and
// the recording thread, which paints the latest published markup into every frame it captures.
namespace brivanta::recording_window {

struct MarkupRect {
    core::Rect<std::int32_t> rect;  // region pixels; may reach beyond the region
    std::uint32_t colour = 0xFFE53935;  // 0xAARRGGBB
    std::int32_t width = 4;            // stroke width, drawn inside the rectangle
    friend bool operator==(const MarkupRect&, const MarkupRect&) = default;
};

using MarkupSnapshot = std::vector<MarkupRect>;

class RecordingMarkup {
public:
    // Replaces what is drawn; an empty list clears it.
    void publish(MarkupSnapshot rects);
    // Hidden markup is neither shown nor recorded; the drawing itself is kept.
    void set_hidden(bool hidden) { hidden_.store(hidden, std::memory_order_release); }
    bool hidden() const { return hidden_.load(std::memory_order_acquire); }
    // The markup to paint now: none while hidden or empty.
    std::shared_ptr<const MarkupSnapshot> latest() const;

private:
    mutable std::mutex lock_;
    std::shared_ptr<const MarkupSnapshot> snapshot_;
    // Read by the recording thread once a frame without the lock: atomic, never a plain byte.
    std::atomic<bool> has_markup_{false};
    std::atomic<bool> hidden_{false};
};

// Paints `markup` over a frame of the region (`width` × `height` BGRA rows), clipped to it:
// nothing lands outside the frame, and opaque strokes replace the pixels under them.
void paint_markup(std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t height, const MarkupSnapshot& markup);

// The frames of `inner` with the latest markup painted over each.
recording::FrameSourceFactory frames_with_markup(recording::FrameSourceFactory inner,
                                                 std::shared_ptr<const RecordingMarkup> markup);

}  // namespace brivanta::recording_window
