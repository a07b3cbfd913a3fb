#include "platform/pointer_state.hpp"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>

#include "platform/x11/connection.hpp"

namespace brivanta::platform {

namespace {

using x11::Connection;
using x11::own;

// XInput 2 requests need the client's announced version first; true when the server speaks 2.2.
bool announce_xinput2(const Connection& connection) {
    xcb_connection_t* c = connection.raw();
    const auto* extension = xcb_get_extension_data(c, &xcb_input_id);
    if (extension == nullptr || extension->present == 0) return false;
    auto reply = own(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    return reply && reply->major_version >= 2;
}

bool bit_set(const std::uint32_t* words, int length, unsigned bit) {
    return static_cast<int>(bit / 32) < length && ((words[bit / 32] >> (bit % 32)) & 1u) != 0;
}

std::optional<PointerButtons> xinput2_buttons(const Connection& connection) {
    thread_local const bool xinput2 = announce_xinput2(connection);
    if (!xinput2) return std::nullopt;
    xcb_connection_t* c = connection.raw();
    auto client = own(xcb_input_xi_get_client_pointer_reply(c, xcb_input_xi_get_client_pointer(c, XCB_NONE), nullptr));
    if (!client) return std::nullopt;
    auto reply = own(
        xcb_input_xi_query_pointer_reply(c, xcb_input_xi_query_pointer(c, connection.root(), client->deviceid), nullptr));
    if (!reply) return std::nullopt;
    const std::uint32_t* words = xcb_input_xi_query_pointer_buttons(reply.get());
    const int length = xcb_input_xi_query_pointer_buttons_length(reply.get());
    return PointerButtons{bit_set(words, length, 1), bit_set(words, length, 3), bit_set(words, length, 2),
                          bit_set(words, length, 8), bit_set(words, length, 9)};
}

class X11InjectedPressWatch final : public InjectedPressWatch {
public:
    X11InjectedPressWatch(Connection connection, std::uint8_t opcode) : connection_(std::move(connection)), opcode_(opcode) {}

    std::optional<bool> press_injected(std::uint32_t time_ms) override {
        drain();
        const auto press = std::find_if(presses_.rbegin(), presses_.rend(),
                                        [time_ms](const Press& p) { return p.time_ms == time_ms; });
        if (press == presses_.rend()) return std::nullopt;
        return is_xtest_device(press->source);
    }

private:
    struct Press {
        std::uint32_t time_ms = 0;
        xcb_input_device_id_t source = 0;
    };
    static constexpr std::size_t kKeptPresses = 32;

    void drain() {
        xcb_connection_t* c = connection_.raw();
        while (auto event = own(xcb_poll_for_event(c))) {
            if ((event->response_type & 0x7F) != XCB_GE_GENERIC) continue;
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event.get());
            if (generic->extension != opcode_ || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS) continue;
            const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event.get());
            presses_.push_back({raw->time, raw->sourceid});
            if (presses_.size() > kKeptPresses) presses_.pop_front();
        }
    }

    // Device names are read again whenever a device shows up that was not there before.
    bool is_xtest_device(xcb_input_device_id_t id) {
        if (!names_.contains(id)) read_device_names();
        const auto found = names_.find(id);
        return found != names_.end() && found->second.find("XTEST") != std::string::npos;
    }

    void read_device_names() {
        xcb_connection_t* c = connection_.raw();
        auto reply = own(xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
        if (!reply) return;
        for (auto it = xcb_input_xi_query_device_infos_iterator(reply.get()); it.rem > 0; xcb_input_xi_device_info_next(&it)) {
            const char* name = xcb_input_xi_device_info_name(it.data);
            names_[it.data->deviceid] = std::string(name, static_cast<std::size_t>(xcb_input_xi_device_info_name_length(it.data)));
        }
    }

    Connection connection_;
    std::uint8_t opcode_;
    std::deque<Press> presses_;
    std::unordered_map<xcb_input_device_id_t, std::string> names_;
};

}  // namespace

core::Result<PointerButtons> query_pointer_buttons() {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    if (auto buttons = xinput2_buttons(*connection)) return *buttons;
    xcb_connection_t* c = connection->raw();
    auto reply = own(xcb_query_pointer_reply(c, xcb_query_pointer(c, connection->root()), nullptr));
    if (!reply) {
        BRIVANTA_TRY_VOID(connection->check_alive());
        return core::Error::io({"读取鼠标按键失败", "Reading the mouse buttons failed"});
    }
    const auto mask = reply->mask;
    return PointerButtons{(mask & XCB_KEY_BUT_MASK_BUTTON_1) != 0, (mask & XCB_KEY_BUT_MASK_BUTTON_3) != 0,
                          (mask & XCB_KEY_BUT_MASK_BUTTON_2) != 0, false, false};
}

core::Result<std::vector<MotionSample>> pointer_motion_history(std::uint32_t until_ms, std::size_t limit) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    xcb_connection_t* c = connection->raw();
    // A start of 0 would mean "now" (CurrentTime): the history from the server's first millisecond.
    auto reply = own(xcb_get_motion_events_reply(c, xcb_get_motion_events(c, connection->root(), 1, until_ms), nullptr));
    if (!reply) {
        BRIVANTA_TRY_VOID(connection->check_alive());
        return core::Error::io({"读取鼠标移动记录失败", "Reading the pointer's motion history failed"});
    }
    const xcb_timecoord_t* events = xcb_get_motion_events_events(reply.get());
    const auto count = static_cast<std::size_t>(xcb_get_motion_events_events_length(reply.get()));
    std::vector<MotionSample> samples;
    // The server answers oldest first. A button press or release files an entry of its own at the
    // root origin (its event carries no position), a place the pointer never passed: dropped. A
    // pointer that really crossed the corner loses only that one intermediate position.
    for (std::size_t i = count; i > 0 && samples.size() < limit; --i) {
        const auto& e = events[i - 1];
        if (e.x == 0 && e.y == 0) continue;
        samples.push_back({e.x, e.y, e.time});
    }
    return samples;
}

core::Result<std::unique_ptr<InjectedPressWatch>> InjectedPressWatch::create() {
    const auto unavailable = [] {
        return core::Error::unavailable({"X 服务器不支持 XInput 2，无法分辨注入的输入",
                                         "The X server has no XInput 2; injected input cannot be told apart"});
    };
    BRIVANTA_TRY(auto connection, Connection::open());
    if (!announce_xinput2(connection)) return unavailable();
    xcb_connection_t* c = connection.raw();
    const auto* extension = xcb_get_extension_data(c, &xcb_input_id);
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
    auto error = own(xcb_request_check(c, xcb_input_xi_select_events_checked(c, connection.root(), 1, &selection.head)));
    if (error) return unavailable();
    return std::unique_ptr<InjectedPressWatch>(
        std::make_unique<X11InjectedPressWatch>(std::move(connection), extension->major_opcode));
}

}  // namespace brivanta::platform
