/*
 * Runs one first surface from start to finish on its own thread. `run_first_surface_thread` takes
 * a prewarmed window or creates one and gives it to a `SurfaceRun`, which prepares state, shows
 * the painted window, reports ready and then loops over input and commands. Input passes through
 * the recorder into a queue, then into the early selection state, whose outcome decides repaints,
 * pointer grabs and nudges. Results leave through `FirstSurfaceShared`, window properties and the
 * Ready channel. Errors travel up as `Result` values and become the recorded failure at the end of
 * the thread body, just before `closed` is set.
 */
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "capture/first_surface_record.hpp"
#include "capture/preview_receipts.hpp"
#include "capture/first_surface_selection.hpp"
#include "capture/first_surface_shared.hpp"
#include "core/time.hpp"
#include "grab/startup_bitmap.hpp"
#include "grab/startup_trace.hpp"
#include "mailbox/resident_window.hpp"
#include "platform/pointer_state.hpp"
#include "platform/surface_window.hpp"
#include "platform/window_lookup.hpp"
#include "platform/window_system.hpp"

// The first surface's window thread: brings the window onto the screen over the whole physical
// desktop with the frozen frame already in it, takes the keyboard focus, reports ready, then runs
// the early selection on its input until the capture window takes over or the user cancels.
namespace brivanta::capture {

namespace {

using platform::SurfaceWindow;
using Stage = FirstSurfaceStage;

constexpr std::string_view kReadyProperty = "Brivanta.StartupSurface.Ready";
constexpr std::string_view kRequestQpcProperty = "Brivanta.StartupSurface.RequestQpc";
constexpr std::string_view kReadyQpcProperty = "Brivanta.StartupSurface.ReadyQpc";
constexpr std::string_view kCropLtProperty = "Brivanta.StartupSurface.CropLT";
constexpr std::string_view kCropRbProperty = "Brivanta.StartupSurface.CropRB";
constexpr std::string_view kDraggingProperty = "Brivanta.StartupSurface.Dragging";
// Caps the events of one `loop_pass` and also the passes of `handover_tail`, so a steady stream of
// input cannot hold either of them forever.
constexpr int kBatchLimit = 256;

// Packs the stage and kind into the error, so that `run_first_surface_thread` can get them back
// with `as_native_surface_failure` instead of using its fallback stage.
core::Error surface_failure(std::string message, Stage stage, NativeFailureKind kind) {
    return NativeSurfaceFailure{std::move(message), stage, kind}.to_error();
}

// The window thread's own state for one capture.
class SurfaceRun {
public:
    // Keeps references into `start` and its shared block, so `start` must outlive this object and
    // `start.shared` must not be null.
    SurfaceRun(FirstSurfaceStart& start, std::unique_ptr<SurfaceWindow> window, bool prewarmed)
        : start_(start), shared_(*start.shared), window_(std::move(window)), prewarmed_(prewarmed),
          recorder_(start.desktop, start.wheel.read.settings) {}

    // Covers the early error returns of `run`, which leave the window in place: the handle is
    // cleared here, before the member destructors destroy the window. After a normal end `window_`
    // is already null.
    ~SurfaceRun() {
        if (window_) window_->release_pointer();
        shared_.window.store(0);
    }

    Result<void> run(std::int64_t entry_qpc);

private:
    // The stage is also what the thread body attaches to an error that carries no stage of its
    // own, so it must be set before the step it describes.
    void set_stage(Stage stage) { shared_.stage.store(static_cast<std::uint32_t>(stage)); }
    // Stage durations are measured only with the fine timing on (BRIVANTA_STARTUP_TRACE=1).
    std::optional<std::int64_t> stage_start() const {
        return start_.switches.timing ? std::optional(core::qpc_now()) : std::nullopt;
    }
    // An empty start, which `stage_start` gives when fine timing is off, makes this do nothing;
    // callers therefore need no check of their own.
    void record_stage(std::string_view name, std::optional<std::int64_t> began) {
        if (began) stages_.emplace_back(name, core::qpc_elapsed_ms(*began, core::qpc_now()));
    }
    bool close_requested() const { return shared_.close_requested.load(); }
    Result<void> set_property(std::string_view name, std::uint64_t value) {
        return platform::window_system().set_window_property(window_->id(), name, value);
    }
    Result<void> prepare();
    Result<void> paint_frame();
    // The event as a recorded message, with the preview receipts its gesture carries.
    std::optional<NativeInputEvent> record(const platform::SurfaceEvent& event) {
        // The receipts describe the frames painted so far, so they are attached at the moment the
        // event is recorded and not when it is later handled. An event the recorder gives nothing
        // for is dropped by the callers.
        auto recorded = recorder_.record(event, core::qpc_now());
        if (recorded) attach_preview_receipts(*recorded, receipts_);
        return recorded;
    }
    Result<void> show();
    Result<void> verify_focus(Stage stage);
    Result<void> report_ready(std::int64_t entry_qpc);
    Result<void> publish();
    Result<bool> loop_pass();
    Result<bool> handle(NativeInputEvent event);
    void nudge_pointer(core::Point<std::int32_t> step, bool pressed);
    void answer_commands();
    Result<void> handover_tail();
    void write_trace_records(std::uint64_t token, const FirstSurfaceReadyInfo& info);

