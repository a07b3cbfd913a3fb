/*
 * Reads the pointer's image and position on a helper thread, then blends it into captured pixels.
 * A request starts a new thread or goes to a worker that spawn_cursor_worker parked earlier; both
 * routes fill one State through copy_into and end in join_cursor_request, which waits, writes the
 * trace record and hands over the snapshot. The copying thread holds a bare pointer to the State,
 * so a request joins that thread before freeing it. Drawing is a separate step:
 * render_cursor_patch clips and blends the pointer against one area, and paste_cursor_patch copies
 * the finished pixels into another image in the same coordinate space.
 */
#include "grab/cursor.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <system_error>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/channel.hpp"
#include "core/named_thread.hpp"
#include "core/time.hpp"
#include "grab/startup_trace.hpp"
#include "grab/thread_cpu_observation.hpp"

namespace brivanta::grab {

using core::Error;

namespace {

// Bounds a patch's buffer as well: at most 1024 * 1024 * 4 bytes, or 4 MiB.
constexpr std::uint32_t kMaxCursorSide = 1024;

// Clock readings and outcomes of one request. A zero reading means the step did not take place, as
// with receive_qpc when no parked worker was used, and qpc_or_null writes it as null.
struct Timing {
    std::int64_t request_qpc = 0, dispatch_qpc = 0, receive_qpc = 0, query_begin_qpc = 0, query_end_qpc = 0,
                 worker_before_return_qpc = 0, join_complete_qpc = 0;
    std::optional<std::int64_t> worker_thread_id;
    bool query_succeeded = false, cursor_showing = false, join_succeeded = false;
    std::optional<ThreadCpuEnvelope> copy_cpu_envelope;  // with the start-up trace on
};

nlohmann::ordered_json qpc_or_null(std::int64_t value) {
    return value == 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(value);
}

}  // namespace

// Shared by the requesting thread and the copying thread. The trace flag and the request-side
// times are set before the copy can start, so they need no lock; the copy publishes its outcome
// under the mutex. `finished` separates a copy that ran and found no pointer from one that never
// ran, since `result` is empty in both cases.
struct CursorRequest::State {
    std::mutex mutex;
    std::optional<CursorSnapshot> result;
    bool finished = false;
    core::NamedThread worker;
    std::string path;
    Timing timing;
    bool trace = false;  // the start-up trace was on when the request was made
};

// A failed read and a hidden pointer both give none, so a caller cannot tell them apart.
std::optional<CursorSnapshot> take_cursor_snapshot() {
    auto image = platform::cursor_image();
    // XFixes has no "hidden" flag; an empty image is the hidden pointer.
    if (!image || image->width == 0 || image->height == 0) return std::nullopt;
    // The position is copied out first because the braces below move the image before they reach x
    // and y.
    const auto x = image->position.x;
    const auto y = image->position.y;
    return CursorSnapshot{std::move(*image), x, y};
}

CursorRequest::CursorRequest(std::unique_ptr<State> state) : state_(std::move(state)) {}
CursorRequest::CursorRequest(CursorRequest&&) noexcept = default;
CursorRequest& CursorRequest::operator=(CursorRequest&&) noexcept = default;
// Joining here keeps the State alive until the thread has stopped writing to it. A moved-from
// request has no State, and a request that was already joined or served synchronously has no
// joinable thread.
CursorRequest::~CursorRequest() {
    if (state_ && state_->worker.joinable()) state_->worker.join();
}

// Reads through state_ unchecked, so it must not be called on a moved-from request.
const std::string& CursorRequest::path() const { return state_->path; }

namespace {

// Takes the snapshot into the request's state; runs on whichever thread serves the request.
void copy_into(CursorRequest::State& state) {
    // The pointer's position and image come in one reply, so the query is also the copy.
    std::optional<ThreadCpuObservation> observation;
    // Sampling starts before the first clock reading and ends after the second, so the CPU figures
    // enclose the whole query and include a little of the sampling itself.
    if (state.trace) observation = begin_thread_cpu_observation();
    const auto begin = core::qpc_now();
    auto snapshot = take_cursor_snapshot();
    const auto end = core::qpc_now();
    std::optional<ThreadCpuEnvelope> envelope;
    if (observation) envelope = end_thread_cpu_observation(std::move(*observation), begin, end);
    // The slow display query is already over; the lock covers only the publishing of its outcome.
    std::lock_guard lock(state.mutex);
    state.timing.query_begin_qpc = begin;
    state.timing.query_end_qpc = end;
    state.timing.copy_cpu_envelope = std::move(envelope);
    state.timing.worker_thread_id = trace_thread_id();
    // Both flags come from the same test, because an unreadable pointer and a hidden one look
    // alike here.
    state.timing.query_succeeded = snapshot.has_value();
    state.timing.cursor_showing = snapshot.has_value();
    state.result = std::move(snapshot);
    state.finished = true;
    // Stamped while the lock is still held, so a reader that sees `finished` also sees this time.
    state.timing.worker_before_return_qpc = core::qpc_now();
}

}  // namespace

// Starts the copy at once and returns without waiting for it, unless no thread can be created;
// then the snapshot is complete on return. Callers collect it through join_cursor_request either
// way.
CursorRequest request_cursor_snapshot(const CaptureSwitches& switches) {
    auto state = std::make_unique<CursorRequest::State>();
    state->trace = switches.startup_trace;
    state->timing.request_qpc = core::qpc_now();
    // The State lives on the heap, so this pointer stays good when the unique_ptr moves into the
    // returned request.
    auto* shared = state.get();
    state->timing.dispatch_qpc = core::qpc_now();
    try {
        state->path = "cold-thread";
        state->worker = core::NamedThread("brivanta-cursor-copy", [shared](core::CancelToken) -> core::Result<void> {
            copy_into(*shared);
            return core::ok();
        });
    } catch (const std::system_error&) {
        // No thread: the copy still happens, on the caller's thread.
        state->path = "cold-synchronous";
        copy_into(*shared);
    }
    return CursorRequest(std::move(state));
}

// The parked worker: its thread, the channel its one request arrives on, and the slot's lock.
struct CursorWorkerSlot::Worker {
    core::NamedThread thread;
    // Optional so that a reset can close the channel, which is what wakes a parked worker that
    // gets no request.
    std::optional<core::Channel<CursorRequest::State*>::Sender> requests;
};

CursorWorkerSlot::CursorWorkerSlot() = default;
CursorWorkerSlot::CursorWorkerSlot(CursorWorkerSlot&&) noexcept = default;
CursorWorkerSlot& CursorWorkerSlot::operator=(CursorWorkerSlot&&) noexcept = default;
CursorWorkerSlot::~CursorWorkerSlot() { release_cursor_worker_slot(*this); }

// Blocks until the new thread reports that it could read the pointer, so a returned slot holds a
// worker that is already warmed up. One channel carries that report back, the other later carries
// the single request in.
Result<CursorWorkerSlot> spawn_cursor_worker() {
    auto [ready_sender, ready_receiver] = core::Channel<Result<void>>::make();
    auto [request_sender, request_receiver] = core::Channel<CursorRequest::State*>::make();
    auto worker = std::make_unique<CursorWorkerSlot::Worker>();
    worker->requests.emplace(std::move(request_sender));
    // The thread's function shares ownership of its two channel ends, so they outlive this call
    // for as long as the worker needs them.
    auto ends = std::make_shared<std::pair<core::Channel<Result<void>>::Sender,
                                           core::Channel<CursorRequest::State*>::Receiver>>(
        std::move(ready_sender), std::move(request_receiver));
    try {
        worker->thread = core::NamedThread("brivanta-cursor-copy", [ends](core::CancelToken) -> core::Result<void> {
            auto& [ready, requests] = *ends;
            // One read of the pointer opens this thread's display connection and the cursor
            // extension before the hotkey comes.
            if (auto warm = platform::cursor_image(); !warm) {
                (void)ready.send(warm.error());
                return core::ok();
            }
            // With nobody left to hear the answer, the thread ends instead of parking.
            if (!ready.send(core::ok())) return core::ok();
            // The worker parks here. It gets either one State to fill or, once the sender is
            // dropped, nothing; it ends after both.
            auto request = requests.receive(std::nullopt);
            if (request) copy_into(**request);
            return core::ok();
        });
    } catch (const std::system_error&) {
        return Error{core::ErrorKind::unavailable,
                     {"光标待命线程初始化失败：无法创建线程", "The standby cursor thread could not be started"}};
    }
    auto answered = ready_receiver.receive(std::nullopt);
    // Two failures meet here: the channel gave no answer, or the worker answered with the error of
    // its first pointer read. The cause is taken from whichever level holds it.
    if (!answered || !*answered) {
        const auto& cause = answered ? answered->error() : answered.error();
        // The sender goes before the join, so a worker waiting for a request could not block it.
        worker->requests.reset();
        worker->thread.join();
        return Error{core::ErrorKind::unavailable,
                     {"光标待命线程初始化失败：" + cause.message().zh,
                      "The standby cursor thread could not prepare: " + cause.message().en}};
    }
    CursorWorkerSlot slot;
    slot.worker_ = std::move(worker);
    return slot;
}

std::optional<CursorRequest> request_cursor_from_worker(CursorWorkerSlot& slot, const CaptureSwitches& switches) {
    // Moving the worker out empties the slot first, so a second call returns none whichever way
    // this one ends.
    auto worker = std::move(slot.worker_);
    if (!worker) return std::nullopt;
    auto state = std::make_unique<CursorRequest::State>();
    state->trace = switches.startup_trace;
    // These times, the path and the trace flag are all written before the send, because afterwards
    // the worker may be using the State. receive_qpc is therefore taken on the requesting side,
    // and the gap to query_begin_qpc includes the worker's wake-up.
    state->timing.request_qpc = core::qpc_now();
    state->timing.dispatch_qpc = core::qpc_now();
    state->path = "precreated";
    state->timing.receive_qpc = core::qpc_now();
    // The request's drop joins the thread before the state goes, so the worker's pointer stays valid.
    if (!worker->requests->send(state.get())) {
        // The worker is gone, so its thread is reaped and a fresh request is made. The State built
        // above is dropped, and the new one carries its own times and path.
        worker->requests.reset();
        worker->thread.join();
        return request_cursor_snapshot(switches);
    }
    worker->requests.reset();
    // The request now owns the thread, so its destructor or join_cursor_request waits for the
    // copy.
    state->worker = std::move(worker->thread);
    return CursorRequest(std::move(state));
}

void release_cursor_worker_slot(CursorWorkerSlot& slot) {
    // Taking the worker out first makes a repeated release harmless, including the one the slot's
    // destructor makes.
    auto worker = std::move(slot.worker_);
    if (!worker) return;
    worker->requests.reset();  // a parked worker wakes to a closed channel and ends
    worker->thread.join();
}

// Takes the request by value and so uses it up; it must not be moved-from, since state_ is read
// unchecked. The result is none both when the copy never ran and when it found no visible pointer.
std::optional<CursorSnapshot> join_cursor_request(CursorRequest request) {
    auto& state = *request.state_;
    if (state.worker.joinable()) state.worker.join();
    std::lock_guard lock(state.mutex);
    state.timing.join_complete_qpc = core::qpc_now();
    // Follows `finished` and not the join itself, so a copy made on the caller's thread also
    // counts as succeeded.
    state.timing.join_succeeded = state.finished;
    if (state.trace) {
        nlohmann::ordered_json timing;
        timing["request_qpc"] = qpc_or_null(state.timing.request_qpc);
        timing["dispatch_qpc"] = qpc_or_null(state.timing.dispatch_qpc);
        timing["receive_qpc"] = qpc_or_null(state.timing.receive_qpc);
        timing["query_begin_qpc"] = qpc_or_null(state.timing.query_begin_qpc);
        timing["query_end_qpc"] = qpc_or_null(state.timing.query_end_qpc);
        // The pointer's position and image come in one reply: the copy is the query.
        timing["copy_begin_qpc"] = qpc_or_null(state.timing.query_begin_qpc);
        timing["copy_done_qpc"] = qpc_or_null(state.timing.query_end_qpc);
        timing["copy_cpu_envelope"] = state.timing.copy_cpu_envelope
                                          ? thread_cpu_envelope_json(*state.timing.copy_cpu_envelope)
                                          : nlohmann::ordered_json(nullptr);
        // No thread has a DPI context to restore on X11.
        timing["dpi_restore_begin_qpc"] = nullptr;
        timing["dpi_restore_end_qpc"] = nullptr;
        timing["worker_before_return_qpc"] = qpc_or_null(state.timing.worker_before_return_qpc);
        timing["join_complete_qpc"] = qpc_or_null(state.timing.join_complete_qpc);
        timing["worker_thread_id"] = number_or_null(state.timing.worker_thread_id);
        timing["path"] = state.path;
        timing["query_succeeded"] = state.timing.query_succeeded;
        timing["cursor_showing"] = state.timing.cursor_showing;
        timing["copy_succeeded"] = state.timing.query_succeeded;
        timing["dpi_restore_first_attempt_succeeded"] = false;
        timing["join_succeeded"] = state.timing.join_succeeded;
        nlohmann::ordered_json record;
        record["phase"] = "startup_cursor_request_timing";
        record["pid"] = static_cast<std::int64_t>(::getpid());
        record["qpc_frequency"] = core::kQpcFrequency;
        record["timing"] = std::move(timing);
        record["emitted_after_native_ready"] = true;
        record["thread_return_is_pre_return_marker"] = true;
        record["join_confirms_natural_thread_exit"] = state.timing.join_succeeded;
        record["cpu_observation_scope"] =
            "Trace=1 only; before/after samples surround original Copy QPC interval; cumulative thread CPU in 100ns "
            "and raw cycles; wider envelope includes observation overhead; failures are null with error codes, not zero";
        emit_startup_trace_line(record);
    }
    if (!state.finished) return std::nullopt;
    // Moved out while the lock is held; the request is destroyed afterwards, and its thread has
    // already been joined.
    return std::move(state.result);
}

// Works in area-relative pixels: places the image, clips it to the area and blends only what is
// left. `area_pixels` must hold area.width * area.height * 4 bytes, which is not checked here.
Result<std::optional<CursorPatch>> render_cursor_patch(const CursorSnapshot& snapshot,
                                                       std::span<const std::uint8_t> area_pixels, const core::DesktopRect& area) {
    const auto& cursor = snapshot.image;
    if (cursor.width < 1 || cursor.width > kMaxCursorSide || cursor.height < 1 || cursor.height > kMaxCursorSide) {
        return Error::untranslated(core::ErrorKind::bad_input, "鼠标指针尺寸不支持");
    }
    // The snapshot's position is that of the hot spot, so subtracting the hot spot gives the
    // image's corner, which may be negative. With x 5, hot_x 8 and area.x 0, left is -3; a
    // 32-pixel image is then clipped to columns 0 to 28, and the first pointer column read is 3.
    const std::int64_t left = std::int64_t{snapshot.x} - cursor.hot_x - area.x;
    const std::int64_t top = std::int64_t{snapshot.y} - cursor.hot_y - area.y;
    const std::int64_t clip_left = std::max<std::int64_t>(left, 0);
    const std::int64_t clip_top = std::max<std::int64_t>(top, 0);
    const std::int64_t clip_right = std::min<std::int64_t>(left + cursor.width, area.width);
    const std::int64_t clip_bottom = std::min<std::int64_t>(top + cursor.height, area.height);
    // No overlap is a normal outcome, reported as an empty optional and not as an error.
    if (clip_left >= clip_right || clip_top >= clip_bottom) return std::optional<CursorPatch>{};
    CursorPatch patch;
    patch.rect = {static_cast<std::int32_t>(clip_left), static_cast<std::int32_t>(clip_top),
                  static_cast<std::uint32_t>(clip_right - clip_left), static_cast<std::uint32_t>(clip_bottom - clip_top)};
    patch.pixels.resize(std::size_t{patch.rect.width} * patch.rect.height * 4);
    for (std::int64_t y = clip_top; y < clip_bottom; ++y) {
        for (std::int64_t x = clip_left; x < clip_right; ++x) {
            // One screen pixel is indexed three ways: from the area's corner, from the pointer
            // image's corner and from the patch's corner.
            const std::uint8_t* under = &area_pixels[static_cast<std::size_t>((y * area.width + x) * 4)];
            const std::uint8_t* pointer =
                &cursor.pixels[static_cast<std::size_t>(((y - top) * cursor.width + (x - left)) * 4)];
            std::uint8_t* out = &patch.pixels[static_cast<std::size_t>(((y - clip_top) * patch.rect.width + (x - clip_left)) * 4)];
            const unsigned alpha = pointer[3];
            for (int c = 0; c < 3; ++c) {
                // Straight-alpha blend, where adding 127 rounds to the nearest value. Pointer 200
                // at alpha 100 over 50 gives (20000 + 7750 + 127) / 255 = 109; without the 127 it
                // would be 108.
                out[c] = static_cast<std::uint8_t>((pointer[c] * alpha + under[c] * (255 - alpha) + 127) / 255);
            }
            out[3] = 255;
        }
    }
    return std::optional<CursorPatch>{std::move(patch)};
}

// Replaces pixels without blending, since the patch already contains the background it was
// rendered over. The destination buffer must hold the full `destination` rectangle in tightly
// packed rows.
void paste_cursor_patch(const CursorPatch& patch, const core::DesktopRect& patch_origin, std::span<std::uint8_t> destination_pixels,
                        const core::DesktopRect& destination) {
    // Brings the patch into the destination's coordinate space. With origin x -1920, rect.x 1900
    // and width 32 it spans -20 to 12; a destination starting at 0 then receives patch columns 20
    // to 31, which is 48 bytes a row.
    const std::int64_t px = std::int64_t{patch_origin.x} + patch.rect.x;
    const std::int64_t py = std::int64_t{patch_origin.y} + patch.rect.y;
    const std::int64_t left = std::max<std::int64_t>(px, destination.x);
    const std::int64_t top = std::max<std::int64_t>(py, destination.y);
    const std::int64_t right = std::min(px + patch.rect.width, std::int64_t{destination.x} + destination.width);
    const std::int64_t bottom = std::min(py + patch.rect.height, std::int64_t{destination.y} + destination.height);
    if (left >= right || top >= bottom) return;
    for (std::int64_t y = top; y < bottom; ++y) {
        const std::uint8_t* from = &patch.pixels[static_cast<std::size_t>(((y - py) * patch.rect.width + (left - px)) * 4)];
        std::uint8_t* to = &destination_pixels[static_cast<std::size_t>(
            ((y - destination.y) * destination.width + (left - destination.x)) * 4)];
        std::memcpy(to, from, static_cast<std::size_t>(right - left) * 4);
    }
}

}  // namespace brivanta::grab
