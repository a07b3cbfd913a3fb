#pragma once

#include <array>
#include <functional>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "long_clip/area_gesture.hpp"
#include "ui/app.hpp"

namespace brivanta::long_capture {

enum class HandleDrag : std::uint8_t { begin, move, end };

// What a handle reports: which one, how far the drag is, and where the pointer is on the screen
// (physical pixels). A begin answers whether the drag was taken.
using HandleDragListener =
    std::function<bool(long_clip::AreaHandle handle, HandleDrag phase, core::Point<std::int32_t> screen)>;

// The eight resize handles of the long capture's area: small squares of the frame's colour at
// the corners and the middles of the edges, just outside the area (never in a captured frame),
// each a window of its own that takes a drag and no focus.
class LongAreaHandles {
public:
    static core::Result<LongAreaHandles> open(ui::App& app, const core::DesktopRect& area, HandleDragListener listener);
    LongAreaHandles(LongAreaHandles&& other) noexcept;
    LongAreaHandles& operator=(LongAreaHandles&& other) noexcept;
    ~LongAreaHandles();

    // Puts the handles around `area`.
    void place(const core::DesktopRect& area);
    // Hides the handles while another window (the long-image editor) is over the area, and shows
    // them again afterwards.
    void set_shown(bool shown);

private:
    LongAreaHandles() = default;
    void close();

    ui::App* app_ = nullptr;
    std::array<ui::WindowHandle, 8> windows_{};
};

// Where the handle of `handle` (not the move grip) stands for `area`.
platform::PhysicalRect area_handle_rect(const core::DesktopRect& area, long_clip::AreaHandle handle);

}  // namespace brivanta::long_capture