    FirstSurfaceStart& start_;
    FirstSurfaceShared& shared_;
    std::unique_ptr<SurfaceWindow> window_;
    // Goes into the trace records alone; a warm window and a new one take the same path through
    // this class.
    bool prewarmed_;
    NativeInputRecorder recorder_;
    PreviewReceiptSlots receipts_;
    // Empty until `prepare` fills it; painting, publishing and event handling dereference it
    // without a check, so `prepare` must succeed first.
    std::optional<EarlySelectionState> state_;
    // Points at the startup bitmap held by `start_`, or else at the drawable of `planes_`; it owns
    // neither.
    FrameSource source_;
    std::unique_ptr<platform::SurfaceCanvas> planes_;
    // Counts presented frames: 1 when ready is reported, then one more after each repaint, so the
    // first repaint publishes 2.
    std::uint64_t present_serial_ = 0;
    // The identity `nudge_pointer` compares with the window's property before it moves the real
    // pointer.
    std::uint64_t token_ = 0;
    bool done_ = false;
    // The stage list of the start-up trace: (name, milliseconds) in the order the stages ran.
    std::vector<std::pair<std::string_view, double>> stages_;
};

// Sets up what painting and input need, without showing anything yet. The window is placed and
// stamped before its handle is shared, so whoever reads a nonzero handle finds a window that
// already has its token.
Result<void> SurfaceRun::prepare() {
    const auto& d = start_.desktop;
    const platform::PhysicalRect bounds{d.x, d.y, static_cast<std::int32_t>(d.width), static_cast<std::int32_t>(d.height)};
    // A window that already covers the desktop is left alone, which saves the placing request.
    if (!(window_->bounds() == bounds)) BRIVANTA_TRY_VOID(window_->place(bounds));
    BRIVANTA_TRY(token_, platform::window_system().get_window_property(window_->id(), kFirstSurfaceTokenProperty));
    // A stamp already on the window is kept; 0 means none was set, and the current clock value
    // becomes the token.
    if (token_ == 0) {
        token_ = static_cast<std::uint64_t>(core::qpc_now());
        BRIVANTA_TRY_VOID(set_property(kFirstSurfaceTokenProperty, token_));
    }
    shared_.window.store(window_->id());

    EarlySelectionInputs inputs;
    inputs.width = d.width;
    inputs.height = d.height;
    inputs.screens = start_.screens;
    inputs.windows = start_.windows;
    inputs.initial_selection = start_.initial_selection;
    inputs.screen_index = start_.current_screen;
    // The selection works in coordinates relative to the desktop's origin, which may be negative
    // with several monitors, so the pointer is converted first. If the query fails, the inputs
    // keep their default pointer.
    if (auto pointer = platform::query_pointer()) {
        inputs.pointer = core::Point<std::int32_t>{saturating_offset(pointer->x, d.x), saturating_offset(pointer->y, d.y)};
    }
    state_.emplace(std::move(inputs));

    source_.bitmap = start_.startup_bitmap.get();
    // Without a ready-made bitmap the screen images are uploaded once here and later frames draw
    // from that copy. An upload error ends the run before the window is shown.
    if (!source_.bitmap) {
        BRIVANTA_TRY(planes_, upload_planes(d, start_.screens, start_.plane_images));
        source_.planes = planes_->drawable();
    }
    return core::ok();
}

// Draws into the canvas alone. A window that is already mapped shows the new frame after
// `present`, which `handle` calls; the first frame appears through mapping in `show`.
Result<void> SurfaceRun::paint_frame() {
    const auto overlay = state_->overlay();
    BRIVANTA_TRY_VOID(paint_first_surface_frame(window_->canvas(), start_.desktop, start_.screens, source_, overlay));
    // What this frame shows: the selection, else the hovered window, which is also the window preview.
    const auto window_preview = overlay.is_selection ? std::nullopt : overlay.rect;
    return receipts_.record(overlay.rect, window_preview, start_.desktop.width, start_.desktop.height);
}

Result<void> SurfaceRun::show() {
    // The first frame goes into the canvas, which is the window's background, while the window is
    // still unmapped: the moment it appears it shows the frozen desktop and nothing else.
    auto began = stage_start();
    BRIVANTA_TRY_VOID(paint_frame());
    // Waits until the server has processed the painting, so mapping cannot overtake it; the wait
    // also counts towards the measured paint time.
    BRIVANTA_TRY_VOID(window_->round_trip());
    record_stage("native_paint", began);
    // Stops with success while the window is still unmapped. `run` tests the flag again after this
    // returns, so no ready is reported.
    if (close_requested()) return core::ok();
    set_stage(Stage::Enabling);
    // Input is unblocked before mapping because the user's events can arrive as soon as the window
    // is visible.
    recorder_.set_input_blocked(false);
    set_stage(Stage::Uncloaking);
    began = stage_start();
    // Mapping paints the window from its background, the canvas: no copy of its own is needed.
    BRIVANTA_TRY_VOID(window_->map_raised());
    BRIVANTA_TRY_VOID(window_->round_trip());
    record_stage("native_uncloak", began);
    began = stage_start();
    BRIVANTA_TRY(auto placed, window_->query_root_rect());
    // Compares what the server reports with the requested bounds. A window moved or resized on its
    // way to the screen would show the frozen picture out of line with the real desktop, so this
    // is a failure and not a warning.
    if (!(placed == window_->bounds())) {
        return surface_failure("快速首屏窗口与本次物理桌面不一致", Stage::Uncloaking, NativeFailureKind::Other);
    }
    record_stage("native_show_final_geometry", began);
    set_stage(Stage::Foreground);
    began = stage_start();
    BRIVANTA_TRY_VOID(verify_focus(Stage::Foreground));
    BRIVANTA_TRY_VOID(window_->set_cursor(platform::SurfaceCursor::Cross));
    record_stage("native_foreground", began);
    set_stage(Stage::DwmReady);
    // The design's compositor flush: every request processed, then the focus read again.
    began = stage_start();
    BRIVANTA_TRY_VOID(window_->round_trip());
    record_stage("native_dwm_flush", began);
    if (!window_->mapped()) return surface_failure("快速首屏仍被 DWM cloak，不得报告 Ready", Stage::DwmReady, NativeFailureKind::Other);
    began = stage_start();
    // Focus can be lost between the first check and the flush. This call also takes the focus
    // again, with the same retries, and its stage selects a different failure text.
    BRIVANTA_TRY_VOID(verify_focus(Stage::DwmReady));
    record_stage("native_final_focus", began);
    return core::ok();
}

// A window manager may keep the focus for itself; three attempts 4 ms apart, then the surface
// reports that it could not get the keyboard.
Result<void> SurfaceRun::verify_focus(Stage stage) {
    // The sleep comes before the second and third attempts, so at most 8 ms are spent sleeping. An
    // error from either focus call returns at once; just the answer "not focused" is retried.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(4));
        BRIVANTA_TRY_VOID(window_->take_focus());
        BRIVANTA_TRY(auto focused, window_->has_focus());
        if (focused) return core::ok();
    }
    NativeSurfaceFailure failure{stage == Stage::DwmReady ? "快速首屏合成后输入焦点已失效" : "快速首屏未能获得键盘焦点", stage,
                                 NativeFailureKind::ActivationFailed};
    // Recorded here because the thread body calls this callback just for errors that are not yet
    // native surface failures.
    if (shared_.record_failure) shared_.record_failure("native_surface", failure.display());
    return failure.to_error();
}

// Makes the current selection visible in two places: the shared copy for this process and the
// window properties for readers of the window. It must run after each handled event, or both lag
// behind what is on screen.
Result<void> SurfaceRun::publish() {
    const auto& early = state_->snapshot();
    {
        // The lock covers the copy alone and is released before the property requests, so a reader
        // does not wait for the window system.
        std::lock_guard lock(shared_.selection_mutex);
        shared_.selection = early;
    }
    const auto crop = crop_properties(early.selection, early.dragging);
    BRIVANTA_TRY_VOID(set_property(kCropLtProperty, crop.crop_lt));
    BRIVANTA_TRY_VOID(set_property(kCropRbProperty, crop.crop_rb));
    return set_property(kDraggingProperty, crop.dragging);
}

Result<void> SurfaceRun::report_ready(std::int64_t entry_qpc) {
    const auto began = stage_start();
    BRIVANTA_TRY_VOID(set_property(kReadyProperty, 1));
    if (start_.switches.request_qpc) BRIVANTA_TRY_VOID(set_property(kRequestQpcProperty, *start_.switches.request_qpc));
    // One stamp serves the property, both durations and the trace, so their numbers agree with
    // each other.
    const std::int64_t ready_qpc = core::qpc_now();
    BRIVANTA_TRY_VOID(set_property(kReadyQpcProperty, static_cast<std::uint64_t>(ready_qpc)));
    record_stage("native_ready_properties", began);
    present_serial_ = 1;
    BRIVANTA_TRY_VOID(set_property(platform::kSurfacePresentSerialProperty, present_serial_));
    // The resident program learns here that the first surface is shown; no resident, no notice.
    if (auto resident = platform::find_window_by_class(mailbox::kResidentWindowClass); resident && *resident) {
        (void)platform::window_system().post_window_message(**resident, mailbox::kFirstSurfaceShown, static_cast<std::uint64_t>(::getpid()), 0);
    }
    // The selection and the ready info are stored before the Ready message is sent, so the
    // receiver finds both filled in.
    BRIVANTA_TRY_VOID(publish());
    FirstSurfaceReadyInfo info;
    info.ready_ms = core::qpc_elapsed_ms(start_.request_started_qpc, ready_qpc);
    info.start_surface_to_ready_ms = core::qpc_elapsed_ms(entry_qpc, ready_qpc);
    // `request_to_ready_present` tells a missing request stamp from a duration of 0. The cast back
    // to signed is lossless, since the switch was filled from a non-negative signed value.
    if (start_.switches.request_qpc) {
        info.request_to_ready_present = 1;
        info.request_to_ready_ms = core::qpc_elapsed_ms(static_cast<std::int64_t>(*start_.switches.request_qpc), ready_qpc);
    }
    {
        std::lock_guard lock(shared_.present_mutex);
        shared_.present_info = info;
    }
    // Written after `ready_qpc` was taken, so the cost of the tracing is not part of the reported
    // times.
    if (start_.switches.trace_records) {
        write_dispatch_trace(shared_.dispatch, window_->id(), prewarmed_, ready_qpc);
        write_trace_records(token_, info);
    }
    // Set before the channel send, so a controller woken by the message already reads the Ready
    // stage.
    set_stage(Stage::Ready);
    (void)start_.ready.send(core::ok());
    return core::ok();
}

void SurfaceRun::write_trace_records(std::uint64_t token, const FirstSurfaceReadyInfo& info) {
    const auto& bitmap = start_.startup_bitmap;
    nlohmann::ordered_json compositor;
    compositor["phase"] = "startup_compositor_prewarm";
    compositor["pid"] = ::getpid();
    compositor["hwnd"] = window_->id();
    compositor["compositor_prewarmed"] = prewarmed_;
    compositor["native_frozen_bitmap"] = bitmap != nullptr;
    // A default-constructed json value is null, so the bitmap fields stay present in the record
    // even when no bitmap exists.
    compositor["native_frozen_bitmap_kind"] = bitmap ? nlohmann::ordered_json(bitmap->kind()) : nlohmann::ordered_json();
    compositor["native_frozen_bitmap_id"] = bitmap ? nlohmann::ordered_json(std::to_string(bitmap->bitmap().id())) : nlohmann::ordered_json();
    compositor["native_frozen_bitmap_planes"] = start_.screens.size();
    // Null without a bitmap; otherwise it tells whether the bitmap matches the desktop and screens
    // as a whole or is drawn monitor by monitor.
    compositor["native_frozen_bitmap_draw_method"] =
        !bitmap ? nlohmann::ordered_json()
                : nlohmann::ordered_json(startup_bitmap_matches(*bitmap, start_.desktop, start_.screens) ? "whole-canvas-bitblt"
                                                                                                         : "monitor-planes-bitblt");
    compositor["paint_method"] = bitmap ? "bitblt" : "stretch-dibits";
    // A constant is correct here because `report_ready` runs after `show`, which paints the canvas
    // before it maps the window.
    compositor["window_has_original_frozen_content_before_uncloak"] = true;
    compositor["own_gpu_device_created"] = false;
    grab::emit_startup_trace_line(compositor);
    for (const auto& [stage, milliseconds] : stages_) {
        // Doubled braces are literal braces to fmt. The stage name is inserted without JSON
        // escaping, so names passed to `record_stage` must contain no quotes or backslashes.
        grab::emit_startup_trace_text(
            fmt::format(R"({{"phase":"startup_stage","stage":"{}","pid":{},"hwnd":{},"duration_ms":{}}})", stage, ::getpid(), window_->id(), milliseconds));
    }
    // Gives an unquoted number with three decimals, for example 12.3456 becomes 12.346; the text
    // null replaces it when there was no request stamp.
    const auto milliseconds = [](double value) { return fmt::format("{:.3f}", value); };
    const std::string request = info.request_to_ready_present ? milliseconds(info.request_to_ready_ms) : "null";
    grab::emit_startup_trace_text(fmt::format(
        R"({{"phase":"startup_surface_ready","pid":{},"hwnd":{},"token":{},"width":{},"height":{},"ready_ms":{},"start_surface_to_ready_ms":{},"request_to_ready_ms":{},"request_to_surface_ready_ms":{},"prewarmed":{},"foreground":true,"ok":true}})",
        ::getpid(), window_->id(), token, start_.desktop.width, start_.desktop.height, info.ready_ms, info.start_surface_to_ready_ms,
        request, request, prewarmed_));
}

// Feeds one event to the selection state and carries out what the outcome asks for. Returns true
// when the selection is finished, which ends the main loop.
Result<bool> SurfaceRun::handle(NativeInputEvent event) {
    // The server has already filled what an Expose names from the window's background, the
    // canvas, which always holds the last painted frame: there is no pending area left to draw.
    if (event.message == message::kPaint) return false;
    BRIVANTA_TRY(auto outcome, state_->handle(std::move(event)));
    if (outcome.nudge) nudge_pointer(*outcome.nudge, outcome.nudge_pressed);
    if (outcome.grab_pointer && !window_->pointer_grabbed()) (void)window_->grab_pointer();
    if (outcome.release_pointer) window_->release_pointer();
    // After a hand-over the capture window does the drawing, so repaints and cursor changes stop
    // here, while the nudge and grab changes above still apply.
    if (!state_->handed_over()) {
        if (outcome.repaint) {
            const auto& d = start_.desktop;
            BRIVANTA_TRY_VOID(paint_frame());
            BRIVANTA_TRY_VOID(window_->present({0, 0, static_cast<std::int32_t>(d.width), static_cast<std::int32_t>(d.height)}));
            // Raised after `present` has succeeded, so the serial does not announce a frame that
            // was not sent.
            BRIVANTA_TRY_VOID(set_property(platform::kSurfacePresentSerialProperty, ++present_serial_));
        }
        BRIVANTA_TRY_VOID(window_->set_cursor(outcome.cursor));
    }
    return outcome.done;
}

// Moves the real pointer by a keyboard nudge when the surface is still itself (its token), has the
// keyboard, still covers its rectangle, the pointer lies on it and the buttons are as the nudge
// expects (the left one alone during a press, none otherwise); the move then arrives as
// ordinary pointer input. A refused or failed step is abandoned with one line on standard error
// and nothing is replayed for it.
void SurfaceRun::nudge_pointer(core::Point<std::int32_t> step, bool pressed) {
    // The length is passed explicitly because a `string_view` need not end in a null character.
    const auto refuse = [](std::string_view prefix, const std::string& why) {
        std::fprintf(stderr, "%.*s%s\n", static_cast<int>(prefix.size()), prefix.data(), why.c_str());
    };
    const auto bounds = window_->bounds();
    // Returns the pointer's position if each condition holds, else the reason of the first one
    // that fails. It is a lambda because the same checks run twice, before the target is computed
    // and directly before the move.
    const auto qualify = [&]() -> Result<core::Point<std::int32_t>> {
        BRIVANTA_TRY(const auto token, platform::window_system().get_window_property(window_->id(), kFirstSurfaceTokenProperty));
        if (token != token_) return core::Error::internal("快速首屏窗口令牌已变化");
        BRIVANTA_TRY(const auto focused, window_->has_focus());
        if (!focused) return core::Error::internal("快速首屏没有键盘焦点");
        BRIVANTA_TRY(const auto placed, window_->query_root_rect());
        if (!(placed == bounds)) return core::Error::internal("快速首屏窗口不再覆盖其区域");
        BRIVANTA_TRY(const auto buttons, platform::query_pointer_buttons());
        // With `pressed` true, left alone passes and left plus right fails; with it false, a
        // single held button is enough to refuse.
        const bool as_expected = pressed ? buttons.primary && !buttons.secondary && !buttons.middle && !buttons.back && !buttons.forward
                                         : !buttons.any();
        if (!as_expected) return core::Error::internal("鼠标按键与快速首屏的拖动不符");
        BRIVANTA_TRY(const auto at, platform::query_pointer());
        // The right and bottom edges are exclusive: with x = 0 and width 1920, a pointer at 1919
        // is inside and one at 1920 is not.
        if (at.x < bounds.x || at.y < bounds.y || at.x >= bounds.x + bounds.width || at.y >= bounds.y + bounds.height) {
            return core::Error::internal("鼠标不在快速首屏上");
        }
        return at;
    };
    auto first = qualify();
    if (!first) return refuse("原生鼠标微调资格失败，本次不移动：", first.error().message().zh);
    const core::DesktopRect rect{bounds.x, bounds.y, static_cast<std::uint32_t>(bounds.width), static_cast<std::uint32_t>(bounds.height)};
    const auto target = nudge_target(rect, *first, step.x, step.y);
    // No target means there is nothing to move to, so this ends without a message.
    if (!target) return;
    // Time has passed since the first check, and moving the pointer acts on the user's whole
    // desktop, so the conditions must hold again right before it.
    auto last = qualify();
    if (!last) return refuse("原生鼠标微调最终资格失败，本次不移动：", last.error().message().zh);
    if (auto moved = platform::warp_pointer(target->x, target->y); !moved) {
        return refuse("原生鼠标微调失败，本次已尝试且不重放：", moved.error().message().zh);
    }
    // Reads the position back to report a failed query; the move has been made and is not
    // repeated.
    if (auto read = platform::query_pointer(); !read) refuse("原生预览微调读回失败，不补位移也不重放：", read.error().message().zh);
}

// One pass: up to 256 events. What is waiting is recorded into the queue first (so a burst of
// pointer moves merges into one move and one repaint), then handled in order; then the commands.
Result<bool> SurfaceRun::loop_pass() {
    // Half the queue: a burst of keys, which never merge, cannot overflow it.
    constexpr std::size_t kDrainBatch = NativeInputQueue::kCapacity / 2;
    NativeInputQueue queue;
    // Handles the queued events in order and publishes after each one, so readers see the
    // selection advance step by step. Returns true as soon as one event finishes the selection.
    const auto drain = [&]() -> Result<bool> {
        while (auto next = queue.pop()) {
            BRIVANTA_TRY(auto done, handle(std::move(*next)));
            BRIVANTA_TRY_VOID(publish());
            if (done) return true;
        }
        return false;
    };
    // Waits up to one second for the first event. On a timeout the loop below is skipped, but
    // commands are still answered and `run` looks at the close flag again, so neither depends on
    // user input.
    BRIVANTA_TRY(auto event, window_->next_event(std::chrono::milliseconds(1000)));
    for (int taken = 0; event; ++taken) {
        // A full queue ends the surface with a failure, because dropping an event would silently
        // change what the user did.
        if (auto recorded = record(*event); recorded && !queue.push(std::move(*recorded))) {
            return surface_failure("快速首屏原生输入队列已满", shared_.current_stage(), NativeFailureKind::Other);
        }
        // `taken` starts at 0, so the 256th event is still recorded before the loop stops;
        // commands then get their turn even under constant input.
        if (taken + 1 >= kBatchLimit) break;
        if (queue.size() >= kDrainBatch) {
            BRIVANTA_TRY(auto done, drain());
            if (done) return true;
            // Leaves the intake early; the queue is empty at this point, and `run` ends on the
            // flag after this pass.
            if (close_requested()) break;
        }
        // An empty timeout takes what is already waiting without blocking, so the loop ends once
        // the window has no more events.
        BRIVANTA_TRY(event, window_->next_event(std::nullopt));
    }
    BRIVANTA_TRY(auto done, drain());
    if (done) return true;
    // Answered after the input, so a hand-over passes on a selection that includes the events of
    // this pass.
    answer_commands();
    return false;
}

// Works through the waiting hand-over requests. An error is sent back as the reply, and the next
// request is still looked at.
void SurfaceRun::answer_commands() {
    while (auto command = start_.commands.try_receive()) {
        auto& request = std::get<HandoverRequest>(*command);
        const auto& bounds = window_->bounds();
        const auto placement = platform::query_window_placement(request.target);
        if (!placement) {
            (void)request.reply.send(placement.error());
            continue;
        }
        // The target must cover exactly this surface's rectangle and belong to this process,
        // otherwise selection coordinates would not mean the same place in both windows.
        const bool matches = placement->root_rect == bounds && placement->pid == ::getpid();
        // Input still waiting is passed in too, since an answer given now would not include it.
        auto answer = state_->answer_handover(matches, window_->input_waiting());
        if (!answer) {
            (void)request.reply.send(answer.error());
            continue;
        }
        if (!*answer) continue;  // not yet: the request times out and the capture side asks again
        // Set before the reply is sent, so a requester that receives the answer already sees the
        // flag; a cancelled selection does not set it.
        if (!state_->cancelled()) shared_.handover_ready.store(true);
        // The grab is given up before the answer, so that the capture window can take the pointer.
        window_->release_pointer();
        (void)publish();
        (void)request.reply.send(**answer);
    }
}

// After an accepted hand-over, what is still queued for this window is taken too, so nothing the
// user typed in the meantime is lost.
Result<void> SurfaceRun::handover_tail() {
    NativeInputQueue queue;
    // Takes at most 256 events without waiting. Each one is pushed and popped at once, so the
    // queue stays nearly empty; repaint, cursor and grab requests are ignored because the capture
    // window has taken over.
    for (int pass = 0; pass < kBatchLimit; ++pass) {
        BRIVANTA_TRY(auto event, window_->next_event(std::nullopt));
        if (!event) break;
        if (auto recorded = record(*event)) {
            if (!queue.push(std::move(*recorded))) return core::Error::internal("快速首屏交接尾部输入超限");
        }
        while (auto next = queue.pop()) {
            if (next->message == message::kPaint) continue;
            BRIVANTA_TRY(auto outcome, state_->handle(std::move(*next)));
            // The replay marks these keys as nudged here, so the surface moves the pointer for them.
            if (outcome.nudge) nudge_pointer(*outcome.nudge, outcome.nudge_pressed);
            if (outcome.done) return core::ok();
        }
    }
    // Input beyond the limit is an error, since going on would lose it without notice.
    if (window_->input_waiting()) return core::Error::internal("快速首屏交接时仍有过量排队输入");
    return core::ok();
}

// Goes through the phases in order and looks at the close flag between them; a requested close
// counts as success. On success the window is destroyed before the replay is handed over, and an
// error returns early and leaves cleanup to the destructor.
Result<void> SurfaceRun::run(std::int64_t entry_qpc) {
    set_stage(Stage::Preparing);
    // This wait was measured elsewhere, so its duration is added directly, as the first entry of
    // the stage list.
    if (start_.switches.timing && start_.wheel.wait_ms) stages_.emplace_back("native_wheel_settings", *start_.wheel.wait_ms);
    const auto began = stage_start();
    BRIVANTA_TRY_VOID(prepare());
    record_stage("native_resources", began);
    if (close_requested()) return core::ok();
    set_stage(Stage::Painting);
    BRIVANTA_TRY_VOID(show());
    if (close_requested()) return core::ok();
    BRIVANTA_TRY_VOID(report_ready(entry_qpc));
    while (!close_requested()) {
        BRIVANTA_TRY(done_, loop_pass());
        if (done_) break;
    }
    // The tail is taken while the window still exists, because its queued events can no longer be
    // read after it is destroyed.
    if (shared_.handover_accepted.load() && !state_->cancelled()) BRIVANTA_TRY_VOID(handover_tail());
    (void)publish();
    window_->release_pointer();
    window_.reset();
    shared_.window.store(0);
    // Tells the launch side that the user cancelled; the callback may be unset.
    if (state_->cancelled() && shared_.close_startup_signal) shared_.close_startup_signal();
    // The replay is passed on just for a hand-over that was accepted, not cancelled and completed
    // in the state; otherwise the shared queue stays as it was.
    if (shared_.handover_accepted.load() && !state_->cancelled() && state_->handed_over()) {
        auto replay = state_->take_replay();
        std::lock_guard lock(shared_.replay_mutex);
        shared_.replay_queue = std::move(replay);
    }
    return core::ok();
}

}  // namespace

