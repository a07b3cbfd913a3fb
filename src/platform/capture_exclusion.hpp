#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "platform/types.hpp"

// Windows left out of our own screen grabs. X11 cannot hide a window from another program's
// capture, so the mark is a window property that only our grabs read: under a compositor they
// compose the marked rectangles again from the other windows' own pixmaps; without one what lies
// beneath is not kept by the server and the grab shows the marked window as it is.
namespace brivanta::platform {

using core::Result;

// CARDINAL 1 on a window to leave out; the property is removed for a window that is not.
inline constexpr std::string_view kCaptureExcludedProperty = "Brivanta.Capture.Excluded";

Result<void> set_window_capture_excluded(NativeWindow window, bool excluded);

// One top-level window as a grab sees it: its outer rectangle (border included) on the root.
struct StackedWindow {
    core::Rect<std::int32_t> rect;
    bool viewable = false;
    bool excluded = false;
};

// What a grab of `area` composes again: the parts of `area` under viewable marked windows, and the
// viewable unmarked windows (indices into the stack, bottom first) that reach into those parts.
struct ExclusionCover {
    std::vector<core::Rect<std::int32_t>> rects;
    std::vector<std::size_t> composed;
    // The smallest rectangle holding every part; empty when nothing is left out.
    core::Rect<std::int32_t> bounds;
};
ExclusionCover plan_exclusion_cover(std::span<const StackedWindow> stack,
                                    const core::Rect<std::int32_t>& area);

// A point of the root (`width` × `height`) that no viewable window covers, where the grab shows
// the desktop background a compositor paints when no background pixmap was published: the root's
// corners, then the points just beside each window. None when windows cover all of them.
std::optional<core::Point<std::int32_t>> uncovered_point(std::span<const StackedWindow> stack,
                                                         std::int32_t width, std::int32_t height);

} // namespace brivanta::platform
