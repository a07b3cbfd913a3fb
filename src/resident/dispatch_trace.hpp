#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The dispatch trace: on request (BRIVANTA_TRAY_DISPATCH_TRACE or BRIVANTA_STARTUP_TRACE), the
// performance-counter readings of the resident's message handling around each capture request,
// written as one JSON line once the capture's first surface is shown, so the time from a hotkey to
// the first visible surface can be split up.
namespace brivanta::resident {

// One message taken from the loop's queue: its readings before and after the wait that delivered
// it (the wait begins when the previous message was handled) and around its handling.
struct MessageRecord {
    std::uint32_t message = 0;
    std::uint64_t window = 0;
    std::int64_t get_begin = 0;
    std::int64_t get_return = 0;
    std::int64_t dispatch_begin = 0;
    std::int64_t dispatch_end = 0;
};

// A dispatched capture request: its time, the message that carried it and the one before.
struct DispatchRecord {
    std::int64_t request_qpc = 0;
    MessageRecord source;
    std::optional<MessageRecord> previous;
};

struct DispatchTrace {
    std::optional<MessageRecord> current;
    std::optional<MessageRecord> previous;
    std::optional<DispatchRecord> dispatched;
    std::int64_t loop_started = 0;
};

// What the line says of the resident itself and of the notice that ends it.
struct TraceContext {
    std::uint32_t pid = 0;
    std::uint32_t worker_pid = 0;
    std::uint64_t thread_id = 0;
    bool ime_disabled = false;
    std::uint64_t own_window = 0;
    std::int64_t surface_ready_received = 0;
};

std::string dispatch_trace_line(const DispatchRecord& record, const TraceContext& context);

}  // namespace brivanta::resident