void write_dispatch_trace(const FirstSurfaceDispatchTrace& trace, platform::NativeWindow window, bool prewarmed, std::int64_t ready_qpc) {
    if (!trace.enabled) return;
    // Gives null instead of a misleading duration. An untaken stamp is 0, so a missing start is
    // caught by the first test and a missing end by the second: 500 to 0 gives null.
    const auto ms = [](std::int64_t earlier, std::int64_t later) {
        return earlier == 0 || earlier > later ? nlohmann::ordered_json() : nlohmann::ordered_json(core::qpc_elapsed_ms(earlier, later));
    };
    nlohmann::ordered_json record;
    record["phase"] = "startup_surface_dispatch";
    record["pid"] = ::getpid();
    // The warm thread waits on its setup channel; the channel's condition variable is its wake.
    record["wake_mechanism"] = "setup-channel";
    record["hwnd"] = window;
    record["prewarmed"] = prewarmed;
    record["qpc_frequency"] = core::kQpcFrequency;
    record["before_surface_start_ms"] = trace.before_surface_start_ms;
    const std::pair<const char*, const std::atomic<std::int64_t>*> stamps[] = {
        {"start_enter_qpc", &trace.start_enter_qpc},       {"planes_validated_qpc", &trace.planes_validated_qpc},
        {"slot_begin_qpc", &trace.slot_begin_qpc},         {"slot_taken_qpc", &trace.slot_taken_qpc},
        {"warm_validated_qpc", &trace.warm_validated_qpc}, {"setup_send_begin_qpc", &trace.setup_send_begin_qpc},
        {"setup_sent_qpc", &trace.setup_sent_qpc},         {"setup_received_qpc", &trace.setup_received_qpc},
        {"run_native_enter_qpc", &trace.run_native_enter_qpc},
    };
    // Raw stamps are written as they are, so 0 in the record means that the step was not stamped.
    for (const auto& [key, value] : stamps) record[key] = value->load();
    record["ready_qpc"] = ready_qpc;
    record["start_to_slot_ms"] = ms(trace.start_enter_qpc.load(), trace.slot_begin_qpc.load());
    record["slot_lock_ms"] = ms(trace.slot_begin_qpc.load(), trace.slot_taken_qpc.load());
    // The two stamps come from different threads; if the sender's is later than the receiver's,
    // the field is null.
    record["setup_send_to_receive_ms"] = ms(trace.setup_sent_qpc.load(), trace.setup_received_qpc.load());
    record["surface_start_to_run_native_ms"] = ms(trace.start_enter_qpc.load(), trace.run_native_enter_qpc.load());
    record["run_native_to_ready_ms"] = ms(trace.run_native_enter_qpc.load(), ready_qpc);
    // A new window involves no setup message, so its record counts as complete; a warm one needs
    // the sender's stamp.
    record["sender_trace_complete"] = !prewarmed || trace.setup_sent_qpc.load() != 0;
    grab::emit_startup_trace_line(record);
}

