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
// Each mark is turned into its coverage once, when it is published, so a frame only blends.
namespace brivanta::recording_window {

enum class MarkKind : std::uint8_t { rectangle, arrow, pen, highlighter };

// One drawn object in region pixels; its points may reach beyond the region.
struct MarkupMark {
    MarkKind kind = MarkKind::rectangle;
    // A rectangle's two opposite corners (both inside it), an arrow's tail and tip, a stroke's
    // samples in drawing order.
    std::vector<core::Point<std::int32_t>> points;
    std::uint32_t colour = 0xFFE53935;  // 0xAARRGGBB
    std::int32_t width = 4;             // a rectangle's stroke lies inside it
    friend bool operator==(const MarkupMark&, const MarkupMark&) = default;

    static MarkupMark rectangle(const core::Rect<std::int32_t>& rect, std::uint32_t colour, std::int32_t width);
};

// A mark as painted: how much of its colour each pixel of `bounds` takes (0–255, rows of
// bounds.width). Overlapping parts of one stroke take the larger coverage, so a translucent
// stroke is even all along.
struct PaintedMark {
    core::Rect<std::int32_t> bounds;
    std::uint32_t colour = 0;  // 0xAARRGGBB
    std::vector<std::uint8_t> coverage;
    std::uint8_t at(std::int32_t x, std::int32_t y) const;
};

// The part of `mark` inside `clip`; empty bounds when none of it is.
PaintedMark paint_mark(const MarkupMark& mark, const core::Rect<std::int32_t>& clip);
// The mark covers a pixel within `tolerance` of `at`.
bool mark_hit(const MarkupMark& mark, core::Point<std::int32_t> at, std::int32_t tolerance);

using MarkupSnapshot = std::vector<PaintedMark>;

// Every mark that shows in a region of `width` × `height`, painted.
MarkupSnapshot paint_marks(const std::vector<MarkupMark>& marks, std::uint32_t width, std::uint32_t height);
// The runs of each row where the mark covers at least half a pixel, relative to its bounds: its
// shape for a window that can only show a pixel fully or not at all.
std::vector<core::Rect<std::int32_t>> covered_runs(const PaintedMark& mark);

class RecordingMarkup {
public:
    // Replaces what is drawn; an empty list clears it.
    void publish(MarkupSnapshot painted);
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
