#include "platform/surface_window.hpp"

#include <poll.h>

#include <algorithm>
#include <array>
#include <deque>
#include <set>

#include <fmt/format.h>
#include <xcb/res.h>
// xcb/xkb.h names two structure fields `explicit`, a C++ keyword.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#include <xkbcommon/xkbcommon-x11.h>

#include "platform/x11/connection.hpp"
#include "platform/x11/surface_requests.hpp"

namespace brivanta::platform {

using core::Error;
using x11::Connection;
using x11::checked_request;
using x11::own;

namespace {

constexpr std::int32_t kMaxSide = 16384;

bool valid_bounds(const PhysicalRect& r) {
    return r.width >= 1 && r.height >= 1 && r.width <= kMaxSide && r.height <= kMaxSide &&
           static_cast<std::int64_t>(r.x) + r.width <= INT32_MAX && static_cast<std::int64_t>(r.y) + r.height <= INT32_MAX;
}

// Glyphs of the standard cursor font.
std::uint16_t cursor_glyph(SurfaceCursor cursor) {
    switch (cursor) {
    case SurfaceCursor::SizeAll: return 52;    // fleur
    case SurfaceCursor::SizeWE: return 108;    // sb_h_double_arrow
    case SurfaceCursor::SizeNS: return 116;    // sb_v_double_arrow
    case SurfaceCursor::SizeNWSE: return 14;   // bottom_right_corner
    case SurfaceCursor::SizeNESW: return 12;   // bottom_left_corner
    case SurfaceCursor::Cross: break;
    }
    return 34;  // crosshair
}

// Key names and typed text come from the server's keymap through xkbcommon. Modifiers are taken
// from each event's state rather than tracked, so a key pressed before the surface existed still
// reads right.
class Keyboard {
public:
    explicit Keyboard(xcb_connection_t* connection) {
        if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                         XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
            return;
        }
        // Auto-repeat then sends presses only, so a repeat is a press of a key already down.
        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                 XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0);
        context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
        if (!context_) return;
        const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
        if (device < 0) return;
        keymap_.reset(xkb_x11_keymap_new_from_device(context_.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (keymap_) state_.reset(xkb_x11_state_new_from_device(keymap_.get(), connection, device));
    }

    void describe(std::uint8_t keycode, std::uint16_t x_state, SurfaceEvent& event) {
        if (!state_) return;
        // The core state's low byte is the real modifiers in XKB's order; bits 13-14 the group.
        xkb_state_update_mask(state_.get(), x_state & 0xFFu, 0, 0, 0, 0, (x_state >> 13) & 3u);
        event.keysym = xkb_state_key_get_one_sym(state_.get(), keycode);
        std::array<char, 64> name{};
        if (xkb_keysym_get_name(event.keysym, name.data(), name.size()) > 0) {
            event.key_name = name.data();
            std::transform(event.key_name.begin(), event.key_name.end(), event.key_name.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        }
        std::array<char, 64> text{};
        const int length = xkb_state_key_get_utf8(state_.get(), keycode, text.data(), text.size());
        if (length > 0 && static_cast<std::size_t>(length) < text.size() && static_cast<unsigned char>(text[0]) >= 0x20 &&
            text[0] != 0x7F) {
            event.text.assign(text.data(), static_cast<std::size_t>(length));
        }
    }

private:
    struct ContextFree {
        void operator()(xkb_context* c) const { xkb_context_unref(c); }
    };
    struct KeymapFree {
        void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
    };
    struct StateFree {
        void operator()(xkb_state* s) const { xkb_state_unref(s); }
    };
    std::unique_ptr<xkb_context, ContextFree> context_;
    std::unique_ptr<xkb_keymap, KeymapFree> keymap_;
    std::unique_ptr<xkb_state, StateFree> state_;
};

class X11SurfaceWindow final : public SurfaceWindow {
public:
    X11SurfaceWindow(Connection& connection, PhysicalRect bounds) : connection_(connection), bounds_(bounds), keyboard_(connection.raw()) {}

    ~X11SurfaceWindow() override {
        xcb_connection_t* c = connection_.raw();
        if (grabbed_) xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        if (window_ != 0) xcb_destroy_window(c, window_);
        for (const auto& [glyph, cursor] : cursors_) xcb_free_cursor(c, cursor);
        if (gc_window_ != 0) xcb_free_gc(c, gc_window_);
        if (font_ != 0) xcb_close_font(c, font_);
        canvas_.reset();
        connection_.sync();
    }

    Result<void> build(std::string_view title) {
        xcb_connection_t* c = connection_.raw();
        const xcb_screen_t* screen = connection_.screen();
        BRIVANTA_TRY(canvas_, SurfaceCanvas::create(static_cast<std::uint32_t>(bounds_.width), static_cast<std::uint32_t>(bounds_.height)));
        gc_window_ = 0;
        window_ = xcb_generate_id(c);
        const std::uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
        const std::uint32_t values[] = {
            canvas_->drawable(), 1,
            XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                XCB_EVENT_MASK_FOCUS_CHANGE};
        BRIVANTA_TRY_VOID(checked_request(connection_,
                                  xcb_create_window_checked(c, screen->root_depth, window_, screen->root,
                                                            static_cast<std::int16_t>(bounds_.x), static_cast<std::int16_t>(bounds_.y),
                                                            static_cast<std::uint16_t>(bounds_.width),
                                                            static_cast<std::uint16_t>(bounds_.height), 0,
                                                            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, mask, values),
                                  "创建快速首屏窗口失败", "Creating the first-surface window failed"));
        gc_window_ = xcb_generate_id(c);
        BRIVANTA_TRY_VOID(checked_request(connection_, xcb_create_gc_checked(c, gc_window_, window_, 0, nullptr), "创建绘图上下文失败",
                                          "Creating the graphics context failed"));
        BRIVANTA_TRY(auto utf8, connection_.atom("UTF8_STRING"));
        BRIVANTA_TRY(auto net_wm_name, connection_.atom("_NET_WM_NAME"));
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, net_wm_name, utf8, 8, static_cast<std::uint32_t>(title.size()),
                            title.data());
        return set_cursor(SurfaceCursor::Cross);
    }

    NativeWindow id() const override { return window_; }
    SurfaceCanvas& canvas() override { return *canvas_; }
    PhysicalRect bounds() const override { return bounds_; }

    Result<void> place(const PhysicalRect& bounds) override {
        if (!valid_bounds(bounds)) {
            return Error::bad_input({"快速首屏窗口范围无效", "The first-surface window's rectangle is invalid"});
        }
        xcb_connection_t* c = connection_.raw();
        const bool resized = bounds.width != bounds_.width || bounds.height != bounds_.height;
        bounds_ = bounds;
        if (resized) {
            BRIVANTA_TRY(canvas_, SurfaceCanvas::create(static_cast<std::uint32_t>(bounds.width), static_cast<std::uint32_t>(bounds.height)));
            const std::uint32_t background = canvas_->drawable();
            xcb_change_window_attributes(c, window_, XCB_CW_BACK_PIXMAP, &background);
        }
        const std::uint32_t values[] = {static_cast<std::uint32_t>(bounds.x), static_cast<std::uint32_t>(bounds.y),
                                        static_cast<std::uint32_t>(bounds.width), static_cast<std::uint32_t>(bounds.height)};
        return checked_request(connection_,
                       xcb_configure_window_checked(c, window_,
                                                    XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                                        XCB_CONFIG_WINDOW_HEIGHT,
                                                    values),
                       "快速首屏窗口放置失败", "Placing the first-surface window failed");
    }

    Result<PhysicalRect> query_root_rect() override { return root_rect_of(connection_, window_); }

    Result<void> present(const PhysicalRect& area) override {
        if (area.width <= 0 || area.height <= 0) return core::ok();
        xcb_copy_area(connection_.raw(), canvas_->drawable(), window_, gc_window_, static_cast<std::int16_t>(area.x), static_cast<std::int16_t>(area.y),
                      static_cast<std::int16_t>(area.x), static_cast<std::int16_t>(area.y), static_cast<std::uint16_t>(area.width),
                      static_cast<std::uint16_t>(area.height));
        xcb_flush(connection_.raw());
        return connection_.check_alive();
    }

    Result<void> map_raised() override {
        xcb_connection_t* c = connection_.raw();
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        BRIVANTA_TRY_VOID(checked_request(connection_, xcb_map_window_checked(c, window_), "显示快速首屏窗口失败",
                                  "Mapping the first-surface window failed"));
        mapped_ = true;
        return core::ok();
    }

    Result<void> unmap() override {
        BRIVANTA_TRY_VOID(checked_request(connection_, xcb_unmap_window_checked(connection_.raw(), window_), "隐藏快速首屏窗口失败",
                                  "Unmapping the first-surface window failed"));
        mapped_ = false;
        return core::ok();
    }

    bool mapped() const override { return mapped_; }

    Result<void> round_trip() override {
        connection_.sync();
        return connection_.check_alive();
    }

    Result<void> take_focus() override {
        xcb_connection_t* c = connection_.raw();
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window_, XCB_CURRENT_TIME);
        // Window managers do not manage override-redirect windows, but some only keep their hands
        // off the focus when asked the standard way as well.
        if (auto active = connection_.atom("_NET_ACTIVE_WINDOW")) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window_;
            event.type = *active;
            event.data.data32[0] = 2;  // a pager-like source: asked on the user's behalf
            event.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(c, 0, connection_.root(),
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(&event));
        }
        return round_trip();
    }

