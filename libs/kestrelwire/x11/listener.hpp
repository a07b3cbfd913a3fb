#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kestrelwire/core/bindings.hpp"

// The input listener: one thread, "kestrelwire-input", with its own X connection. It observes
// every key and button through XInput2 raw events, feeds the chord matcher, holds back the
// terminal inputs of bindings with passive grabs (handing them back to the server, or on with
// XTest, when no chord takes them), records chords on request and reports to the host through a
// bounded event queue that never blocks the thread. Synthetic input of other programs (the XTEST
// devices) is counted, never matched or recorded; what one of our grabs takes of it is handed
// back, except while we hold a device for a recording or a chord's held input.
namespace kestrelwire {

struct SetBindings {
    std::vector<TriggerBinding> bindings;
};
struct StartRecording {};
struct CancelRecording {};
struct SetEnabled {
    bool enabled = true;
};
struct QueryStatus {};
struct Stop {};
using ListenerCommand = std::variant<SetBindings, StartRecording, CancelRecording, SetEnabled, QueryStatus, Stop>;

struct ListenerStatus {
    std::optional<std::uint64_t> keyboard_idle_ms;
    std::optional<std::uint64_t> mouse_idle_ms;
    std::vector<TriggerButton> down;
    std::vector<TriggerButton> swallowed;
    std::uint64_t keyboard_events = 0;
    std::uint64_t mouse_events = 0;
    std::uint64_t injected_replay = 0;
    std::uint64_t injected_probe = 0;
    std::uint64_t injected_foreign = 0;
    std::uint64_t foreground_changes = 0;
    std::uint64_t replay_failures = 0;
};

struct Started {};
struct RecordingProgress {
    std::vector<TriggerButton> held;
};
struct Recorded {
    TriggerBinding binding;
};
struct Triggered {
    std::uint64_t id = 0;
};
struct ListenerError {
    std::string text;
};
struct RecordingCancelled {};
using ListenerEvent =
    std::variant<ListenerStatus, Started, RecordingProgress, Recorded, Triggered, ListenerError, RecordingCancelled>;

inline constexpr std::size_t kEventQueueCapacity = 256;

struct ListenerOptions {
    // Under a virtual X server every event, including a test's own synthetic input, comes from
    // the XTEST device; tests set this to treat such input as physical. Our own replays are still
    // recognised and skipped.
    bool treat_xtest_as_physical = false;
    // Tests only: the synthetic input with this index (counted from 0 over the listener's life)
    // is refused, as by a server that denies it. X servers refuse none that we send, so the
    // replay-failure path has no other way in.
    std::optional<std::size_t> refused_synthetic_input;
};

class InputListener {
public:
    // Blocks until the thread has its X connection and event selection, or failed.
    static std::expected<InputListener, std::string> start(const ListenerOptions& options = {});

    InputListener(InputListener&&) noexcept;
    InputListener& operator=(InputListener&&) noexcept;
    ~InputListener();

    // Queues the command and wakes the thread; answers come back as events.
    std::optional<std::string> send(ListenerCommand command);
    std::optional<ListenerEvent> try_receive();
    // Waits up to `timeout` for an event; none on time-out or after the thread ended.
    std::optional<ListenerEvent> receive(std::chrono::milliseconds timeout);
    // Sends Stop and waits for the thread: it ends once every hidden input is released, or after
    // at most 2 seconds.
    void stop();

    struct Shared;

private:
    explicit InputListener(std::shared_ptr<Shared> shared);
    std::shared_ptr<Shared> shared_;
};

}  // namespace kestrelwire