// Joins the ways a run can end, by success, error or exception, into one `result`, so the
// reporting below is written once. The `SurfaceRun` is already destroyed by then, and its window
// with it.
void run_first_surface_thread(FirstSurfaceStart start, std::optional<WarmWindow> warm) {
    auto shared = start.shared;
    auto ready = start.ready;
    Result<void> result = core::ok();
    try {
        const std::int64_t entry_qpc = core::qpc_now();
        shared->stage.store(static_cast<std::uint32_t>(Stage::Creating));
        if (warm) shared->dispatch.stamp(shared->dispatch.setup_received_qpc);
        shared->dispatch.stamp(shared->dispatch.run_native_enter_qpc);
        // A close requested before the thread got this far creates no window and leaves the result
        // a success.
        if (!shared->close_requested.load()) {
            std::unique_ptr<SurfaceWindow> window;
            const auto& d = start.desktop;
            const platform::PhysicalRect bounds{d.x, d.y, static_cast<std::int32_t>(d.width), static_cast<std::int32_t>(d.height)};
            // A warm entry without a window falls back to creating one here.
            const bool prewarmed = warm && warm->window;
            if (prewarmed) {
                window = std::move(warm->window);
            } else {
                auto created = SurfaceWindow::create(bounds, kFirstSurfaceTitle);
                if (created) window = std::move(*created);
                else result = std::move(created).error();
            }
            if (window) {
                SurfaceRun run(start, std::move(window), prewarmed);
                result = run.run(entry_qpc);
            }
        }
    } catch (const std::exception& error) {
        // Keeps an exception distinguishable from an ordinary error, since both end as a failure
        // below.
        shared->panicked.store(true);
        result = core::Error::internal(fmt::format("快速首屏线程异常退出：{}", error.what()));
    }
    if (!result) {
        // A native failure keeps its own stage and kind. Other errors get the stage reached so
        // far: a failed property request in `prepare`, for example, is reported with Preparing and
        // kind Other.
        auto failure = as_native_surface_failure(result.error());
        if (!failure) {
            const auto stage = shared->current_stage();
            failure = NativeSurfaceFailure{result.error().message().zh, stage, NativeFailureKind::Other};
            if (shared->record_failure) shared->record_failure("native_surface", failure->display());
        }
        {
            // The slot is filled before the error goes to the Ready channel, so a controller woken
            // by it can already read the details.
            std::lock_guard lock(shared->failure_mutex);
            shared->failure = *failure;
        }
        (void)ready.send(failure->to_error());
    }
    // Repeated for the paths on which no `SurfaceRun` was built.
    shared->window.store(0);
    // Set last: whoever sees it finds the failure slot and the replay queue in their final state.
    shared->closed.store(true);
}

}  // namespace brivanta::capture