    Result<bool> has_focus() override {
        auto reply = own(xcb_get_input_focus_reply(connection_.raw(), xcb_get_input_focus(connection_.raw()), nullptr));
        if (!reply) {
            BRIVANTA_TRY_VOID(connection_.check_alive());
            return Error::io({"读取键盘焦点失败", "Reading the keyboard focus failed"});
        }
        return reply->focus == window_;
    }

    Result<void> grab_pointer() override {
        xcb_connection_t* c = connection_.raw();
        const auto mask = static_cast<std::uint16_t>(XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                                     XCB_EVENT_MASK_POINTER_MOTION);
        auto reply = own(xcb_grab_pointer_reply(
            c, xcb_grab_pointer(c, 0, window_, mask, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr));
        if (!reply || reply->status != XCB_GRAB_STATUS_SUCCESS) {
            return Error::busy({fmt::format("快速首屏捕获鼠标失败（状态 {}）", reply ? reply->status : -1),
                                fmt::format("The first surface could not grab the pointer (status {})", reply ? reply->status : -1)});
        }
        grabbed_ = true;
        return core::ok();
    }

    void release_pointer() override {
        if (!grabbed_) return;
        xcb_ungrab_pointer(connection_.raw(), XCB_CURRENT_TIME);
        xcb_flush(connection_.raw());
        grabbed_ = false;
    }

    bool pointer_grabbed() const override { return grabbed_; }

    Result<void> set_cursor(SurfaceCursor cursor) override {
        xcb_connection_t* c = connection_.raw();
        const std::uint16_t glyph = cursor_glyph(cursor);
        auto found = std::find_if(cursors_.begin(), cursors_.end(), [glyph](const auto& entry) { return entry.first == glyph; });
        if (found == cursors_.end()) {
            if (font_ == 0) {
                font_ = xcb_generate_id(c);
                BRIVANTA_TRY_VOID(checked_request(connection_, xcb_open_font_checked(c, font_, 6, "cursor"), "打开光标字体失败",
                                          "Opening the cursor font failed"));
            }
            const xcb_cursor_t created = xcb_generate_id(c);
            xcb_create_glyph_cursor(c, created, font_, font_, glyph, static_cast<std::uint16_t>(glyph + 1), 0, 0, 0, 0xFFFF,
                                    0xFFFF, 0xFFFF);
            cursors_.emplace_back(glyph, created);
            found = cursors_.end() - 1;
        }
        if (found->first == current_glyph_) return core::ok();
        current_glyph_ = found->first;
        xcb_change_window_attributes(c, window_, XCB_CW_CURSOR, &found->second);
        xcb_flush(c);
        return connection_.check_alive();
    }

    Result<std::vector<std::uint8_t>> read_back(const PhysicalRect& rect) override {
        return x11::read_drawable(connection_, window_, rect);
    }

    Result<std::optional<SurfaceEvent>> next_event(std::optional<std::chrono::milliseconds> wait) override {
        if (auto event = take_translated()) return event;
        if (wait) {
            xcb_flush(connection_.raw());
            pollfd descriptor{connection_.file_descriptor(), POLLIN, 0};
            const int result = ::poll(&descriptor, 1, static_cast<int>(std::min<std::int64_t>(wait->count(), INT32_MAX)));
            if (result < 0 && errno != EINTR) return Error::from_errno(errno, {"等待 X 事件", "waiting for X events"});
            if (auto event = take_translated()) return event;
        }
        BRIVANTA_TRY_VOID(connection_.check_alive());
        return std::optional<SurfaceEvent>{};
    }

    bool input_waiting() override {
        pull_events();
        return std::any_of(pending_.begin(), pending_.end(), [](const SurfaceEvent& e) {
            using K = SurfaceEvent::Kind;
            return e.kind == K::Motion || e.kind == K::ButtonPress || e.kind == K::ButtonRelease || e.kind == K::KeyPress ||
                   e.kind == K::KeyRelease;
        });
    }

    static Result<PhysicalRect> root_rect_of(Connection& connection, xcb_window_t window) {
        xcb_connection_t* c = connection.raw();
        auto geometry = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
        auto translated = own(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, connection.root(), 0, 0), nullptr));
        if (!geometry || !translated) {
            BRIVANTA_TRY_VOID(connection.check_alive());
            return Error::not_found({fmt::format("窗口 0x{:x} 已不存在", window), fmt::format("The window 0x{:x} no longer exists", window)});
        }
        return PhysicalRect{translated->dst_x, translated->dst_y, geometry->width, geometry->height};
    }

