#pragma once

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/thread_cpu.hpp"

namespace brivanta::grab {

// How much CPU a thread spent around one display call, for the start-up trace only. Every value
// that could not be taken stays empty (null in the records), never zero; error codes are errno.

// One reading of the calling thread's CPU times and cycles between two counter stamps.
struct ThreadCpuSample {
    std::optional<std::int64_t> sample_begin_qpc, sample_end_qpc;
    std::uint32_t thread_id = 0;
    std::optional<platform::ThreadTimes> times;
    std::optional<std::uint64_t> cycles;
    std::optional<std::int32_t> times_error;
    std::optional<std::uint32_t> cycles_error;
};

ThreadCpuSample sample_thread_cpu();

// One reading of the thread's profile between two counter stamps.
struct ThreadProfileSample {
    std::optional<std::int64_t> sample_begin_qpc, sample_end_qpc;
    std::int32_t read_error = 0;
    std::optional<platform::ThreadProfileReading> reading;
    bool valid = false;
};

// The profile switched on for the observed call: whether it was already on, enabling it, the
// readings before and after, and switching it off again on the same thread.
struct ThreadProfileEnvelope {
    std::uint32_t enabling_thread_id = 0;
    std::optional<std::int64_t> query_before_begin_qpc, query_before_end_qpc;
    bool preexisting_enabled = false;
    std::optional<std::int64_t> enable_begin_qpc, enable_end_qpc;
    std::optional<std::int32_t> enable_error;  // empty when enabling was not tried
    bool profiling_owned = false;
    std::optional<ThreadProfileSample> before, after;
    std::optional<std::int64_t> disable_begin_qpc, disable_end_qpc;
    std::optional<std::int32_t> disable_error;
    bool disabled_on_enabling_thread = false;
    std::optional<std::int64_t> query_after_begin_qpc, query_after_end_qpc;
    std::optional<bool> enabled_after_disable;
    bool valid = false;
};

// The CPU envelope of one call: samples before and after, the caller's stamps around the call.
struct ThreadCpuEnvelope {
    ThreadCpuSample before;
    std::int64_t api_begin_qpc = 0, api_end_qpc = 0;
    ThreadCpuSample after;
    ThreadProfileEnvelope profiling;
};

// An observation begun and not ended yet. Dropping it detaches a profile it enabled.
struct ThreadCpuObservation {
    ThreadCpuSample before;
    ThreadProfileEnvelope profiling;
    std::optional<platform::ThreadProfile> profile;
};

// Right before the observed call, on its thread: enables the thread's profile unless one is on,
// then takes the samples before. Failures are recorded, never returned.
ThreadCpuObservation begin_thread_cpu_observation();

// Right after the observed call: the samples after, then the profile switched off when this is
// the enabling thread. `api_begin_qpc` and `api_end_qpc` are the caller's stamps around the call.
ThreadCpuEnvelope end_thread_cpu_observation(ThreadCpuObservation observation, std::int64_t api_begin_qpc,
                                             std::int64_t api_end_qpc);

// For an observation that will not be ended (the observed call failed): switches off a profile it
// enabled when called on the enabling thread; otherwise nothing.
void stop_thread_cpu_observation(ThreadCpuObservation& observation);

// The record form: "before", "api_begin_qpc", "api_end_qpc", "after", "profiling".
nlohmann::ordered_json thread_cpu_envelope_json(const ThreadCpuEnvelope& envelope);

}  // namespace brivanta::grab
