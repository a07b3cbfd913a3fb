/*
 * Validates one JSON record of thread CPU times taken before and after a call, and returns a gtest
 * assertion result that explains the first rule broken. It first checks the shape of both samples,
 * then compares the two samples with each other and with the call's stamps, and last looks at the
 * profiling block. The numeric comparisons rely on the earlier type checks.
 */
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace brivanta::grab::testing {

// A recorded thread CPU envelope: both samples taken on the observed thread around the call's
// stamps, CPU times that only grow, and cycles that grow or are null with their error code.
inline ::testing::AssertionResult is_cpu_envelope_of(const nlohmann::ordered_json& e, std::int64_t thread_id) {
    if (!e.is_object()) return ::testing::AssertionFailure() << "no envelope: " << e.dump();
    const auto& before = e["before"];
    const auto& after = e["after"];
    for (const auto* sample : {&before, &after}) {
        if ((*sample)["thread_id"] != thread_id) return ::testing::AssertionFailure() << "thread " << sample->dump();
        for (const char* key : {"creation_file_time", "kernel_100ns", "user_100ns", "sample_begin_qpc", "sample_end_qpc"}) {
            if (!(*sample)[key].is_number()) return ::testing::AssertionFailure() << key << " missing: " << sample->dump();
        }
        // Equal null states mean that both fields are set or both are null; exactly one of them
        // must hold a value.
        if ((*sample)["cycles"].is_null() == (*sample)["cycles_error_win32"].is_null()) {
            return ::testing::AssertionFailure() << "cycles without exactly one of value and error: " << sample->dump();
        }
    }
    // Counters are read as unsigned 64-bit values, so large cycle counts compare correctly.
    const auto n = [](const nlohmann::ordered_json& j) { return j.get<std::uint64_t>(); };
    // The required order is before end, call begin, call end, after begin. Equal neighbours pass:
    // 10, 10, 12, 15 is accepted, while 11, 10, 12, 15 is refused.
    if (n(before["sample_end_qpc"]) > n(e["api_begin_qpc"]) || n(e["api_begin_qpc"]) > n(e["api_end_qpc"]) ||
        n(e["api_end_qpc"]) > n(after["sample_begin_qpc"])) {
        return ::testing::AssertionFailure() << "samples do not surround the call: " << e.dump();
    }
    // Windows can reuse a thread id once its thread has ended, so an equal creation time is also
    // needed to show that both samples belong to one thread.
    if (before["creation_file_time"] != after["creation_file_time"]) return ::testing::AssertionFailure() << "creation";
    for (const char* key : {"kernel_100ns", "user_100ns"}) {
        if (n(after[key]) < n(before[key])) return ::testing::AssertionFailure() << key << " went back: " << e.dump();
    }
    // Cycles are compared only when both samples have them; a null on either side was already
    // matched with its error code above.
    if (before["cycles"].is_number() && after["cycles"].is_number() && n(after["cycles"]) < n(before["cycles"])) {
        return ::testing::AssertionFailure() << "cycles went back";
    }
    const auto& profiling = e["profiling"];
    if (profiling["enabling_thread_id"] != thread_id) return ::testing::AssertionFailure() << "profiling thread";
    // A profile that could not be enabled says why.
    if (profiling["profiling_owned"] == false && profiling["preexisting_enabled_raw"] == 0 &&
        !(profiling["enable_error_win32"].is_number() && profiling["enable_error_win32"] != 0)) {
        return ::testing::AssertionFailure() << "unowned profile without an error: " << profiling.dump();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace brivanta::grab::testing
