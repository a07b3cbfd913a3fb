#pragma once

#include <poll.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

// The pin benchmarks' second X client: it sees pin windows appear, show and present frames the way
// any other client would (CreateNotify, then the pin's first-show and present properties), and
// drives them with XTest input and the window manager's close request.
namespace brivanta::bench {

class PinWindowWatch {
public:
    using Clock = std::chrono::steady_clock;

    PinWindowWatch() : c_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        serial_ = atom("BrivantaPresentSerial");
        size_ = atom("BrivantaPresentSize");
        first_show_ = atom("Brivanta.Pin.FirstShowUnixMs");
        net_wm_pid_ = atom("_NET_WM_PID");
        wm_protocols_ = atom("WM_PROTOCOLS");
        wm_delete_ = atom("WM_DELETE_WINDOW");
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        sync();
    }
    ~PinWindowWatch() { xcb_disconnect(c_); }
    PinWindowWatch(const PinWindowWatch&) = delete;
    PinWindowWatch& operator=(const PinWindowWatch&) = delete;

    bool connected() const { return xcb_connection_has_error(c_) == 0; }

    // The next window that shows as a pin (its first-show stamp written), or none within `limit`.
    std::optional<xcb_window_t> wait_first_show(std::chrono::milliseconds limit) {
        std::optional<xcb_window_t> shown;
        pump(limit, [&](const xcb_generic_event_t& event) {
            const auto type = event.response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY) {
                const std::uint32_t mask =
                    XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(
                    c_, reinterpret_cast<const xcb_create_notify_event_t&>(event).window,
                    XCB_CW_EVENT_MASK, &mask);
                xcb_flush(c_);
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                if (change.atom == first_show_ && change.state == XCB_PROPERTY_NEW_VALUE)
                    shown = change.window;
            }
            return shown.has_value();
        });
        return shown;
    }

    // The present size (width << 16 | height) the window last published, 0 when none.
    std::uint32_t present_size(xcb_window_t window) { return cardinal(window, size_); }
    int window_pid(xcb_window_t window) { return static_cast<int>(cardinal(window, net_wm_pid_)); }

    // When the window publishes a frame whose size is not `old_size`; nullopt after `limit`.
    std::optional<Clock::time_point> wait_present_resized(xcb_window_t window,
                                                          std::uint32_t old_size,
                                                          std::chrono::milliseconds limit) {
        std::optional<Clock::time_point> at;
        pump(limit, [&](const xcb_generic_event_t& event) {
            if ((event.response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
            const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (change.window != window || change.atom != serial_) return false;
            const auto stamp = Clock::now();
            // The size is written before the serial, so it already belongs to this frame.
            if (present_size(window) != old_size) at = stamp;
            return at.has_value();
        });
        return at;
    }

    // Waits until the window has published no frame for `quiet` (at most `limit` in all).
    void wait_quiet(xcb_window_t window, std::chrono::milliseconds quiet,
                    std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            bool presented = false;
            pump(quiet, [&](const xcb_generic_event_t& event) {
                if ((event.response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
                const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                presented = change.window == window && change.atom == serial_;
                return presented;
            });
            if (!presented) return;
        }
    }

    // Whether the window is gone within `limit`.
    bool wait_destroyed(xcb_window_t window, std::chrono::milliseconds limit) {
        bool gone = false;
        pump(limit, [&](const xcb_generic_event_t& event) {
            gone = (event.response_type & 0x7F) == XCB_DESTROY_NOTIFY &&
                   reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == window;
            return gone;
        });
        return gone;
    }

    // The window's top-left corner on the root window.
    std::pair<std::int16_t, std::int16_t> root_origin(xcb_window_t window) {
        auto* reply = xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr);
        const std::pair<std::int16_t, std::int16_t> at{reply ? reply->dst_x : 0,
                                                       reply ? reply->dst_y : 0};
        std::free(reply);
        return at;
    }

    void move_pointer(std::int16_t x, std::int16_t y) { fake(XCB_MOTION_NOTIFY, 0, x, y); }
    // One wheel notch: button 4 turns it away from the user (up), 5 towards (down).
    void wheel(bool up) {
        const std::uint8_t button = up ? 4 : 5;
        fake(XCB_BUTTON_PRESS, button, 0, 0);
        fake(XCB_BUTTON_RELEASE, button, 0, 0);
    }

    // Asks the window to close as the window manager's close button does (WM_DELETE_WINDOW).
    void request_close(xcb_window_t window) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = wm_protocols_;
        message.data.data32[0] = wm_delete_;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c_);
    }

private:
    xcb_atom_t atom(std::string_view name) {
        auto* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
            nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return value;
    }

    std::uint32_t cardinal(xcb_window_t window, xcb_atom_t property) {
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::uint32_t value = 0;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            std::memcpy(&value, xcb_get_property_value(reply), 4);
        std::free(reply);
        return value;
    }

    void fake(std::uint8_t type, std::uint8_t detail, std::int16_t x, std::int16_t y) {
        xcb_test_fake_input(c_, type, detail, XCB_CURRENT_TIME, root_, x, y, 0);
        xcb_flush(c_);
    }

    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    // Hands each event to `take` until it answers true or `limit` has passed.
    template <class Take> void pump(std::chrono::milliseconds limit, Take take) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            xcb_generic_event_t* event = xcb_poll_for_event(c_);
            if (!event) {
                if (xcb_connection_has_error(c_)) return;
                // Woken as soon as the server writes, so the stamp is the event's arrival.
                pollfd ready{xcb_get_file_descriptor(c_), POLLIN, 0};
                (void)::poll(&ready, 1, 1);
                continue;
            }
            const bool done = take(*event);
            std::free(event);
            if (done) return;
        }
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_atom_t serial_ = 0, size_ = 0, first_show_ = 0, net_wm_pid_ = 0, wm_protocols_ = 0,
               wm_delete_ = 0;
};

} // namespace brivanta::bench
