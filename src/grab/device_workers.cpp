/*
 * Copies every display device of the desktop in parallel: the calling thread takes the first
 * device and one thread takes each further one. A warm-up can park ready threads in a slot of the
 * calling thread; a later freeze on that same thread empties the slot, hands out jobs, starts
 * fresh threads for devices left over and shuts down surplus ones. Each thread serves at most one
 * job and delivers its result through its own answer channel, so results are gathered before
 * threads are joined. A successful dispatch returns with its threads still unjoined, and the join
 * must follow before the join figures in the statistics mean anything.
 */
#include "grab/device_workers.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/channel.hpp"
#include "core/named_thread.hpp"
#include "core/time.hpp"
#include "grab/black_ddb_warm.hpp"
#include "grab/device_bitmaps.hpp"
#include "grab/gdi_freeze.hpp"
#include "grab/startup_trace.hpp"
#include "platform/screen_grab.hpp"
#include "platform/window_system.hpp"
#include "grab/capture_error.hpp"

namespace brivanta::grab {

namespace {

// Applies to each worker in turn, because the next one starts only after the previous one has
// answered. Three monitors mean two workers, so up to about ten seconds of waiting for ready
// answers.
constexpr auto kReadyWait = std::chrono::seconds(5);
// How long a worker that missed the ready wait gets to end once told to stop.
constexpr auto kSilentWorkerGrace = std::chrono::milliseconds(100);

double ms_since(std::int64_t start) { return core::qpc_elapsed_ms(start, core::qpc_now()); }

// Everything one capture needs, held by value, so that the job can outlive the dispatch loop's
// iteration and cross to another thread.
struct DeviceJob {
    DisplayDevice device;
    // Chooses which half of the result is filled: true leaves the pixels in a device bitmap, false
    // delivers a CPU screen.
    bool deferred = false;
    CaptureSwitches switches;
    // Stamped while the job is being built, so the worker's receive stamp minus this one is the
    // hand-over delay.
    std::optional<std::int64_t> dispatch_qpc;  // when tracing
};

// Empty when tracing is off, so an untraced freeze does not read the counter here.
std::optional<std::int64_t> trace_stamp(const CaptureSwitches& switches) {
    return switches.startup_trace ? std::optional(core::qpc_now()) : std::nullopt;
}

// Runs a job on a device thread; a traced capture learns when it was sent and received.
Result<DeviceCapture> run_device_job(const DeviceJob& job, bool precreated, std::optional<std::int64_t> received) {
    auto capture = capture_device(job.device, job.deferred, job.switches);
    // The timing exists only for a successful traced capture; failures and untraced captures pass
    // through unchanged.
    if (capture && capture->request_timing) {
        capture->request_timing->precreated_worker = precreated;
        capture->request_timing->dispatch_qpc = job.dispatch_qpc;
        capture->request_timing->worker_receive_qpc = received;
    }
    return capture;
}

// An empty job stops the worker; an empty answer says the worker ran no capture.
using JobChannel = core::Channel<std::optional<DeviceJob>>;
using AnswerChannel = core::Channel<std::optional<Result<DeviceCapture>>>;

// The soft ending of a warm-up: a successful result that carries the reason it stopped. Returning
// the error directly instead is the hard failure, and callers tell the two apart by this.
Prewarm left_off(core::Error reason) { return {std::move(reason)}; }

}  // namespace

// A device thread: pre-created ("brivanta-device-ready", job sender still unsent) or fresh
// ("brivanta-device-gdi", started with its job). The thread is declared first so that it is
// destroyed last: dropping the job sender before the join wakes an idle worker, which then ends.
struct DeviceWorkers::Worker {
    core::NamedThread thread;
    // Shared with the thread body because the worker object is moved between lists while its
    // thread runs. The body sets it as its last act, after a failed capture too, so false after a
    // join means the body was cut short.
    std::shared_ptr<std::atomic<bool>> finished = std::make_shared<std::atomic<bool>>(false);
    // Filled only in a pre-created worker that has not been dispatched; a fresh worker never has
    // one.
    std::optional<JobChannel::Sender> job;
    // Delivers at most one answer, and is read before the thread is joined.
    std::optional<AnswerChannel::Receiver> answer;
};

// The special members are defined here because the worker type is complete only from this point,
// and destroying or moving the list needs the complete type.
DeviceWorkers::DeviceWorkers() = default;
DeviceWorkers::DeviceWorkers(DeviceWorkers&&) noexcept = default;
DeviceWorkers& DeviceWorkers::operator=(DeviceWorkers&&) noexcept = default;
DeviceWorkers::~DeviceWorkers() = default;
std::size_t DeviceWorkers::size() const { return workers.size(); }

namespace {

using Worker = DeviceWorkers::Worker;

// The calling thread's warm-up slot.
thread_local DeviceWorkers precreated_slot;

// Stops (when no job was sent) and joins one worker; a thread that did not reach the end of its
// body ended abnormally.
Result<void> shutdown_device_worker(Worker& worker) {
    // A dispatched worker has already lost its sender, so it goes straight to the join and its
    // running capture is waited for.
    if (worker.job) {
        (void)worker.job->send(std::nullopt);
        worker.job.reset();
    }
    // A worker with no thread, or one joined earlier, counts as success, which makes a repeated
    // shutdown harmless.
    if (!worker.thread.joinable()) return core::ok();
    worker.thread.join();
    // Read after the join, when the body's last write is certain to be visible. Capture errors do
    // not show up here; they travel in the answer.
    if (!worker.finished->load()) return plain_capture_error("显示设备捕获线程意外终止");
    return core::ok();
}

// Body of a pre-created worker: prepare, answer ready, copy at most one device, end.
// The one-pixel copy opens this thread's display connection now, not when the request comes;
// with the self-check requested, the device's bitmaps are proven on this thread too.
Result<void> prepare_ready_worker(const core::DesktopRect& monitor, const std::optional<DisplayDevice>& self_check) {
    // The monitor's top-left pixel is enough. The copy is discarded on the next line, since only
    // its side effect on this thread is wanted.
    BRIVANTA_TRY(auto primed, platform::snapshot_screen_rect({monitor.x, monitor.y, 1, 1}));
    primed.reset();
    if (self_check) BRIVANTA_TRY_VOID(black_ddb_warm(*self_check, "secondary"));
    return core::ok();
}

// The ready answer goes out exactly once, with success or the preparation error. Only a successful
// worker goes on to wait for a job.
Result<void> run_ready_worker(core::DesktopRect monitor, std::optional<DisplayDevice> self_check,
                              core::Channel<Result<void>>::Sender ready, JobChannel::Receiver jobs,
                              AnswerChannel::Sender answers,
                              std::shared_ptr<std::atomic<bool>> finished) {
    auto prepared = prepare_ready_worker(monitor, self_check);
    const bool failed = !prepared;
    (void)ready.send(std::move(prepared));
    if (failed) {
        // A preparation error has been delivered through the ready channel, so the body still ends
        // normally and the join does not report it a second time as an abnormal end.
        finished->store(true);
        return core::ok();
    }
    // Waits without a time limit. A job, an empty stop message or the loss of the sender ends the
    // wait.
    auto job = jobs.receive(std::nullopt);
    // The outer test covers a closed channel, the inner one the stop message. Both send an empty
    // answer, so a receiver does not wait for a result that will not come.
    if (!job || !*job) {
        (void)answers.send(std::nullopt);
    } else {
        // Uses the switches sent with the job, not those of the warm-up, and is taken before the
        // copy starts so that it excludes capture time.
        const auto received = trace_stamp((**job).switches);
        (void)answers.send(run_device_job(**job, true, received));
    }
    finished->store(true);
    return core::ok();
}

// Starts a thread that already owns its job. The worker's job sender stays empty, so shutting it
// down is a plain join.
Result<Worker> start_fresh_worker(const DeviceJob& job) {
    auto [answer_sender, answer_receiver] = AnswerChannel::make();
    Worker worker;
    worker.answer.emplace(std::move(answer_receiver));
    // The body captures this shared flag rather than the worker, which is moved to the caller
    // while the thread may already be running.
    auto finished = worker.finished;
    try {
        worker.thread = core::NamedThread(
            "brivanta-device-gdi",
            [job, finished, sender = std::make_shared<AnswerChannel::Sender>(std::move(answer_sender))](
                core::CancelToken) -> Result<void> {
                const auto received = trace_stamp(job.switches);
                (void)sender->send(run_device_job(job, false, received));
                finished->store(true);
                return core::ok();
            });
    } catch (const std::system_error&) {
        // No thread exists at this point, so the caller has nothing to join for this device.
        return plain_capture_error("显示设备捕获线程启动失败");
    }
    return worker;
}

// Joins every dispatched thread; the incoming error keeps its place in the slot.
Result<void> join_device_threads(std::vector<Worker>& dispatched, DeviceDispatchStats& stats, bool trace,
                                 std::optional<core::Error> error_so_far) {
    CaptureErrorSlot slot;
    if (error_so_far) slot.record(std::move(*error_so_far));
    const auto start = core::qpc_now();
    if (trace) stats.join_begin_qpc = start;
    // The loop goes on after a failed join, so one bad thread does not leave the later ones
    // running.
    for (auto& worker : dispatched) {
        if (auto joined = shutdown_device_worker(worker); !joined) slot.record(joined.error());
    }
    // A joined thread is no longer joinable, so this checks the outcome itself instead of trusting
    // the return values above. An empty list gives true.
    stats.all_device_threads_joined = std::none_of(dispatched.begin(), dispatched.end(),
                                                   [](const Worker& w) { return w.thread.joinable(); });
    if (trace) {
        stats.join_end_qpc = core::qpc_now();
        stats.join_wall_ms = ms_since(start);
    }
    if (slot.error()) return *slot.error();
    return core::ok();
}

nlohmann::ordered_json xy(std::int64_t x, std::int64_t y) { return nlohmann::ordered_json::array({x, y}); }

}  // namespace

// Lists the active devices in the window system's order, which the rest of the code relies on:
// index 0 belongs to the calling thread. One invalid monitor fails the whole list instead of being
// skipped.
Result<std::vector<DisplayDevice>> enumerate_display_devices() {
    BRIVANTA_TRY(auto monitors, platform::window_system().monitors());
    std::vector<DisplayDevice> devices;
    for (const auto& monitor : monitors) {
        const auto& r = monitor.rect;
        // Sides must be 1 to 16384 and names 1 to 31 bytes. The range check also comes before the
        // casts to unsigned below, where a negative size would turn into a huge one.
        if (r.width < 1 || r.width > 16384 || r.height < 1 || r.height > 16384 || monitor.name.empty() ||
            monitor.name.size() >= 32) {
            return plain_capture_error("显示设备名称或物理范围无效");
        }
        const core::DesktopRect rect{r.x, r.y, static_cast<std::uint32_t>(r.width), static_cast<std::uint32_t>(r.height)};
        // Mirrored monitors share one rectangle and need one copy, so the first name wins. Two at
        // 0,0 of 1920×1080 plus one at 1920,0 give two devices.
        const bool listed = std::any_of(devices.begin(), devices.end(), [&](const DisplayDevice& d) { return d.rect == rect; });
        if (!listed) devices.push_back({monitor.name, rect});
    }
    if (devices.empty()) return plain_capture_error("没有活动显示设备");
    return devices;
}

// Runs on whichever thread calls it, the dispatcher for device 0 and a worker for the others. On
// success the result holds either a bitmap or a CPU screen, according to the deferred flag.
Result<DeviceCapture> capture_device(const DisplayDevice& device, bool deferred,
                                     const CaptureSwitches& switches) {
    std::optional<DeviceRequestTiming> timing;
    if (switches.startup_trace) {
        timing.emplace();
        timing->thread_id = trace_thread_id();
        timing->capture_enter_qpc = core::qpc_now();
        // Equal to the entry stamp, so the interval between the two is reported as zero.
        timing->dpi_end_qpc = timing->capture_enter_qpc;
    }
    const auto start = core::qpc_now();
    // Rejects an unusable size before any pixels are copied; its duration is what the trace
    // reports as mapping time.
    BRIVANTA_TRY_VOID(frozen_byte_length(device.rect.width, device.rect.height));
    const double mapping_ms = ms_since(start);
    DeviceCapture capture{std::nullopt, nullptr, {device, mapping_ms, {}}, {}, std::nullopt};
    if (deferred) {
        // The callee writes its stamps through the pointer into the local timing, which is why the
        // timing is attached to the result only at the end.
        BRIVANTA_TRY(auto ddb, capture_device_ddb(device.rect, timing ? &*timing : nullptr));
        // Moving the bitmap out leaves the temporary capture with nothing to free when it goes out
        // of scope.
        capture.bitmap = std::move(ddb.bitmap);
        capture.ddb_steps = ddb.steps;
    } else {
        BRIVANTA_TRY(auto copied, capture_screen_rect(device.rect));
        capture.screen = std::move(copied.screen);
        capture.trace.timing = copied.timing;
    }
    if (timing) {
        timing->capture_return_qpc = core::qpc_now();
        capture.request_timing = timing;
    }
    return capture;
}

// Makes one parked worker for each monitor after the first and stores them only when all are
// ready. A layout, self-check, thread start or preparation problem ends softly; a missing ready
// answer or a failed shutdown is a hard error.
PrewarmResult spawn_device_ready_workers(const std::vector<core::DesktopRect>& monitors,
                                         const CaptureSwitches& switches) {
    // Workers are only worth making for a layout the device-bitmap freeze can take.
    if (auto plan = plan_ddb_screens(monitors); !plan) return left_off(plan.error());
    const auto start = core::qpc_now();
    // The self-check proves each device before a worker waits for it; the devices must be the
    // monitors the workers are made for, in the same order.
    std::vector<DisplayDevice> checked_devices;
    if (switches.black_ddb_warm) {
        auto devices = enumerate_display_devices();
        if (!devices) return left_off(devices.error());
        // The four-iterator form also compares lengths, so a monitor added or removed since the
        // rectangles were read counts as a different layout.
        const bool same_layout = std::equal(devices->begin(), devices->end(), monitors.begin(), monitors.end(),
                                            [](const DisplayDevice& d, const core::DesktopRect& m) { return d.rect == m; });
        if (!same_layout) {
            return left_off(plain_capture_error("纯黑 DDB 暖身的枚举顺序/物理布局与原预热布局不符"));
        }
        // The first device is proven on this thread, because a dispatch captures it on the calling
        // thread too.
        if (auto warmed = black_ddb_warm(devices->front(), "main"); !warmed) {
            return left_off(warmed.error());
        }
        // Stays empty without the self-check. When filled, it has been matched with the monitors
        // one by one, so the same index can be used for both below.
        checked_devices = std::move(*devices);
    }
    DeviceWorkers created;
    // The workers made so far are shut down before the warm-up ends without them; one that does
    // not shut down makes any ending a hard failure.
    const auto fail = [&created](PrewarmResult ending) -> PrewarmResult {
        std::string shutdown_errors;
        for (auto& worker : created.workers) {
            if (auto stopped = shutdown_device_worker(worker); !stopped) {
                if (!shutdown_errors.empty()) shutdown_errors += "; ";
                shutdown_errors += stopped.error().message().zh;
            }
        }
        // With every worker joined, the ending passes through as it came, soft or hard.
        if (shutdown_errors.empty()) return ending;
        // A soft ending keeps its reason inside the successful value, a hard one in the error, so
        // the text is fetched from either place.
        const core::Error& why = ending ? *ending->left_off : ending.error();
        return plain_capture_error("预建失败 " + why.message().zh + "；原 worker 回收失败：" + shutdown_errors);
    };
    // Starts at 1 because monitor 0 needs no thread. A single monitor skips the loop and stores an
    // empty set.
    for (std::size_t i = 1; i < monitors.size(); ++i) {
        auto [ready_sender, ready_receiver] = core::Channel<Result<void>>::make();
        auto [job_sender, job_receiver] = JobChannel::make();
        auto [answer_sender, answer_receiver] = AnswerChannel::make();
        Worker worker;
        worker.job.emplace(std::move(job_sender));
        worker.answer.emplace(std::move(answer_receiver));
        // The channel ends are shared into the body: std::function needs a copyable callable.
        auto ends = std::make_shared<std::tuple<core::Channel<Result<void>>::Sender,
                                                JobChannel::Receiver, AnswerChannel::Sender>>(
            std::move(ready_sender), std::move(job_receiver), std::move(answer_sender));
        std::optional<DisplayDevice> self_check;
        if (!checked_devices.empty()) self_check = checked_devices[i];
        try {
            worker.thread = core::NamedThread(
                "brivanta-device-ready",
                [monitor = monitors[i], self_check, ends, finished = worker.finished](core::CancelToken) -> Result<void> {
                    auto& [ready, jobs, answers] = *ends;
                    return run_ready_worker(monitor, self_check, std::move(ready), std::move(jobs), std::move(answers),
                                            finished);
                });
        } catch (const std::system_error&) {
            return fail(left_off(plain_capture_error("显示设备预建线程启动失败")));
        }
        auto answered = ready_receiver.receive(kReadyWait);
        if (!answered) {
            // A worker that never answered may hang for ever (a display call that does not return):
            // it is told to stop and waited for only briefly, then left to end on its own, so the
            // warm-up ends within its bound instead of joining it.
            worker.job.reset();
            const bool ended = worker.thread.join_within(kSilentWorkerGrace);
            std::string text = "预建显示设备线程未确认暖身与清理完成：" + answered.error().message().zh;
            if (!ended) text += "；线程未结束，已不再等待";
            // This worker was not yet added to the created list, so the shutdown in the helper
            // joins only the earlier ones and cannot block on this one.
            return fail(plain_capture_error(text));
        }
        // Added before its answer is examined, so that a worker whose preparation failed is joined
        // along with the others.
        created.workers.push_back(std::move(worker));
        if (!*answered) return fail(left_off(answered->error()));
    }
    created.prewarm_startup_ms = ms_since(start);
    store_precreated_device_workers(std::move(created));
    return Prewarm{};
}

// Empties the calling thread's slot. A move would leave the old start-up time behind, so the slot
// is also reset to a new value.
DeviceWorkers take_precreated_device_workers() {
    DeviceWorkers taken = std::move(precreated_slot);
    precreated_slot = DeviceWorkers();
    return taken;
}

// Earlier workers are stopped and joined before the slot is overwritten, so a second warm-up does
// not pile up threads.
void store_precreated_device_workers(DeviceWorkers workers) {
    reclaim_device_worker();
    precreated_slot = std::move(workers);
}

// Blocks until each parked thread has ended. Shutdown errors are dropped, as the slot is already
// empty and no capture depends on these threads.
void reclaim_device_worker() {
    auto workers = take_precreated_device_workers();
    for (auto& worker : workers.workers) (void)shutdown_device_worker(worker);
}

// Replaces any earlier warm-up, then primes this thread's display access with a one-pixel copy.
// Failing to list monitors or to copy that pixel ends it softly.
PrewarmResult prewarm_gdi_capture(const CaptureSwitches& switches) {
    reclaim_device_worker();
    const auto rects = enumerate_monitor_rects();
    if (!rects) return left_off(rects.error());
    const auto& first = rects->front();
    if (auto primed = platform::snapshot_screen_rect({first.x, first.y, 1, 1}); !primed) {
        return left_off(primed.error());
    }
    // Any explicitly requested strategy stops here, with the display primed but no workers made.
    if (switches.requested_strategy != RequestedStrategy::Auto) return Prewarm{};
    // One monitor needs no worker, but the requested self-check still proves its device.
    if (rects->size() > 1 || switches.black_ddb_warm) return spawn_device_ready_workers(*rects, switches);
    return Prewarm{};
}

// Returns one capture per device in device order, or an error after joining every thread it used.
// On success the threads remain in the result for the caller to join.
Result<DeviceFreeze> dispatch_device_freeze(const std::vector<DisplayDevice>& devices, bool deferred,
                                            const CaptureSwitches& switches) {
    if (devices.empty()) return plain_capture_error("没有可冻结的显示设备");
    const bool trace = switches.startup_trace;
    DeviceFreeze freeze;
    freeze.trace = trace;
    auto& stats = freeze.stats;
    // The slot is per thread, so ready workers are found only when the freeze runs on the thread
    // that did the warm-up.
    auto precreated = take_precreated_device_workers();
    stats.available_precreated_count = precreated.size();
    stats.prewarm_startup_ms = precreated.prewarm_startup_ms;
    auto start = core::qpc_now();

    CaptureErrorSlot slot;
    std::vector<Worker> dispatched;
    std::size_t next_precreated = 0;
    for (std::size_t i = 1; i < devices.size(); ++i) {
        // Ready workers go first, and the job names its own device, so a worker need not get the
        // monitor it was prepared for. With four devices and two ready workers, devices 1 and 2
        // use those and device 3 gets a fresh thread.
        if (next_precreated < precreated.workers.size()) {
            auto& worker = precreated.workers[next_precreated++];
            ++stats.precreated_worker_count;
            const bool sent = worker.job && worker.job->send(DeviceJob{devices[i], deferred, switches, trace_stamp(switches)});
            // Must be read before the reset below, after which every worker would look consumed. A
            // consumed worker also counts as not sent, so it is tested first to report the right
            // reason.
            const bool consumed = !worker.job;
            worker.job.reset();
            // Kept before the error checks, so a worker that refused its job is still joined with
            // the rest.
            dispatched.push_back(std::move(worker));
            if (consumed) {
                slot.record(plain_capture_error("显示设备线程任务已被消费"));
                break;
            }
            if (!sent) {
                slot.record(plain_capture_error("预建显示设备线程已退出，不能派发本次冻结任务"));
                break;
            }
        } else {
            auto fresh = start_fresh_worker(DeviceJob{devices[i], deferred, switches, trace_stamp(switches)});
            if (!fresh) {
                slot.record(fresh.error());
                break;
            }
            ++stats.fresh_worker_count;
            dispatched.push_back(std::move(*fresh));
        }
    }
    // Covers both a layout with fewer devices than ready workers and a loop that broke off early.
    for (std::size_t i = next_precreated; i < precreated.workers.size(); ++i) {
        (void)shutdown_device_worker(precreated.workers[i]);
        ++stats.unused_precreated_count;
    }
    stats.dispatch_wall_ms = ms_since(start);

    // The calling thread copies the first device while the workers copy theirs. After a failed
    // dispatch the copy is skipped, as the freeze is lost anyway.
    if (!slot.error()) {
        start = core::qpc_now();
        auto first = capture_device(devices[0], deferred, switches);
        if (first) {
            freeze.captures.push_back(std::move(*first));
        } else {
            slot.record(first.error());
        }
        stats.main_capture_wall_ms = ms_since(start);
    }
    start = core::qpc_now();
    // Every answer is collected even after an error, so all failures reach the slot. The wait has
    // no time limit.
    for (auto& worker : dispatched) {
        auto answer = worker.answer->receive(std::nullopt);
        if (!answer) {
            slot.record(plain_capture_error("显示设备捕获线程未交付结果或意外终止"));
        } else if (!*answer) {
            slot.record(plain_capture_error("显示设备线程没有执行本次捕获任务"));
        } else if (!**answer) {
            slot.record((**answer).error());
        } else {
            // Workers are visited in dispatch order, not in order of completion, so capture i
            // belongs to device i whenever no error was recorded.
            freeze.captures.push_back(std::move(***answer));
        }
    }
    stats.result_wait_wall_ms = ms_since(start);
    // With an error recorded, the join hands back the error that decides.
    if (slot.error()) return join_device_threads(dispatched, stats, trace, slot.error()).error();

    // A monitor moved or renamed while the copies ran would put pixels in the wrong place.
    start = core::qpc_now();
    auto again = enumerate_display_devices();
    std::optional<core::Error> changed;
    if (!again) {
        changed = again.error();
    } else if (*again != devices) {
        // The comparison covers names, rectangles and order, so merely swapping two monitors also
        // discards the freeze.
        changed = plain_capture_error("冻结期间原显示设备名称或物理范围改变");
    }
    stats.post_validate_wall_ms = ms_since(start);
    if (changed) return join_device_threads(dispatched, stats, trace, std::move(changed)).error();
    // Handed over unjoined, so the caller can get on with the captures while the threads wind
    // down.
    freeze.threads.workers = std::move(dispatched);
    return freeze;
}

// The list is cleared even when a join failed, so the freeze no longer holds any thread
// afterwards.
Result<void> join_device_threads(DeviceFreeze& freeze) {
    auto joined = join_device_threads(freeze.threads.workers, freeze.stats, freeze.trace, std::nullopt);
    freeze.threads.workers.clear();
    return joined;
}

// The immediate variant: it asks for CPU screens and joins before returning, so the caller
// receives finished pixels and no running threads.
Result<DeviceFreeze> capture_devices_now(const std::vector<DisplayDevice>& devices,
                                         const CaptureSwitches& switches) {
    BRIVANTA_TRY(auto freeze, dispatch_device_freeze(devices, false, switches));
    BRIVANTA_TRY_VOID(join_device_threads(freeze));
    for (const auto& capture : freeze.captures) {
        if (!capture.screen) return plain_capture_error("CPU 任务返回了延后读回 DDB");
    }
    return freeze;
}

void emit_device_screen_trace(const DeviceScreenTrace& trace, std::size_t index) {
    const auto& r = trace.device.rect;
    // Widened first, since adding a signed 32-bit origin to an unsigned width would wrap: x −1920
    // and width 1000 must give −920, not 4294966376.
    const std::int64_t right = std::int64_t{r.x} + r.width;
    const std::int64_t bottom = std::int64_t{r.y} + r.height;
    const auto& t = trace.timing;
    nlohmann::ordered_json record;
    record["phase"] = "startup_gdi_device_screen";
    record["pid"] = static_cast<std::int64_t>(::getpid());
    record["screen"] = index;
    record["capture_strategy"] = "device-per-monitor-bitblt";
    record["device_name"] = trace.device.name;
    record["physical_rect"] = nlohmann::ordered_json::array({r.x, r.y, r.width, r.height});
    record["dc_origin"] = xy(0, 0);
    record["source_origin"] = xy(r.x, r.y);
    record["window_origin"] = xy(0, 0);
    record["viewport_origin"] = xy(0, 0);
    // Holds the right and bottom edges, while the physical rectangle above holds width and height.
    // For x 1920 and width 1280 the third value is 3200 here and 1280 there.
    record["dc_clip"] = nlohmann::ordered_json::array({r.x, r.y, right, bottom});
    record["device_caps"] = nlohmann::ordered_json::array({r.width, r.height, 1, 32});
    record["mapping"] = "MM_TEXT; logical=physical-DCorigin-viewport+window";
    record["device_dc_and_mapping_ms"] = trace.device_dc_and_mapping_ms;
    // Two separately measured allocations are reported as one sum.
    record["pixel_and_dib_allocate_ms"] = t.pixel_allocate_ms + t.dib_allocate_ms;
    record["bitblt_ms"] = t.bitblt_ms;
    record["gdi_flush_ms"] = t.gdi_flush_ms;
    record["pixel_copy_alpha_ms"] = t.pixel_copy_alpha_ms;
    record["resource_drop_ms"] = t.resource_drop_ms;
    record["deselected_and_all_device_resources_deleted"] = true;
    record["timing_scope"] = "wall intervals after all device freezes; not GPU execution times";
    emit_startup_trace_line(record);
}

// Meant to be written after the join, which is what fills the join time, its two stamps and the
// joined flag.
void emit_device_workers_trace(const DeviceDispatchStats& stats) {
    nlohmann::ordered_json record;
    record["phase"] = "startup_gdi_device_workers";
    record["pid"] = static_cast<std::int64_t>(::getpid());
    record["available_precreated_count"] = stats.available_precreated_count;
    record["precreated_worker_count"] = stats.precreated_worker_count;
    record["fresh_worker_count"] = stats.fresh_worker_count;
    record["unused_precreated_count"] = stats.unused_precreated_count;
    record["precreated_worker_used"] = stats.precreated_worker_count != 0;
    record["prewarm_startup_ms"] = stats.prewarm_startup_ms;
    record["dispatch_wall_ms"] = stats.dispatch_wall_ms;
    record["main_capture_wall_ms"] = stats.main_capture_wall_ms;
    record["result_wait_wall_ms"] = stats.result_wait_wall_ms;
    record["join_wall_ms"] = stats.join_wall_ms;
    record["join_deferred_until_pending_finish"] = stats.join_deferred_until_pending_finish;
    // Written as null while the stamp is unset, which tells a join that was not timed from one
    // that took no time.
    record["join_begin_qpc"] = number_or_null(stats.join_begin_qpc);
    record["join_end_qpc"] = number_or_null(stats.join_end_qpc);
    record["post_validate_wall_ms"] = stats.post_validate_wall_ms;
    record["all_device_threads_joined"] = stats.all_device_threads_joined;
    record["request_device_names_and_rects_revalidated"] = true;
    record["idle_device_dc_created"] = false;
    record["idle_device_pixels_retained"] = false;
    record["timing_scope"] =
        "request dispatch/main-capture/result-wait/post-validation; actual thread join is a separate later stage for "
        "deferred startup, before CPU readback; worker captures overlap dispatch and main capture; prewarm_startup_ms "
        "is idle-only; do not sum with per-screen timings";
    emit_startup_trace_line(record);
}

}  // namespace brivanta::grab
