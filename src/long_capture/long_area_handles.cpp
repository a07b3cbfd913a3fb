/*
 * Opens eight small overlay windows around the area and turns left-button drags on them into calls
 * to one shared listener. Each window hosts a HandleView, which reports begin, and then move and
 * end only if the listener accepted the begin. LongAreaHandles owns the windows: open creates
 * them, place repositions them using the same geometry, and close, also run by the destructor and
 * move assignment, shuts them. A null app_ means there is nothing to manage, and every operation
 * then does nothing.
 */
#include "long_capture/long_area_handles.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "settings/ui_language.hpp"

namespace brivanta::long_capture {

namespace {

using long_clip::AreaHandle;

// Side of each square in physical pixels; the window's scale factor is not applied to it.
constexpr std::int32_t kSide = 10;

// The order ties each handle to its window: windows_[i] belongs to kHandles[i] in both open and
// place. The count must match the size of windows_.
constexpr std::array<AreaHandle, 8> kHandles = {AreaHandle::Top,        AreaHandle::TopRight, AreaHandle::Right,
                                                AreaHandle::BottomRight, AreaHandle::Bottom,   AreaHandle::BottomLeft,
                                                AreaHandle::Left,        AreaHandle::TopLeft};

ui::CursorKind cursor_of(AreaHandle handle) {
    switch (handle) {
        case AreaHandle::Top:
        case AreaHandle::Bottom: return ui::CursorKind::resize_up_down;
        case AreaHandle::Left:
        case AreaHandle::Right: return ui::CursorKind::resize_left_right;
        case AreaHandle::TopLeft:
        case AreaHandle::BottomRight: return ui::CursorKind::resize_nwse;
        case AreaHandle::TopRight:
        case AreaHandle::BottomLeft: return ui::CursorKind::resize_nesw;
        case AreaHandle::Move: break;
    }
    return ui::CursorKind::resize_all;
}

// Turns a logical position inside the window into physical screen pixels. With the window at x =
// 500 and a scale of 1.5, a position of 4 becomes 500 + 6 = 506. The bounds are read anew for each
// event, because place can move the handle's window during a drag.
core::Point<std::int32_t> screen_point(const ui::Window& window, ui::Point at) {
    const auto bounds = window.physical_bounds();
    const float scale = window.scale_factor();
    return {bounds.x + static_cast<std::int32_t>(std::lround(at.x * scale)),
            bounds.y + static_cast<std::int32_t>(std::lround(at.y * scale))};
}

class HandleView final : public ui::View {
public:
    HandleView(AreaHandle handle, std::shared_ptr<HandleDragListener> listener)
        : handle_(handle), listener_(std::move(listener)) {}