private:
    void pull_events() {
        while (auto* raw = xcb_poll_for_event(connection_.raw())) {
            x11::XcbPtr<xcb_generic_event_t> event(raw);
            if (auto translated = translate(*event)) pending_.push_back(std::move(*translated));
        }
    }

    std::optional<SurfaceEvent> take_translated() {
        if (pending_.empty()) pull_events();
        if (pending_.empty()) return std::nullopt;
        SurfaceEvent event = std::move(pending_.front());
        pending_.pop_front();
        return event;
    }

    template <class PointerEvent>
    SurfaceEvent pointer_event(SurfaceEvent::Kind kind, const PointerEvent& e) {
        SurfaceEvent out;
        out.kind = kind;
        out.x = e.event_x;
        out.y = e.event_y;
        out.root_x = e.root_x;
        out.root_y = e.root_y;
        out.state = e.state;
        out.time_ms = e.time;
        return out;
    }

    std::optional<SurfaceEvent> translate(const xcb_generic_event_t& event) {
        using K = SurfaceEvent::Kind;
        switch (event.response_type & 0x7F) {
        case XCB_MOTION_NOTIFY: return pointer_event(K::Motion, reinterpret_cast<const xcb_motion_notify_event_t&>(event));
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(event);
            auto out = pointer_event((event.response_type & 0x7F) == XCB_BUTTON_PRESS ? K::ButtonPress : K::ButtonRelease, e);
            out.button = e.detail;
            return out;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            const auto& e = reinterpret_cast<const xcb_key_press_event_t&>(event);
            const bool press = (event.response_type & 0x7F) == XCB_KEY_PRESS;
            auto out = pointer_event(press ? K::KeyPress : K::KeyRelease, e);
            keyboard_.describe(e.detail, e.state, out);
            if (press) {
                out.repeat = !keys_down_.insert(e.detail).second;
            } else {
                keys_down_.erase(e.detail);
            }
            return out;
        }
        case XCB_EXPOSE: {
            const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
            SurfaceEvent out;
            out.kind = K::Expose;
            out.x = e.x;
            out.y = e.y;
            return out;
        }
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            const auto& e = reinterpret_cast<const xcb_focus_in_event_t&>(event);
            // Focus moving between our window's own inferiors or pointer focus says nothing.
            if (e.detail == XCB_NOTIFY_DETAIL_POINTER || e.mode == XCB_NOTIFY_MODE_GRAB || e.mode == XCB_NOTIFY_MODE_UNGRAB) {
                return std::nullopt;
            }
            SurfaceEvent out;
            out.kind = (event.response_type & 0x7F) == XCB_FOCUS_IN ? K::FocusIn : K::FocusOut;
            return out;
        }
        case XCB_UNMAP_NOTIFY: {
            SurfaceEvent out;
            out.kind = K::Unmapped;
            return out;
        }
        case XCB_CLIENT_MESSAGE: {
            auto message = decode_window_message(&event);
            if (!message) return std::nullopt;
            SurfaceEvent out;
            out.kind = K::Message;
            out.message = *message;
            return out;
        }
        default: return std::nullopt;
        }
    }

    Connection& connection_;
    PhysicalRect bounds_;
    Keyboard keyboard_;
    std::unique_ptr<SurfaceCanvas> canvas_;
    xcb_window_t window_ = 0;
    xcb_gcontext_t gc_window_ = 0;
    xcb_font_t font_ = 0;
    std::vector<std::pair<std::uint16_t, xcb_cursor_t>> cursors_;
    std::uint16_t current_glyph_ = 0;
    bool mapped_ = false;
    bool grabbed_ = false;
    std::set<std::uint8_t> keys_down_;
    std::deque<SurfaceEvent> pending_;
};

}  // namespace

