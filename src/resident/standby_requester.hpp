#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "capture/standby_channel.hpp"
#include "core/error.hpp"
#include "platform/process.hpp"

// The resident's side of the pre-started standby capture process: starting it, deciding when it
// is ready, binding to its request channel, handing it one request, stopping it, and the trace of
// the hand-over.
namespace brivanta::resident {

struct StandbySubmissionTrace {
    std::int64_t request_qpc = 0;
    std::uint32_t worker_pid = 0;
    std::uint64_t control_window = 0;
    capture::StandbyTransport transport = capture::StandbyTransport::NamedEventMapping;
    std::int64_t identity_begin = 0, identity_end = 0;
    std::int64_t allow_foreground_begin = 0, allow_foreground_end = 0;
    std::int64_t publish_begin = 0, publish_end = 0;
    std::int64_t notify_begin = 0, notify_end = 0;
    std::int64_t foreground_complete_begin = 0, foreground_complete_end = 0;
    bool allow_foreground_succeeded = true;
};

struct StandbyWorker {
    platform::Process child;
    capture::StandbyIdentity identity;
    std::filesystem::path runtime_dir;
    bool bound = false;
    std::uint64_t standby_window = 0;
    capture::StandbyTransport transport = capture::StandbyTransport::NamedEventMapping;
    std::optional<capture::StandbyChannel> channel;
    bool submitted = false;
    bool trace_enabled = false;
    std::optional<StandbySubmissionTrace> trace;

    std::uint32_t pid() const { return static_cast<std::uint32_t>(child.pid()); }
};

struct StandbyStart {
    std::filesystem::path studio;       // the GUI program
    std::uint64_t resident_window = 0;
    std::uint64_t resident_token = 0;   // the window's `Brivanta.Resident.Token`
    std::filesystem::path runtime_dir;  // where the fallback transport's socket lies
    bool trace_enabled = false;
};

// Starts `lumetra-studio --capture-standby <resident pid> <window> <standby token> <instance token>`.
core::Result<StandbyWorker> start_standby_worker(const StandbyStart& start);

// True while the worker runs (its exit status is not known yet).
bool standby_worker_running(StandbyWorker& worker);
bool is_own_standby_window(StandbyWorker& worker, std::uint64_t window);
// The ready notice (WM_APP+15): bound (true), not ours (false), or a refusal of a worker that
// announced itself with incomplete or mismatched properties or block.
core::Result<bool> check_standby_properties(StandbyWorker& worker, std::uint32_t pid, std::uint64_t window);
// Ready to take a request now (bound and nothing submitted); binds over the named channel when
// the worker is ready there and its notice was missed.
core::Result<bool> poll_standby_ready(StandbyWorker& worker);
// Hands one request over: delivered (true), not bound yet (false), or the refusal.
core::Result<bool> submit_standby_request(StandbyWorker& worker, std::uint32_t kind, std::int64_t request_qpc,
                                          std::uint32_t quick_code);
// Signals the stop on the worker's channel: whether a stop was signalled.
core::Result<bool> stop_standby_worker(StandbyWorker& worker);

// The "standby_request_submission" trace line for the first-surface notice of `pid`, taken once.
std::optional<std::string> take_standby_submission_trace(StandbyWorker& worker, std::uint32_t pid,
                                                         std::uint32_t own_pid);
std::string standby_submission_trace_line(const StandbySubmissionTrace& trace, std::uint32_t own_pid);

}  // namespace brivanta::resident
