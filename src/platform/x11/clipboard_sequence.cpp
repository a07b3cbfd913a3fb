#include "platform/clipboard_sequence.hpp"

#include "platform/x11/connection.hpp"
#include "platform/x11/selection_watch.hpp"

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
    BRIVANTA_TRY(const auto clipboard, connection.atom("CLIPBOARD"));
    const auto first_event = x11::watch_selection_owner(connection, clipboard);
    if (!first_event) return no_xfixes();
    BRIVANTA_TRY_VOID(connection.check_alive());
    return ClipboardSequence(std::make_unique<State>(State{std::move(connection), *first_event, 0}));
}

Result<std::uint64_t> ClipboardSequence::current() {
    // A round trip: every change the server handled before it has its event queued by then.
    state_->connection.sync();
    BRIVANTA_TRY_VOID(state_->connection.check_alive());
    xcb_connection_t* c = state_->connection.raw();
    while (auto event = x11::own(xcb_poll_for_event(c))) {
        if (x11::is_selection_owner_notice(*event, state_->first_event)) ++state_->changes;
    }
    return state_->changes;
}

}  // namespace brivanta::platform
