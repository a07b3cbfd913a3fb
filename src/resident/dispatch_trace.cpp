/*
 * Turns one recorded capture request into a single line of JSON. The request's own message and the
 * context fill most fields directly, while those about the message before it become null when
 * there was none. Nothing is measured or written out here: the caller supplies the readings and
 * receives the text.
 */
#include "resident/dispatch_trace.hpp"

#include <nlohmann/json.hpp>

#include "resident/resident_messages.hpp"

namespace brivanta::resident {

namespace {

// The previous message's window as seen after the surface was ready: the resident's own message
// window (every queued message is one of its messages), described, or null.
nlohmann::ordered_json describe_own_window(std::uint64_t window, const TraceContext& context) {
    // Zero stands for no previous message, so it gives null even if the context's own window was
    // never filled in.
    if (window == 0 || window != context.own_window) return nullptr;
    return nlohmann::ordered_json{{"hwnd", window},
                                  {"pid", context.pid},
                                  {"tid", context.thread_id},
                                  {"class", kResidentWindowClass},
                                  {"query_scope", "current own window after actual Ready; not past identity attestation"}};
}

}  // namespace

std::string dispatch_trace_line(const DispatchRecord& record, const TraceContext& context) {
    const auto& previous = record.previous;
    // Picks one reading of the previous message by member pointer. Null keeps "no previous
    // message" apart from a reading that is really 0.
    const auto reading = [&](std::int64_t MessageRecord::*field) -> nlohmann::ordered_json {
        if (!previous) return nullptr;
        return (*previous).*field;
    };
    // The ordered JSON type keeps the keys in the order written here.
    nlohmann::ordered_json line{
        {"phase", "tray_notification_dispatch"},
        {"pid", context.pid},
        {"worker_pid", context.worker_pid},
        {"request_qpc", record.request_qpc},
        {"resident_thread_id", context.thread_id},
        {"resident_thread_ime_disabled", context.ime_disabled},
        {"source_message", record.source.message},
        {"source_window", record.source.window},
        {"previous_message_id", previous ? nlohmann::ordered_json(previous->message) : nullptr},
        {"previous_message_get_begin_qpc", reading(&MessageRecord::get_begin)},
        {"previous_message_get_return_qpc", reading(&MessageRecord::get_return)},
        {"previous_message_dispatch_begin_qpc", reading(&MessageRecord::dispatch_begin)},
        {"previous_message_dispatch_end_qpc", reading(&MessageRecord::dispatch_end)},
        {"previous_message_window", previous ? nlohmann::ordered_json(previous->window) : nullptr},
        {"previous_window_after_ready", describe_own_window(previous ? previous->window : 0, context)},
        {"surface_ready_received_qpc", context.surface_ready_received},
        {"get_message_begin_qpc", record.source.get_begin},
        {"get_message_return_qpc", record.source.get_return},
        {"emitted_after_actual_surface_ready", true},
    };
    return line.dump();
}

}  // namespace brivanta::resident