    ui::Element render(ui::Window&) override {
        // capture_pointer names the element by this id, so it must be the same string that id_as
        // receives.
        static constexpr const char* kId = "long-area-handle";
        return ui::Element(
            ui::div().id_as(kId).w(ui::Length::full()).h(ui::Length::full()).bg(ui::rgb(0x1E8CF2)).cursor(cursor_of(handle_))
                .on(ui::EventType::mouse_down,
                    [this](const ui::InputEvent& event, ui::EventContext& cx) {
                        const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                        if (!down || down->button != ui::MouseButton::left) return;
                        // A refused begin leaves dragging_ false, so the moves and the release
                        // that follow are ignored.
                        dragging_ = (*listener_)(handle_, HandleDrag::begin, screen_point(cx.window(), down->position));
                        // Without the capture, moves and the release would be lost as soon as the
                        // pointer left the small square.
                        if (dragging_) cx.window().capture_pointer(kId);
                    })
                .on(ui::EventType::mouse_move,
                    [this](const ui::InputEvent& event, ui::EventContext& cx) {
                        const auto* moved = std::get_if<ui::MouseMoveEvent>(&event);
                        if (dragging_ && moved) (*listener_)(handle_, HandleDrag::move, screen_point(cx.window(), moved->position));
                    })
                .on(ui::EventType::mouse_up, [this](const ui::InputEvent& event, ui::EventContext& cx) {
                    const auto* up = std::get_if<ui::MouseUpEvent>(&event);
                    if (!dragging_ || !up) return;
                    // Cleared before the listener runs, so the view already counts the drag as
                    // over whatever the listener does.
                    dragging_ = false;
                    cx.window().release_pointer();
                    (*listener_)(handle_, HandleDrag::end, screen_point(cx.window(), up->position));
                }));
    }

private:
    AreaHandle handle_;
    // Shared by all eight views, so the listener lives as long as any of them and does not depend
    // on where the LongAreaHandles object is moved.
    std::shared_ptr<HandleDragListener> listener_;
    bool dragging_ = false;
};

}  // namespace

platform::PhysicalRect area_handle_rect(const core::DesktopRect& area, AreaHandle handle) {
    const std::int32_t w = static_cast<std::int32_t>(area.width);
    const std::int32_t h = static_cast<std::int32_t>(area.height);
    // Left and top step back by a full side so the square ends at the area's edge; right and
    // bottom start on the first pixel beyond it. For an area at (100, 200) sized 400 × 300,
    // TopLeft stands at (90, 190) and Right at (500, 345).
    const std::int32_t left = area.x - kSide, middle_x = area.x + (w - kSide) / 2, right = area.x + w;
    const std::int32_t top = area.y - kSide, middle_y = area.y + (h - kSide) / 2, bottom = area.y + h;
    // Starting from the middle on both axes, each case replaces only the axis on which its handle
    // touches an edge.
    std::int32_t x = middle_x, y = middle_y;
    switch (handle) {
        case AreaHandle::Top: y = top; break;
        case AreaHandle::TopRight: x = right, y = top; break;
        case AreaHandle::Right: x = right; break;
        case AreaHandle::BottomRight: x = right, y = bottom; break;
        case AreaHandle::Bottom: y = bottom; break;
        case AreaHandle::BottomLeft: x = left, y = bottom; break;
        case AreaHandle::Left: x = left; break;
        case AreaHandle::TopLeft: x = left, y = top; break;
        case AreaHandle::Move: break;
    }
    return {x, y, kSide, kSide};
}

core::Result<LongAreaHandles> LongAreaHandles::open(ui::App& app, const core::DesktopRect& area,
                                                    HandleDragListener listener) {
    LongAreaHandles handles;
    // Set before the first window opens: if a later one fails, the destructor of this object can
    // close those already open.
    handles.app_ = &app;
    auto shared = std::make_shared<HandleDragListener>(std::move(listener));
    for (std::size_t i = 0; i < kHandles.size(); ++i) {
        ui::WindowOptions options;
        options.bounds = area_handle_rect(area, kHandles[i]);
        // Placed and stacked by themselves: a window manager must neither move nor focus them.
        options.kind = ui::WindowKind::overlay;
        options.title = std::string(settings::pick_ui_text("Lumetra · 长截图选区手柄", "Lumetra · Long capture handle"));
        options.focusable = false;
        options.focus = false;
        options.taskbar = false;
        BRIVANTA_TRY(handles.windows_[i], app.open_window(options, [handle = kHandles[i], shared](ui::Window&) {
                         return std::make_shared<HandleView>(handle, shared);
                     }));
    }
    return handles;
}

// Taking app_ leaves the source null, so its destructor closes none of the windows handed over.
LongAreaHandles::LongAreaHandles(LongAreaHandles&& other) noexcept
    : app_(std::exchange(other.app_, nullptr)), windows_(std::exchange(other.windows_, {})) {}

LongAreaHandles& LongAreaHandles::operator=(LongAreaHandles&& other) noexcept {
    if (this != &other) {
        // The windows held so far are closed first; once windows_ is overwritten, nothing here
        // could reach them.
        close();
        app_ = std::exchange(other.app_, nullptr);
        windows_ = std::exchange(other.windows_, {});
    }
    return *this;
}

LongAreaHandles::~LongAreaHandles() { close(); }

void LongAreaHandles::place(const core::DesktopRect& area) {
    if (!app_) return;
    for (std::size_t i = 0; i < kHandles.size(); ++i) {
        // Handles are looked up each time, and one whose window is already gone is skipped.
        if (ui::Window* w = app_->window(windows_[i])) w->set_physical_bounds(area_handle_rect(area, kHandles[i]));
    }
}

void LongAreaHandles::set_shown(bool shown) {
    if (!app_) return;
    for (const auto& handle : windows_) {
        ui::Window* w = app_->window(handle);
        if (!w) continue;
        if (shown) w->show();
        else w->hide();
    }
}

void LongAreaHandles::close() {
    if (!app_) return;
    for (const auto& handle : windows_) {
        if (app_->window(handle)) (void)app_->close_window(handle);
    }
    // Makes a second close, and any later place or set_shown, return at once.
    app_ = nullptr;
}

}  // namespace brivanta::long_capture
