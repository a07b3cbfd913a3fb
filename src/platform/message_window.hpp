#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/error.hpp"
#include "platform/window_system.hpp"

namespace brivanta::platform {

struct MessageWindowOptions {
    std::string class_name = "Brivanta.Message.Window";
    std::string title;
};

// An unmapped window that receives posted messages on a raw connection of its own, for threads
// that run no UI event loop (the resident's message window, a standby controller, test peers).
// Use it from one thread.
class MessageWindow {
public:
    static Result<MessageWindow> create(const MessageWindowOptions& options = {});

    MessageWindow(MessageWindow&&) noexcept;
    MessageWindow& operator=(MessageWindow&&) noexcept;
    ~MessageWindow();

    NativeWindow id() const;

    // The connection's descriptor, readable when an event may be waiting: poll it together with
    // other descriptors, then call `wait(0)`.
    int file_descriptor() const;

    // Waits up to `timeout_ms` for the next posted message; nullopt when the time ran out.
    Result<std::optional<WindowMessage>> wait(int timeout_ms);

    // Asks for the property changes and the destruction of another client's window: each makes
    // the descriptor readable (and `wait` passes over it), so a loop that looks at that window
    // after every wake needs no timer to notice a change.
    Result<void> watch_window(NativeWindow window);

    struct State;

private:
    explicit MessageWindow(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace brivanta::platform
