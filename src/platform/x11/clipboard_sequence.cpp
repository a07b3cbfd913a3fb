#include "platform/clipboard_sequence.hpp"

#include <xcb/xfixes.h>

#include "platform/x11/connection.hpp"

namespace brivanta::platform {

struct ClipboardSequence::State {
    x11::Connection connection;
    std::uint8_t first_event = 0;
    std::uint64_t changes = 0;
};

namespace {

core::Error no_xfixes() {
    return core::Error::unavailable({"X 服务器不支持 XFixes，无法跟踪剪贴板变化",
                                     "The X server lacks XFixes; clipboard changes cannot be tracked"});
}

}  // namespace

ClipboardSequence::ClipboardSequence(std::unique_ptr<State> state) : state_(std::move(state)) {}
ClipboardSequence::ClipboardSequence(ClipboardSequence&&) noexcept = default;
ClipboardSequence& ClipboardSequence::operator=(ClipboardSequence&&) noexcept = default;
ClipboardSequence::~ClipboardSequence() = default;

Result<ClipboardSequence> ClipboardSequence::watch() {
    BRIVANTA_TRY(auto connection, x11::Connection::open());
    xcb_connection_t* c = connection.raw();
    const auto* extension = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!extension || !extension->present) return no_xfixes();
    // The version request is required before any other XFixes request.
    const auto version = x11::own(xcb_xfixes_query_version_reply(
        c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    if (!version) return no_xfixes();
    BRIVANTA_TRY(const auto clipboard, connection.atom("CLIPBOARD"));
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_xfixes_select_selection_input(c, window, clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    connection.sync();
    BRIVANTA_TRY_VOID(connection.check_alive());
    const std::uint8_t first_event = extension->first_event;
    return ClipboardSequence(std::make_unique<State>(State{std::move(connection), first_event, 0}));
}

Result<std::uint64_t> ClipboardSequence::current() {
    // A round trip: every change the server handled before it has its event queued by then.
    state_->connection.sync();
    BRIVANTA_TRY_VOID(state_->connection.check_alive());
    xcb_connection_t* c = state_->connection.raw();
    while (auto event = x11::own(xcb_poll_for_event(c))) {
        if ((event->response_type & 0x7f) == state_->first_event + XCB_XFIXES_SELECTION_NOTIFY)
            ++state_->changes;
    }
    return state_->changes;
}

}  // namespace brivanta::platform
