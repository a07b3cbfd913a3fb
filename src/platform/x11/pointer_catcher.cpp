#include "platform/pointer_catcher.hpp"

#include <cstdlib>

#include "platform/x11/connection.hpp"
#include "platform/x11/surface_requests.hpp"

namespace brivanta::platform {

struct PointerCatcher::State {
    x11::Connection connection;
    xcb_window_t window = 0;
};

PointerCatcher::PointerCatcher(std::unique_ptr<State> state) : state_(std::move(state)) {}

PointerCatcher::~PointerCatcher() {
    xcb_destroy_window(state_->connection.raw(), state_->window);
    xcb_flush(state_->connection.raw());
}

core::Result<std::unique_ptr<PointerCatcher>> PointerCatcher::create(const core::DesktopRect& area, CatcherCursor cursor) {
    BRIVANTA_TRY(auto connection, x11::Connection::open());
    xcb_connection_t* c = connection.raw();
    // The pointing hand of the core cursor font (XC_hand2), made once for this window's connection.
    xcb_cursor_t hand = XCB_NONE;
    if (cursor == CatcherCursor::hand) {
        constexpr std::uint16_t kHandGlyph = 60;
        const xcb_font_t font = xcb_generate_id(c);
        BRIVANTA_TRY_VOID(x11::checked_request(connection, xcb_open_font_checked(c, font, 6, "cursor"), "打开光标字体失败",
                                               "Opening the cursor font failed"));
        hand = xcb_generate_id(c);
        xcb_create_glyph_cursor(c, hand, font, font, kHandGlyph, kHandGlyph + 1, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF);
        xcb_close_font(c, font);
    }
    const xcb_window_t window = xcb_generate_id(c);
    // Override-redirect: no window manager frames, places or focuses it.
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                           XCB_EVENT_MASK_POINTER_MOTION, hand};
    BRIVANTA_TRY_VOID(x11::checked_request(
        connection,
        xcb_create_window_checked(c, 0, window, connection.root(), static_cast<std::int16_t>(area.x),
                                  static_cast<std::int16_t>(area.y), static_cast<std::uint16_t>(area.width),
                                  static_cast<std::uint16_t>(area.height), 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                                  XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR,
                                  values),
        "创建绘图输入窗口", "Creating the drawing input window"));
    // The window holds the cursor now.
    if (hand != XCB_NONE) xcb_free_cursor(c, hand);
    auto state = std::make_unique<State>(State{std::move(connection), window});
    return std::unique_ptr<PointerCatcher>(new PointerCatcher(std::move(state)));
}

core::Result<void> PointerCatcher::set_shown(bool shown) {
    xcb_connection_t* c = state_->connection.raw();
    if (!shown) {
        return x11::checked_request(state_->connection, xcb_unmap_window_checked(c, state_->window), "隐藏绘图输入窗口",
                                    "Hiding the drawing input window");
    }
    const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, state_->window, XCB_CONFIG_WINDOW_STACK_MODE, above);
    return x11::checked_request(state_->connection, xcb_map_window_checked(c, state_->window), "显示绘图输入窗口",
                                "Showing the drawing input window");
}

core::Result<void> PointerCatcher::set_area(const core::DesktopRect& area) {
    const std::uint32_t values[] = {static_cast<std::uint32_t>(area.x), static_cast<std::uint32_t>(area.y), area.width,
                                    area.height};
    return x11::checked_request(state_->connection,
                                xcb_configure_window_checked(state_->connection.raw(), state_->window,
                                                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                                                                 XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                                             values),
                                "移动绘图输入窗口", "Moving the drawing input window");
}

std::vector<CaughtPointer> PointerCatcher::poll() {
    std::vector<CaughtPointer> out;
    while (xcb_generic_event_t* event = xcb_poll_for_event(state_->connection.raw())) {
        switch (event->response_type & 0x7F) {
            case XCB_BUTTON_PRESS:
            case XCB_BUTTON_RELEASE: {
                const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);
                const bool press = (event->response_type & 0x7F) == XCB_BUTTON_PRESS;
                out.push_back({press ? CaughtPointer::Kind::press : CaughtPointer::Kind::release,
                               {button->root_x, button->root_y}, button->detail == 1});
                break;
            }
            case XCB_MOTION_NOTIFY: {
                const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
                out.push_back({CaughtPointer::Kind::move, {motion->root_x, motion->root_y}, true});
                break;
            }
            default: break;
        }
        std::free(event);
    }
    return out;
}

}  // namespace brivanta::platform
