#include "platform/message_window.hpp"

#include <poll.h>

#include <cerrno>
#include <deque>

#include <xcb/xcb_icccm.h>

#include "core/time.hpp"
#include "platform/x11/connection.hpp"
#include "platform/x11/window_message_codec.hpp"

namespace brivanta::platform {

using core::Error;

struct MessageWindow::State {
    explicit State(x11::Connection opened) : connection(std::move(opened)) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    x11::Connection connection;
    xcb_window_t window = XCB_NONE;

    ~State() {
        if (window != XCB_NONE) {
            xcb_destroy_window(connection.raw(), window);
            xcb_flush(connection.raw());
        }
    }
};

MessageWindow::MessageWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}
MessageWindow::MessageWindow(MessageWindow&&) noexcept = default;
MessageWindow& MessageWindow::operator=(MessageWindow&&) noexcept = default;
MessageWindow::~MessageWindow() = default;

Result<MessageWindow> MessageWindow::create(const MessageWindowOptions& options) {
    // Its own connection, so that messages for this window never land in another loop's queue.
    BRIVANTA_TRY(auto connection, x11::Connection::open());
    auto state = std::make_unique<State>(std::move(connection));
    auto* c = state->connection.raw();
    const xcb_window_t window = xcb_generate_id(c);
    auto cookie = xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, window, state->connection.root(),
                                            -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                                            XCB_COPY_FROM_PARENT, 0, nullptr);
    if (auto error = x11::own(xcb_request_check(c, cookie))) {
        return x11::x_request_error(*error, window, "Creating the message window", "创建消息窗口");
    }
    state->window = window;
    // WM_CLASS is instance and class, each NUL-terminated.
    std::string wm_class = options.class_name + '\0' + options.class_name + '\0';
    xcb_icccm_set_wm_class(c, window, static_cast<std::uint32_t>(wm_class.size()), wm_class.data());
    if (!options.title.empty()) {
        xcb_icccm_set_wm_name(c, window, XCB_ATOM_STRING, 8,
                              static_cast<std::uint32_t>(options.title.size()), options.title.data());
    }
    BRIVANTA_TRY(auto protocols, state->connection.atom("WM_PROTOCOLS"));
    BRIVANTA_TRY(auto delete_window, state->connection.atom("WM_DELETE_WINDOW"));
    xcb_icccm_set_wm_protocols(c, window, protocols, 1, &delete_window);
    BRIVANTA_TRY(auto ignored, state->connection.atom(x11::kWindowMessageAtom));
    (void)ignored;
    state->connection.sync();
    BRIVANTA_TRY_VOID(state->connection.check_alive());
    return MessageWindow(std::move(state));
}

NativeWindow MessageWindow::id() const { return state_->window; }

int MessageWindow::file_descriptor() const { return state_->connection.file_descriptor(); }

Result<std::optional<WindowMessage>> MessageWindow::wait(int timeout_ms) {
    auto& connection = state_->connection;
    const std::int64_t deadline = core::qpc_now() + static_cast<std::int64_t>(timeout_ms) * 1'000'000;
    for (;;) {
        while (auto event = x11::own(xcb_poll_for_event(connection.raw()))) {
            if (auto message = x11::decode_window_message(connection, *event);
                message && message->target == state_->window) {
                return std::optional<WindowMessage>(*message);
            }
        }
        BRIVANTA_TRY_VOID(connection.check_alive());
        const std::int64_t left_ns = deadline - core::qpc_now();
        if (left_ns <= 0) return std::optional<WindowMessage>();
        pollfd fd{connection.file_descriptor(), POLLIN, 0};
        const int left_ms = static_cast<int>((left_ns + 999'999) / 1'000'000);
        if (::poll(&fd, 1, left_ms) < 0 && errno != EINTR) {
            return Error::from_errno(errno, {"等待窗口消息", "Waiting for a window message"});
        }
    }
}

Result<void> MessageWindow::watch_window(NativeWindow window) {
    auto& connection = state_->connection;
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    const auto cookie = xcb_change_window_attributes_checked(connection.raw(), window, XCB_CW_EVENT_MASK, &events);
    if (auto error = x11::own(xcb_request_check(connection.raw(), cookie))) {
        return x11::x_request_error(*error, window, "Watching a window", "监视窗口");
    }
    return core::ok();
}

}  // namespace brivanta::platform
