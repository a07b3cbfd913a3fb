/*
 * Brackets a stretch of processor work with two readings of the thread's times and checks the
 * resulting envelope, both as a struct and as JSON. An observation is begun, the work is timed
 * between two QPC readings, and ending or stopping the observation must leave no thread profile
 * on. The tests stop it from the enabling thread and from a foreign one. Their checks hold whether
 * or not a profile could be enabled.
 */
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/time.hpp"
#include "cpu_envelope_checks.hpp"
#include "trace_records.hpp"
#include "grab/thread_cpu_observation.hpp"

namespace brivanta::grab {
namespace {

using testing::is_cpu_envelope_of;
using testing::keys_of;

// Kernel and user time together in units of 100 ns, so the 100'000 units used below are 10 ms.
std::uint64_t run_time(const platform::ThreadTimes& t) { return t.kernel_100ns + t.user_100ns; }

// Keeps this thread on the processor until it has run 10 ms more (or 10 s have passed).
void spin_for_10_ms() {
    const auto start = platform::current_thread_times();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Without a first reading there is nothing to measure against and the loop is skipped. The
    // deadline counts elapsed time, because a thread that gets no processor time would not reach
    // the target.
    while (start && std::chrono::steady_clock::now() < give_up) {
        const auto now = platform::current_thread_times();
        if (!now || run_time(*now) >= run_time(*start) + 100'000) return;
    }
}

TEST(ThreadCpuObservation, AnEnvelopeSurroundsTheCallAndLeavesNoProfileBehind) {
    auto observation = begin_thread_cpu_observation();
    const auto api_begin = core::qpc_now();
    spin_for_10_ms();
    const auto api_end = core::qpc_now();
    const auto envelope = end_thread_cpu_observation(std::move(observation), api_begin, api_end);
    EXPECT_FALSE(platform::ThreadProfile::enabled_on_this_thread());

    const auto json = thread_cpu_envelope_json(envelope);
    // The lists are compared in order, so a renamed, missing, added or moved key fails the test.
    EXPECT_EQ(keys_of(json), (std::vector<std::string>{"before", "api_begin_qpc", "api_end_qpc", "after", "profiling"}));
    EXPECT_EQ(keys_of(json["before"]),
              (std::vector<std::string>{"sample_begin_qpc", "sample_end_qpc", "thread_id", "creation_file_time",
                                        "kernel_100ns", "user_100ns", "cycles", "times_error_hresult",
                                        "cycles_error_win32"}));
    EXPECT_EQ(keys_of(json["profiling"]),
              (std::vector<std::string>{
                  "enabling_thread_id", "performance_data_bytes", "enable_flags", "read_flags", "hardware_counters",
                  "query_before_begin_qpc", "query_before_end_qpc", "query_before_error_win32", "preexisting_enabled_raw",
                  "enable_begin_qpc", "enable_end_qpc", "enable_error_win32", "profiling_owned", "enable_returned_null",
                  "before", "after", "disable_begin_qpc", "disable_end_qpc", "disable_error_win32",
                  "disabled_on_enabling_thread", "query_after_begin_qpc", "query_after_end_qpc", "query_after_error_win32",
                  "enabled_after_disable_raw", "drop_cleanup_may_retry_after_disable_error", "valid", "scope"}));
    EXPECT_TRUE(is_cpu_envelope_of(json, platform::current_thread_id()));
    const auto& before = envelope.before.times;
    const auto& after = envelope.after.times;
    ASSERT_TRUE(before && after);
    // The spin ran between the two samples, so their difference must show at least its 10 ms.
    EXPECT_GE(run_time(*after), run_time(*before) + 100'000);

    // Valid only with a profile that was owned, read twice and switched off on this thread.
    const auto& p = envelope.profiling;
    EXPECT_EQ(p.valid, p.profiling_owned && p.disabled_on_enabling_thread && p.enabled_after_disable == false);
    // A profile that was not obtained leaves null in the JSON rather than 0, which keeps "not
    // read" apart from "read without error".
    if (p.profiling_owned) {
        EXPECT_TRUE(json["profiling"]["before"].is_object());
        EXPECT_EQ(json["profiling"]["disable_error_win32"], 0);
    } else {
        EXPECT_TRUE(json["profiling"]["before"].is_null());
        EXPECT_TRUE(json["profiling"]["disable_begin_qpc"].is_null());
    }
}

TEST(ThreadCpuObservation, StoppingAnObservationSwitchesItsProfileOff) {
    auto observation = begin_thread_cpu_observation();
    // If no profile was obtained, both fields were empty before the stop and the checks still
    // hold.
    stop_thread_cpu_observation(observation);
    EXPECT_FALSE(observation.profiling.profiling_owned);
    EXPECT_FALSE(observation.profile.has_value());
    EXPECT_FALSE(platform::ThreadProfile::enabled_on_this_thread());
}

// Only the enabling thread switches a profile off: a stop from another thread leaves it on.
TEST(ThreadCpuObservation, AStopFromAnotherThreadLeavesTheProfileOn) {
    auto observation = begin_thread_cpu_observation();
    // The state is remembered because enabling may have failed; the checks then compare false with
    // false.
    const bool owned = observation.profiling.profiling_owned;
    const bool attached = observation.profile.has_value();
    // join() completes the stop before this thread reads the fields, so no lock is needed.
    std::thread([&observation] { stop_thread_cpu_observation(observation); }).join();
    EXPECT_EQ(observation.profiling.profiling_owned, owned);
    EXPECT_EQ(observation.profile.has_value(), attached);
    EXPECT_EQ(platform::ThreadProfile::enabled_on_this_thread(), attached);
    // The foreign stop left the observation intact, so a second stop on the enabling thread can
    // still release the profile.
    stop_thread_cpu_observation(observation);
    EXPECT_FALSE(observation.profile.has_value());
    EXPECT_FALSE(platform::ThreadProfile::enabled_on_this_thread());
}

}  // namespace
}  // namespace brivanta::grab
