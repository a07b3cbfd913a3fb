#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "capture/standby_channel.hpp"

namespace brivanta::capture {

// The stamps of one request's wake-up, for the "standby_request_wait" record; 0 where not taken.
struct WakeTiming {
    bool pending = false;
    std::int64_t request_qpc = 0;
    std::uint32_t request_mode = 0;
    std::int64_t wait_begin_qpc = 0, wait_return_qpc = 0;
    std::uint32_t wake_kind = 0;
    std::int64_t metadata_decode_begin_qpc = 0, metadata_decode_end_qpc = 0;
    std::int64_t request_environment_begin_qpc = 0, request_environment_end_qpc = 0;
    std::int64_t warm_retain_begin_qpc = 0, warm_retain_end_qpc = 0;
    std::int64_t return_to_mode_qpc = 0;
    std::int64_t foreground_gate_begin_qpc = 0, foreground_gate_end_qpc = 0;
    std::uint32_t foreground_state = 0;
};

// The "standby_request_wait" trace record, keys in their fixed order.
nlohmann::ordered_json wake_timing_record(const WakeTiming& timing, StandbyTransport transport);

}  // namespace brivanta::capture
