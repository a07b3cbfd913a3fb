/*
 * Tracks whether some client owns the system tray selection of the connection's X screen, over a
 * connection the object holds itself. open() connects, resolves the per-screen selection atom and
 * subscribes to owner changes before it hands out an object. The caller then waits on the
 * descriptor, drains the queue with take_changes(), and asks tray_present() who owns the selection
 * now.
 */
#include "platform/tray_manager_watch.hpp"

#include <fmt/format.h>

#include "platform/x11/connection.hpp"
#include "platform/x11/selection_watch.hpp"

namespace brivanta::platform {

struct TrayManagerWatch::State {
    x11::Connection connection;
    xcb_atom_t selection = XCB_NONE;
    // Extension event numbers are assigned by the server, so the base is kept to recognise owner
    // notices.
    std::uint8_t first_event = 0;
};

namespace {

core::Error no_xfixes() {
    return core::Error::unavailable({"X 服务器不支持 XFixes，无法跟踪系统托盘的出现",
                                     "The X server lacks XFixes; a system tray that starts later cannot be noticed"});
}

// The number of the connection's screen among the server's roots: the tray selection is per screen.
int screen_number(const x11::Connection& connection) {
    int number = 0;
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection.raw())); roots.rem > 0;
         xcb_screen_next(&roots), ++number) {
        // With roots {A, B} and a connection on B this returns 1, giving _NET_SYSTEM_TRAY_S1.
        if (roots.data->root == connection.root()) return number;
    }
    return 0;
}

}  // namespace

TrayManagerWatch::TrayManagerWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}
TrayManagerWatch::TrayManagerWatch(TrayManagerWatch&&) noexcept = default;
TrayManagerWatch& TrayManagerWatch::operator=(TrayManagerWatch&&) noexcept = default;
TrayManagerWatch::~TrayManagerWatch() = default;

Result<TrayManagerWatch> TrayManagerWatch::open() {
    BRIVANTA_TRY(auto connection, x11::Connection::open());
    BRIVANTA_TRY(const auto selection, connection.atom(fmt::format("_NET_SYSTEM_TRAY_S{}", screen_number(connection))));
    const auto first_event = x11::watch_selection_owner(connection, selection);
    if (!first_event) return no_xfixes();
    BRIVANTA_TRY_VOID(connection.check_alive());
    return TrayManagerWatch(std::make_unique<State>(State{std::move(connection), selection, *first_event}));
}

int TrayManagerWatch::file_descriptor() const { return state_->connection.file_descriptor(); }

Result<bool> TrayManagerWatch::take_changes() {
    xcb_connection_t* c = state_->connection.raw();
    bool changed = false;
    // Empties the queue without blocking, so several owner changes collapse into one true. The
    // poll also yields null on a broken connection, hence the check after the loop.
    while (auto event = x11::own(xcb_poll_for_event(c))) {
        if (x11::is_selection_owner_notice(*event, state_->first_event)) changed = true;
    }
    BRIVANTA_TRY_VOID(state_->connection.check_alive());
    return changed;
}

Result<bool> TrayManagerWatch::tray_present() {
    xcb_connection_t* c = state_->connection.raw();
    // Waiting for this reply can move events from the socket into xcb's queue, where a poll finds
    // them but the descriptor no longer signals them.
    const auto owner = x11::own(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, state_->selection), nullptr));
    if (!owner) {
        BRIVANTA_TRY_VOID(state_->connection.check_alive());
        return false;
    }
    return owner->owner != XCB_NONE;
}

}  // namespace brivanta::platform