Result<std::unique_ptr<SurfaceWindow>> SurfaceWindow::create(const PhysicalRect& bounds, std::string_view title) {
    if (!valid_bounds(bounds)) {
        return Error::bad_input({"快速首屏窗口范围无效", "The first-surface window's rectangle is invalid"});
    }
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    auto window = std::make_unique<X11SurfaceWindow>(*connection, bounds);
    BRIVANTA_TRY_VOID(window->build(title));
    return std::unique_ptr<SurfaceWindow>(std::move(window));
}

Result<core::Point<std::int32_t>> query_pointer() {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    xcb_connection_t* c = connection->raw();
    auto reply = own(xcb_query_pointer_reply(c, xcb_query_pointer(c, connection->root()), nullptr));
    if (!reply) {
        BRIVANTA_TRY_VOID(connection->check_alive());
        return Error::io({"读取鼠标位置失败", "Reading the pointer position failed"});
    }
    return core::Point<std::int32_t>{reply->root_x, reply->root_y};
}

Result<void> warp_pointer(std::int32_t root_x, std::int32_t root_y) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    xcb_connection_t* c = connection->raw();
    return checked_request(*connection,
                   xcb_warp_pointer_checked(c, XCB_NONE, connection->root(), 0, 0, 0, 0, static_cast<std::int16_t>(root_x),
                                            static_cast<std::int16_t>(root_y)),
                   "移动鼠标失败", "Moving the pointer failed");
}

Result<std::vector<std::uint8_t>> read_window_pixels(NativeWindow window, const PhysicalRect& rect) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    return x11::read_drawable(*connection, window, rect);
}

Result<WindowPlacement> query_window_placement(NativeWindow window) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    BRIVANTA_TRY(auto rect, X11SurfaceWindow::root_rect_of(*connection, window));
    WindowPlacement placement{rect, 0};
    xcb_connection_t* c = connection->raw();
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto client = own(xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), nullptr));
    if (client) {
        for (auto it = xcb_res_query_client_ids_ids_iterator(client.get()); it.rem > 0; xcb_res_client_id_value_next(&it)) {
            if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
                xcb_res_client_id_value_value_length(it.data) >= 1) {
                placement.pid = static_cast<std::int32_t>(*xcb_res_client_id_value_value(it.data));
            }
        }
    }
    return placement;
}

}  // namespace brivanta::platform
