/*
 * Turns the stamps of one wake-up into a flat JSON record. The ordered JSON type keeps keys in the
 * order they are inserted, so the order of the statements is the order of the output, and moving
 * one changes the record's layout.
 */
#include "capture/standby_wake_timing.hpp"

#include <unistd.h>

namespace brivanta::capture {

nlohmann::ordered_json wake_timing_record(const WakeTiming& timing, StandbyTransport transport) {
    nlohmann::ordered_json record;
    record["phase"] = "standby_request_wait";
    record["pid"] = ::getpid();
    record["transport"] = standby_transport_name(transport);
    record["request_qpc"] = timing.request_qpc;
    record["protocol_version"] = kStandbyVersion;
    record["metadata_bytes"] = kStandbyBlockBytes;
    record["request_mode"] = timing.request_mode;
    // Follows from the transport alone: true for the named-event mapping, false for the
    // window-only fallback.
    record["event_request_consumed"] = transport == StandbyTransport::NamedEventMapping;
    record["wait_begin_qpc"] = timing.wait_begin_qpc;
    record["wait_return_qpc"] = timing.wait_return_qpc;
    // One value goes out under two keys, as the return of the wait does with wait_return_qpc and
    // event_wait_return_qpc; a change to one has to reach the other.
    record["wake_kind"] = timing.wake_kind;
    record["wait_wake_kind"] = timing.wake_kind;
    record["priority_recheck_begin_qpc"] = 0;
    record["priority_recheck_end_qpc"] = 0;
    record["event_wait_return_qpc"] = timing.wait_return_qpc;
    // These steps have no field in WakeTiming, so their keys are written as 0. The loop stands
    // here, not at the end, to keep their place in the order.
    for (const char* key : {"message_peek_begin_qpc", "message_peek_end_qpc", "message_dispatch_begin_qpc",
                            "message_dispatch_end_qpc", "previous_message_id", "previous_message_window",
                            "previous_message_received_qpc", "previous_parent_poll_begin_qpc",
                            "previous_parent_poll_end_qpc"}) {
        record[key] = 0;
    }
    record["metadata_decode_begin_qpc"] = timing.metadata_decode_begin_qpc;
    record["metadata_decode_end_qpc"] = timing.metadata_decode_end_qpc;
    for (const char* key : {"parent_handle_wait_begin_qpc", "parent_handle_wait_end_qpc",
                            "parent_window_identity_begin_qpc", "parent_window_identity_end_qpc",
                            "parent_class_begin_qpc", "parent_class_end_qpc", "parent_properties_begin_qpc",
                            "parent_properties_end_qpc"}) {
        record[key] = 0;
    }
    record["request_environment_begin_qpc"] = timing.request_environment_begin_qpc;
    record["request_environment_end_qpc"] = timing.request_environment_end_qpc;
    record["warm_retain_begin_qpc"] = timing.warm_retain_begin_qpc;
    record["warm_retain_end_qpc"] = timing.warm_retain_end_qpc;
    for (const char* key : {"remove_ready_begin_qpc", "remove_ready_end_qpc", "kill_timer_begin_qpc", "kill_timer_end_qpc"}) {
        record[key] = 0;
    }
    record["return_to_mode_qpc"] = timing.return_to_mode_qpc;
    // The gate stamps stay 0 when the record is written before the gate was reached. The state is
    // 0 without a channel, else the grant of 1 or 2.
    record["foreground_gate_begin_qpc"] = timing.foreground_gate_begin_qpc;
    record["foreground_gate_end_qpc"] = timing.foreground_gate_end_qpc;
    record["foreground_state"] = timing.foreground_state;
    record["request_thread_owns_control_window"] = false;
    record["emitted_after_actual_surface_ready"] = true;
    return record;
}

}  // namespace brivanta::capture
