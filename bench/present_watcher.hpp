#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <xcb/xcb.h>

#include "core/time.hpp"

// The second X client of the start-up benchmarks: it sees a first surface become visible the way
// any other client would, by the surface window's present serial property being written.
namespace brivanta::bench {

// Stamps the first PropertyNotify of the present serial on any new child of the root.
class PresentWatcher {
public:
    PresentWatcher() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const char* name = "BrivantaPresentSerial";
        auto* reply = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        serial_atom_ = reply->atom;
        std::free(reply);
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        // A warm surface's window exists before the request: watch the windows already there too.
        auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
        const std::uint32_t property_mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        for (int i = 0; tree && i < xcb_query_tree_children_length(tree); ++i) {
            xcb_change_window_attributes(connection_, xcb_query_tree_children(tree)[i], XCB_CW_EVENT_MASK, &property_mask);
        }
        std::free(tree);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    ~PresentWatcher() { xcb_disconnect(connection_); }

    // Waits (at most 5 s) for the next surface's first present; the stamp in qpc, or 0.
    std::int64_t wait_present() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (!event) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                continue;
            }
            const auto type = event->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY) {
                const auto window = reinterpret_cast<xcb_create_notify_event_t*>(event)->window;
                const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
                xcb_flush(connection_);
            } else if (type == XCB_PROPERTY_NOTIFY && reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == serial_atom_) {
                std::free(event);
                return core::qpc_now();
            }
            std::free(event);
        }
        return 0;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_atom_t serial_atom_ = 0;
};

}  // namespace brivanta::bench
