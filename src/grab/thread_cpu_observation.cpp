/*
 * Measures what one call costs its thread by reading CPU times, cycles and a per-thread profile on
 * both sides of it, then writes the result as JSON. The caller runs begin_thread_cpu_observation,
 * makes the call with its own stamps around it, and passes the observation to
 * end_thread_cpu_observation, or to stop_thread_cpu_observation when no envelope is wanted.
 * Failures are stored in fields beside the values, and the envelope's valid flag tells whether the
 * complete sequence can be used. Begin and end must run on the same thread for that flag to be
 * set.
 */
#include "grab/thread_cpu_observation.hpp"

#include <initializer_list>

#include "core/time.hpp"

namespace brivanta::grab {

namespace {

// A counter stamp, empty when the counter could not be read.
std::optional<std::int64_t> stamp() {
    const auto value = core::qpc_now();
    return value > 0 ? std::optional(value) : std::nullopt;
}

ThreadProfileSample sample_thread_profile(const platform::ThreadProfile& profile) {
    ThreadProfileSample sample;
    sample.sample_begin_qpc = stamp();
    const auto reading = profile.read();
    sample.sample_end_qpc = stamp();
    if (reading) {
        sample.reading = *reading;
    } else {
        sample.read_error = reading.error().detail();
    }
    // A reading is kept even when a stamp is missing or runs backwards; only this flag tells the
    // two cases apart.
    sample.valid = reading && sample.sample_begin_qpc && sample.sample_end_qpc &&
                   *sample.sample_end_qpc >= *sample.sample_begin_qpc;
    return sample;
}

// Every stamp present and none earlier than the one before it.
bool stamps_in_order(std::initializer_list<std::optional<std::int64_t>> stamps) {
    std::int64_t last = 0;
    for (const auto& s : stamps) {
        // Equal stamps pass because two steps can fall on the same counter value: 100, 100, 105 is
        // in order, 100, 99 is not.
        if (!s || *s <= 0 || *s < last) return false;
        last = *s;
    }
    return true;
}

// Needs a profile that this observation enabled itself, so a thread whose profile was already on
// gives an invalid envelope even with good CPU samples. Missing cycle counts do not matter here.
bool envelope_valid(const ThreadCpuEnvelope& e) {
    const auto& p = e.profiling;
    if (!p.profiling_owned || !p.before || !p.after || !p.before->valid || !p.after->valid) return false;
    // An empty optional differs from both 0 and false, so a disable or a query that never ran
    // fails here just like one with a bad result.
    if (!p.disabled_on_enabling_thread || p.disable_error != 0 || p.enabled_after_disable != false) return false;
    // The system can reuse a thread id after a thread ends, so the creation times must match as
    // well.
    if (!e.before.times || !e.after.times || e.before.thread_id != p.enabling_thread_id ||
        e.after.thread_id != p.enabling_thread_id || e.before.times->creation_100ns != e.after.times->creation_100ns) {
        return false;
    }
    // This list mirrors the order in which begin and end take their stamps, with the caller's two
    // in the middle. Moving a step there means moving it here, or every envelope turns invalid.
    return stamps_in_order({p.query_before_begin_qpc, p.query_before_end_qpc, p.enable_begin_qpc, p.enable_end_qpc,
                            e.before.sample_begin_qpc, e.before.sample_end_qpc, p.before->sample_begin_qpc,
                            p.before->sample_end_qpc, e.api_begin_qpc, e.api_end_qpc, e.after.sample_begin_qpc,
                            e.after.sample_end_qpc, p.after->sample_begin_qpc, p.after->sample_end_qpc,
                            p.disable_begin_qpc, p.disable_end_qpc, p.query_after_begin_qpc, p.query_after_end_qpc});
}

template <class T>
nlohmann::ordered_json value_or_null(const std::optional<T>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// The three time fields come from one call and are null together; cycles can be missing
// independently. A null error means that the read succeeded.
nlohmann::ordered_json sample_json(const ThreadCpuSample& s) {
    nlohmann::ordered_json j;
    j["sample_begin_qpc"] = value_or_null(s.sample_begin_qpc);
    j["sample_end_qpc"] = value_or_null(s.sample_end_qpc);
    j["thread_id"] = s.thread_id;
    j["creation_file_time"] = s.times ? nlohmann::ordered_json(s.times->creation_100ns) : nullptr;
    j["kernel_100ns"] = s.times ? nlohmann::ordered_json(s.times->kernel_100ns) : nullptr;
    j["user_100ns"] = s.times ? nlohmann::ordered_json(s.times->user_100ns) : nullptr;
    j["cycles"] = value_or_null(s.cycles);
    j["times_error_hresult"] = value_or_null(s.times_error);
    j["cycles_error_win32"] = value_or_null(s.cycles_error);
    return j;
}

// A counter reading is 8 bytes; the profile has no record version, wait reasons or retries.
constexpr std::uint32_t kProfileReadBytes = 8;

nlohmann::ordered_json profile_sample_json(const std::optional<ThreadProfileSample>& sample) {
    if (!sample) return nullptr;
    const auto& r = sample->reading;
    nlohmann::ordered_json j;
    j["sample_begin_qpc"] = value_or_null(sample->sample_begin_qpc);
    j["sample_end_qpc"] = value_or_null(sample->sample_end_qpc);
    // Unlike the error fields of the CPU sample, this one is a plain number that stays 0 on
    // success.
    j["read_error_win32"] = sample->read_error;
    j["valid"] = sample->valid;
    j["size"] = r ? nlohmann::ordered_json(kProfileReadBytes) : nullptr;
    j["version"] = nullptr;
    j["hardware_counters_count"] = 0;
    j["context_switch_count_raw"] = r ? nlohmann::ordered_json(r->context_switches) : nullptr;
    j["wait_reason_bitmap_raw"] = nullptr;
    j["cycle_time_raw"] = r ? nlohmann::ordered_json(r->cycles) : nullptr;
    j["retry_count_raw"] = nullptr;
    return j;
}

nlohmann::ordered_json profile_json(const ThreadProfileEnvelope& p) {
    nlohmann::ordered_json j;
    j["enabling_thread_id"] = p.enabling_thread_id;
    j["performance_data_bytes"] = kProfileReadBytes;
    j["enable_flags"] = 1;
    j["read_flags"] = 1;
    j["hardware_counters"] = 0;
    j["query_before_begin_qpc"] = value_or_null(p.query_before_begin_qpc);
    j["query_before_end_qpc"] = value_or_null(p.query_before_end_qpc);
    j["query_before_error_win32"] = 0;  // asking whether this thread has a profile cannot fail
    j["preexisting_enabled_raw"] = p.preexisting_enabled ? 1 : 0;
    j["enable_begin_qpc"] = value_or_null(p.enable_begin_qpc);
    j["enable_end_qpc"] = value_or_null(p.enable_end_qpc);
    // Null means that enabling was not tried because a profile was already on; 0 means that it
    // worked.
    j["enable_error_win32"] = value_or_null(p.enable_error);
    j["profiling_owned"] = p.profiling_owned;
    j["enable_returned_null"] = false;  // an enabled profile always has its counter
    j["before"] = profile_sample_json(p.before);
    j["after"] = profile_sample_json(p.after);
    j["disable_begin_qpc"] = value_or_null(p.disable_begin_qpc);
    j["disable_end_qpc"] = value_or_null(p.disable_end_qpc);
    j["disable_error_win32"] = value_or_null(p.disable_error);
    j["disabled_on_enabling_thread"] = p.disabled_on_enabling_thread;
    j["query_after_begin_qpc"] = value_or_null(p.query_after_begin_qpc);
    j["query_after_end_qpc"] = value_or_null(p.query_after_end_qpc);
    // Null when the profile was not disabled here, because the state is only asked for after that
    // step.
    j["query_after_error_win32"] = p.enabled_after_disable ? nlohmann::ordered_json(0) : nullptr;
    j["enabled_after_disable_raw"] =
        p.enabled_after_disable ? nlohmann::ordered_json(*p.enabled_after_disable ? 1 : 0) : nullptr;
    // Detaching releases the counter even when it reports an error: a drop never retries.
    j["drop_cleanup_may_retry_after_disable_error"] = false;
    j["valid"] = p.valid;
    // The spans overlap this way because both begin and end read the CPU sample first and the
    // profile second; the text holds only while that order does.
    j["scope"] =
        "Trace-only own thread dispatch raw samples; CPU span includes before-profile read; profile span includes "
        "after-CPU read. Bitmap is not subtracted; cycles are not ms; no precise wait duration or causal claim. "
        "Query-after describes explicit disable before optional failure Drop retry.";
    return j;
}

}  // namespace

// The two reads are independent: if one fails, its error is stored and the other still runs. The
// stamps enclose both.
ThreadCpuSample sample_thread_cpu() {
    ThreadCpuSample sample;
    sample.sample_begin_qpc = stamp();
    sample.thread_id = platform::current_thread_id();
    if (const auto times = platform::current_thread_times()) {
        sample.times = *times;
    } else {
        sample.times_error = times.error().detail();
    }
    if (const auto cycles = platform::current_thread_cycles()) {
        sample.cycles = *cycles;
    } else {
        sample.cycles_error = static_cast<std::uint32_t>(cycles.error().detail());
    }
    sample.sample_end_qpc = stamp();
    return sample;
}

ThreadCpuObservation begin_thread_cpu_observation() {
    ThreadCpuObservation observation;
    auto& p = observation.profiling;
    p.enabling_thread_id = platform::current_thread_id();
    p.query_before_begin_qpc = stamp();
    p.preexisting_enabled = platform::ThreadProfile::enabled_on_this_thread();
    p.query_before_end_qpc = stamp();
    // A profile that is already on belongs to someone else, so it is neither read nor switched
    // off, and the profile samples stay empty.
    if (!p.preexisting_enabled) {
        p.enable_begin_qpc = stamp();
        auto profile = platform::ThreadProfile::enable();
        p.enable_end_qpc = stamp();
        p.enable_error = profile ? 0 : profile.error().detail();
        if (profile) {
            // Moving the profile into the observation keeps it enabled after this function
            // returns.
            observation.profile.emplace(std::move(*profile));
            p.profiling_owned = true;
        }
    }
    // Sampled after enabling, so the cost of switching the profile on stays out of the measured
    // span.
    observation.before = sample_thread_cpu();
    if (observation.profile) p.before = sample_thread_profile(*observation.profile);
    return observation;
}

ThreadCpuEnvelope end_thread_cpu_observation(ThreadCpuObservation observation, std::int64_t api_begin_qpc,
                                             std::int64_t api_end_qpc) {
    // Braced initialisers run left to right, so the CPU sample is taken before the profiling data
    // is moved and before any other work adds to the span.
    ThreadCpuEnvelope envelope{observation.before, api_begin_qpc, api_end_qpc, sample_thread_cpu(),
                               std::move(observation.profiling)};
    auto& p = envelope.profiling;
    if (observation.profile) {
        p.after = sample_thread_profile(*observation.profile);
        // On another thread the profile is still read but not disabled here; the disable fields
        // stay empty, the envelope is invalid, and the profile goes away with the observation.
        if (observation.profile->thread_id() == platform::current_thread_id()) {
            p.disable_begin_qpc = stamp();
            p.disable_error = observation.profile->disable();
            p.disable_end_qpc = stamp();
            p.disabled_on_enabling_thread = true;
            p.query_after_begin_qpc = stamp();
            p.enabled_after_disable = platform::ThreadProfile::enabled_on_this_thread();
            p.query_after_end_qpc = stamp();
        }
    }
    // Must come last, since the check covers the stamps of the disable and the query after it.
    p.valid = envelope_valid(envelope);
    return envelope;
}

void stop_thread_cpu_observation(ThreadCpuObservation& observation) {
    if (observation.profile && observation.profile->thread_id() == platform::current_thread_id()) {
        (void)observation.profile->disable();
        // Clearing the profile makes a second call do nothing.
        observation.profile.reset();
        observation.profiling.profiling_owned = false;
    }
}

// The caller's stamps are written as they are, so an unset one shows as 0 and not as null.
nlohmann::ordered_json thread_cpu_envelope_json(const ThreadCpuEnvelope& envelope) {
    nlohmann::ordered_json j;
    j["before"] = sample_json(envelope.before);
    j["api_begin_qpc"] = envelope.api_begin_qpc;
    j["api_end_qpc"] = envelope.api_end_qpc;
    j["after"] = sample_json(envelope.after);
    j["profiling"] = profile_json(envelope.profiling);
    return j;
}

}  // namespace brivanta::grab
