#include "pin_window/pin_record_sync.hpp"

#include <unistd.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "annotation/editor/editor.hpp"
#include "pin/document_snapshot.hpp"
#include "pin/workspace/pin_control_requests.hpp"
#include "pin/workspace/snapshot_publication.hpp"
#include "settings/selection_style_store.hpp"
#include "pin_window/pin_annotation.hpp"
#include "pin_window/pin_colour_pick.hpp"
#include "pin_window/pin_control.hpp"
#include "pin_window/pin_popups.hpp"
#include "pin_window/pin_process_end.hpp"
#include "pin_window/pin_startup.hpp"
#include "pin_window/pin_text_pin.hpp"
#include "pin_window/pin_title_editor.hpp"
#include "pin_window/pin_view_utility.hpp"
#include "pin_window/pin_window_attributes.hpp"
#include "platform/window_system.hpp"

namespace brivanta::pin_window {

namespace {

using Job = std::function<core::Result<void>()>;

// No save starts within a second of the last attempt, so a failing one is retried at that pace.
constexpr auto kRetryPause = std::chrono::seconds(1);

enum class CloseMode : std::uint8_t { none, normal, program_exit };

void write_stderr_line(const std::string& line) {
    const std::string text = line + "\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
}

} // namespace

// The processing original the record was last published with, and the content it was written
// from: a later save of the same content keeps that file. Only the queue's jobs, which run one
// after another, read and change it.
struct PublishedOriginal {
    std::string name;
    std::shared_ptr<const image::BgraImage> original;
    std::shared_ptr<const pin::PinCaptureSource> source;
    std::optional<pin::CaptureSourceMetadata> metadata;

    bool holds(const std::shared_ptr<const image::BgraImage>& image, const std::shared_ptr<const pin::PinCaptureSource>& from,
               const std::optional<pin::CaptureSourceMetadata>& described) const {
        return !name.empty() && original == image && source == from && metadata == described;
    }
};

// The window's saves: the writes under way (one runs at a time), what was stored last, the
// autosave's tracker and the close.
struct PinRecordQueue {
    std::shared_ptr<PublishedOriginal> published = std::make_shared<PublishedOriginal>();
    std::deque<std::pair<Job, std::function<void(core::Result<void>)>>> jobs;
    bool running = false;
    ui::Task running_task;

    AutosaveTracker tracker;
    std::optional<PinPresentationSnapshot> saved_content;
    std::optional<PinSavedWindowState> saved_window;
    std::optional<AutosaveClock::time_point> last_attempt;

    CloseMode close_mode = CloseMode::none;
    bool delete_on_close = false;
    bool close_done = false;
    // The close holds the pin's output job (so no export starts while it runs).
    bool close_holds_output = false;
};

namespace {

PinRecordQueue& queue_of(PinView& view) {
    if (!view.link().queue()) view.link().set_queue(std::make_shared<PinRecordQueue>());
    return *view.link().queue();
}

void run_next(PinView& view) {
    auto& queue = queue_of(view);
    if (queue.running || queue.jobs.empty()) return;
    auto [job, done] = std::move(queue.jobs.front());
    queue.jobs.pop_front();
    queue.running = true;
    std::weak_ptr<PinView> weak = view.weak_from_this();
    queue.running_task = view.app().background().spawn<core::Result<void>>(
        std::move(job), [weak, done = std::move(done)](core::Result<void> result) {
            auto live = weak.lock();
            if (!live) return;
            queue_of(*live).running = false;
            if (done) done(std::move(result));
            run_next(*live);
        });
}

void enqueue(PinView& view, Job job, std::function<void(core::Result<void>)> done) {
    queue_of(view).jobs.emplace_back(std::move(job), std::move(done));
    run_next(view);
}

pin::WindowSizing sizing_of(const PinView& view) {
    return view.presentation().exact() ? pin::WindowSizing::exact_capture : pin::WindowSizing::general;
}

pin::SizingChoice sizing_choice(pin::WindowSizing sizing) {
    return sizing == pin::WindowSizing::exact_capture ? pin::SizingChoice::exact_capture : pin::SizingChoice::general;
}

PinPresentationSnapshot presentation_snapshot(const PinView& view) {
    PinPresentationSnapshot snapshot;
    const auto& base = view.base();
    const auto& frame = view.current_frame();
    snapshot.base.part = base;
    snapshot.frame.part = frame;
    snapshot.source_width = base->width;
    snapshot.source_height = base->height;
    snapshot.content_width = frame->width;
    snapshot.content_height = frame->height;
    snapshot.adjustments = view.content().adjustments();
    snapshot.history = view.content().history().stacks();
    if (const auto& layer = view.annotations().shared_layer()) {
        snapshot.annotation_layer.part = layer;
        snapshot.annotation_stamp = layer->editor.document.change_stamp;
    }
    snapshot.capture_source.part = view.annotations().capture_source();
    return snapshot;
}

// The click-through to store: the window's, unless the reopened pin still waits to turn it on
// again, which the record already says.
bool stored_click_through(const PinView& view, ui::Window& window) {
    const PinRecordLink* record = view.link().record();
    if (record && record->click_through_restore) return record->copy.click_through;
    return is_pin_window_click_through(window.native_window());
}

PinSavedWindowState window_state(const PinView& view, ui::Window& window) {
    return {pin_wire_placement(window.physical_bounds()), pin_wire_state(view), stored_click_through(view, window),
            sizing_of(view)};
}

// A close waits for the save under way, for image processing and for a drag-out or a dropped
// file's load (a recognition ends with the window).
bool close_must_wait(const PinView& view) {
    return pin_workspace_save_in_flight(view) || view.jobs().image_processing() ||
           (view.jobs().background() && !view.ocr().job().task());
}

// The drawing as the record stores it: the layer's document over the image it was drawn on (the
// processing original), and the drawn image as the snapshot. A capture pin's document covers its
// full capture, which is stored beside it. None without a drawing.
struct StoredDrawing {
    pin::WireRasterDocument document;
    std::shared_ptr<const image::BgraImage> original;
    std::shared_ptr<const image::BgraImage> drawn;
    std::shared_ptr<const pin::PinCaptureSource> source;
};

// A framed pin without a drawing is stored as a screenshot pin with an empty document over its
// picture: only that form keeps a finish style, and the pin reopens in its frame.
core::Result<StoredDrawing> undrawn_framed_picture(const PinView& view) {
    const auto& picture = view.current_frame();
    const annotation::EditorRect canvas{0, 0, picture->width, picture->height};
    const auto editor = annotation::new_annotation_editor(canvas, canvas);
    BRIVANTA_TRY(auto document, pin::snapshot_document_for_pin(editor, picture->width, picture->height, std::nullopt));
    return StoredDrawing{std::move(document), picture, picture, nullptr};
}

core::Result<std::optional<StoredDrawing>> stored_drawing(const PinView& view) {
    const PinAnnotations& annotations = view.annotations();
    const PinAnnotationLayer* layer = annotations.layer();
    if (!layer || !pin_annotation_layer_has_content(*layer)) {
        if (!view.presentation().finish()) return std::optional<StoredDrawing>{};
        BRIVANTA_TRY(auto picture, undrawn_framed_picture(view));
        return std::optional<StoredDrawing>{std::move(picture)};
    }
    if (annotations.capture_source() && annotations.capture_metadata()) {
        const auto& original = view.base();
        BRIVANTA_TRY(auto document,
                     pin::snapshot_document_for_pin(layer->editor, layer->source.canvas.width,
                                                    layer->source.canvas.height, annotations.capture_metadata()));
        return std::optional<StoredDrawing>{StoredDrawing{std::move(document), original,
                                                          layer->frame ? layer->frame : original,
                                                          annotations.capture_source()}};
    }
    const auto& original = layer->source.images.front().image;
    BRIVANTA_TRY(auto document,
                 pin::snapshot_document_for_pin(layer->editor, original->width, original->height, std::nullopt));
    return std::optional<StoredDrawing>{
        StoredDrawing{std::move(document), original, layer->frame ? layer->frame : original, nullptr}};
}

// The job that publishes the whole record: the interactive flags, then the image (with the
// drawing as a screenshot pin's document when there is one), the state and the place.
Job publish_job(PinView& view, const PinSavedWindowState& saved, bool closed) {
    auto lease = view.link().record()->lease;
    const pin::SnapshotUpdate update{saved.state, saved.placement, closed};
    const auto store_flags = [lease, saved] {
        return pin::save_pin_interactive_state(*lease, saved.state.locked, saved.click_through);
    };
    // A text pin keeps its text editable; one that holds more than text is stored as a drawing.
    if (auto text = text_pin_document_of(view)) {
        // A canvas that cannot be stored now (an edit under way) keeps the text stored last rather
        // than becoming a picture; the next save after the edit stores it.
        if (!*text) {
            return [lease, store_flags, update, sizing = saved.sizing]() -> core::Result<void> {
                BRIVANTA_TRY_VOID(store_flags());
                BRIVANTA_TRY(const bool kept, pin::store_pin_update_keeping_snapshot(lease->root, lease->record_id, update,
                                                                                     sizing_choice(sizing)));
                (void)kept;
                return core::ok();
            };
        }
        return [lease, store_flags, frame = view.output_frame(), update, sizing = saved.sizing,
                text = std::move(**text)]() -> core::Result<void> {
            BRIVANTA_TRY_VOID(store_flags());
            BRIVANTA_TRY(auto published, pin::publish_pin_snapshot(lease->root, lease->record_id, *frame, update, sizing, text));
            (void)published;
            return core::ok();
        };
    }
    // A document that cannot be stored now (a budget refused) leaves the drawing in the image
    // rather than losing it.
    auto drawing = stored_drawing(view);
    if (!drawing || !*drawing) {
        return [lease, store_flags, frame = view.output_frame(), update]() -> core::Result<void> {
            BRIVANTA_TRY_VOID(store_flags());
            BRIVANTA_TRY(auto published, pin::publish_pin_bitmap_snapshot(lease->root, lease->record_id, *frame, update));
            (void)published;
            return core::ok();
        };
    }
    std::optional<pin::WirePresentationStyle> style;
    if (const auto& finish = view.presentation().finish()) style = settings::selection_style_fields(*finish);
    return [lease, store_flags, stored = std::move(**drawing), update, sizing = saved.sizing, style,
            kept = queue_of(view).published]() -> core::Result<void> {
        BRIVANTA_TRY_VOID(store_flags());
        pin::ScreenshotPinInput input;
        input.document = stored.document;
        input.style = style;
        input.original = stored.original.get();
        input.source = stored.source.get();
        if (kept->holds(stored.original, stored.source, stored.document.capture_source))
            input.published_original = kept->name;
        BRIVANTA_TRY(auto published, pin::publish_screenshot_pin_snapshot(lease->root, lease->record_id, *stored.drawn,
                                                                          update, sizing, input));
        *kept = {published.original_file.value_or(std::string{}), stored.original, stored.source,
                 stored.document.capture_source};
        return core::ok();
    };
}

// The whole record. When its stored snapshot already shows the content (a close with nothing
// changed since the last save), only the flags, the state, the place and the status are written:
// encoding the image again would only set the same picture's older file aside in quarantine.
Job full_save_job(PinView& view, const PinSavedWindowState& saved, bool closed, bool content_stored) {
    auto publish = publish_job(view, saved, closed);
    if (!content_stored) return publish;
    return [lease = view.link().record()->lease, saved, closed, publish = std::move(publish)]() -> core::Result<void> {
        BRIVANTA_TRY_VOID(pin::save_pin_interactive_state(*lease, saved.state.locked, saved.click_through));
        BRIVANTA_TRY(const bool kept, pin::store_pin_update_keeping_snapshot(
                                          lease->root, lease->record_id, {saved.state, saved.placement, closed},
                                          sizing_choice(saved.sizing)));
        return kept ? core::ok() : publish();
    };
}

void report_pin_save_failure(PinView& view, const core::BilingualText& reason);
void finish_pin_close(PinView& view, ui::Window& window);

// The record is written for good (or deleted): the lease ends, the window closes and the other
// pin windows hear of it.
void end_closed_pin(PinView& view, ui::Window& window) {
    auto& queue = queue_of(view);
    queue.close_done = true;
    ui::App& app = view.app();
    stop_pin_control(view);
    view.link().unlink();
    (void)app.close_window(window.handle());
    quit_after_pin_closed(app);
}

struct SaveTaken {
    PinPresentationSnapshot content;
    PinSavedWindowState window;
    CloseMode mode = CloseMode::none;
};

void complete_full_save(PinView& view, const SaveTaken& taken, const core::Result<void>& result) {
    auto& queue = queue_of(view);
    if (!result) {
        if (queue.delete_on_close && queue.close_mode != CloseMode::none) {
            if (auto* window = view.window()) finish_pin_close(view, *window);
            return;
        }
        report_pin_save_failure(view, result.error().message());
        return;
    }
    if (queue.tracker.observed == taken.content) {
        queue.tracker.last_change.reset();
        queue.tracker.first_pending.reset();
    }
    queue.saved_content = taken.content;
    queue.saved_window = taken.window;
    view.link().stored_interactive_state(taken.window.state.locked, taken.window.click_through);
    if (queue.close_mode != CloseMode::none) {
        auto* window = view.window();
        if (!window) return;
        // Only the closing save of this close ends it; an autosave that ended meanwhile does not.
        if (taken.mode == queue.close_mode) {
            end_closed_pin(view, *window);
            return;
        }
        finish_pin_close(view, *window);
        return;
    }
    const auto& context = view.context();
    pin::notify_pin_windows_workspace_refresh({context.data_dir, context.runtime_dir});
    if (auto* window = view.window()) window->refresh();
}

// The whole record, as an autosave (`closing` none) or as the close's last write.
void save_pin_state(PinView& view, ui::Window& window, CloseMode closing) {
    if (!view.link().record()) return;
    auto& queue = queue_of(view);
    SaveTaken taken{presentation_snapshot(view), window_state(view, window), closing};
    auto job = full_save_job(view, taken.window, closing == CloseMode::normal, queue.saved_content == taken.content);
    queue.last_attempt = AutosaveClock::now();
    std::weak_ptr<PinView> weak = view.weak_from_this();
    enqueue(view, std::move(job), [weak, taken = std::move(taken)](core::Result<void> result) {
        if (auto live = weak.lock()) complete_full_save(*live, taken, result);
    });
}

// Only the window's state, place and interactive flags: a small targeted write.
void save_pin_window_state(PinView& view, const PinSavedWindowState& state) {
    auto lease = view.link().record()->lease;
    std::weak_ptr<PinView> weak = view.weak_from_this();
    const auto sizing = sizing_choice(state.sizing);
    enqueue(
        view,
        [lease, state, sizing]() -> core::Result<void> {
            BRIVANTA_TRY_VOID(pin::save_pin_placement(lease->root, lease->record_id, state.state, state.placement, sizing));
            return pin::save_pin_interactive_state(*lease, state.state.locked, state.click_through);
        },
        [weak, state](core::Result<void> result) {
            auto live = weak.lock();
            if (!live) return;
            auto& queue = queue_of(*live);
            if (!result) {
                const auto& reason = result.error().message();
                live->show_status({"贴图位置保存失败：" + reason.zh, "Failed to save the pin position: " + reason.en});
                queue.last_attempt = AutosaveClock::now();
                return;
            }
            queue.saved_window = state;
            live->link().stored_interactive_state(state.state.locked, state.click_through);
            if (queue.close_mode != CloseMode::none) {
                if (auto* window = live->window()) finish_pin_close(*live, *window);
            }
        });
}

void run_pin_autosave_check(PinView& view, ui::Window& window) {
    const PinRecordLink* record = view.link().record();
    if (!record || record->click_through_restore) return;
    auto& queue = queue_of(view);
    const auto now = AutosaveClock::now();
    if (view.mode().is<PinClosing>() || view.jobs().image_processing() || pin_interaction_in_progress(view)) {
        // A quiet save waits until the gesture or the processing is over.
        queue.tracker.last_change = now;
        return;
    }
    const auto current = window_state(view, window);
    const auto decision = decide_pin_autosave(queue.tracker, presentation_snapshot(view), queue.saved_content, now);
    if (queue.running || !queue.jobs.empty()) return;
    if (queue.last_attempt && now - *queue.last_attempt < kRetryPause) return;
    if (decision == AutosaveDecision::never_saved || decision == AutosaveDecision::quiet ||
        decision == AutosaveDecision::overdue) {
        save_pin_state(view, window, CloseMode::none);
        return;
    }
    if (pin_window_state_changed(decision, queue.saved_window, current)) save_pin_window_state(view, current);
}

// A failed save or deletion: the window stays, and a close can be asked for again.
void report_pin_save_failure(PinView& view, const core::BilingualText& reason) {
    auto& queue = queue_of(view);
    queue.close_mode = CloseMode::none;
    queue.delete_on_close = false;
    queue.last_attempt = AutosaveClock::now();
    view.mode().end_closing();
    if (queue.close_holds_output) view.jobs().end_output();
    queue.close_holds_output = false;
    const auto text = pin_workspace_save_failure_text(reason);
    write_stderr_line(text.zh);
    view.show_status(text);
}

// The close's own write, once nothing holds it up: the last save (closed, or active at the end of
// the process), or the deletion when closed pins are not kept.
void finish_pin_close(PinView& view, ui::Window& window) {
    auto& queue = queue_of(view);
    if (!view.link().record() || queue.close_mode == CloseMode::none || close_must_wait(view)) return;
    if (!queue.delete_on_close) {
        save_pin_state(view, window, queue.close_mode);
        return;
    }
    auto lease = view.link().record()->lease;
    std::weak_ptr<PinView> weak = view.weak_from_this();
    enqueue(
        view, [lease] { return pin::delete_pin_record(lease->root, lease->record_id, pin::DeleteBy::own_window); },
        [weak](core::Result<void> result) {
            auto live = weak.lock();
            if (!live) return;
            auto* shown = live->window();
            if (!shown) return;
            if (!result) {
                report_pin_save_failure(*live, result.error().message());
                return;
            }
            end_closed_pin(*live, *shown);
        });
}

} // namespace

pin::WireState pin_wire_state(const PinView& view) {
    pin::WireState state;
    // The stored image already shows the adjustments: they are kept at zero beside it.
    state.zoom = view.zoom();
    const PinPresentation& presentation = view.presentation();
    state.opacity = presentation.opacity();
    state.locked = view.flags().locked();
    state.topmost = view.flags().always_on_top();
    state.show_drop_shadow = view.flags().window_shadow();
    state.thumbnail = presentation.thumbnail();
    state.normal_zoom = presentation.thumbnail() ? presentation.zoom_before_thumbnail() : view.zoom();
    return state;
}

pin::WirePlacement pin_wire_placement(const platform::PhysicalRect& rect) {
    return {rect.x, rect.y, static_cast<std::uint32_t>(std::max(rect.width, 1)),
            static_cast<std::uint32_t>(std::max(rect.height, 1))};
}

bool pin_interaction_in_progress(const PinView& view) {
    const PinOcrState& ocr = view.ocr();
    if (view.mode().gesture() || view.mode().is<PinDrawing>() || ocr.text().drag_anchor() || ocr.text().drag_capture()) return true;
    const PinAnnotationLayer* layer = view.annotations().layer();
    if (layer && !annotation::editor_is_calm(layer->editor)) return true;
    return view.jobs().background() && !ocr.job().task();
}

core::Result<bool> create_pin_record(PinView& view, ui::Window& window) {
    // The image goes into the record's first commit: a pin killed right after it appeared is
    // restored with it rather than left as an active record without an image.
    const auto frame = view.output_frame();
    BRIVANTA_TRY(auto registered,
                 pin::register_pin_record(view.context().workspace_root, pin_wire_state(view),
                                          pin_wire_placement(window.physical_bounds()), sizing_of(view), frame.get()));
    view.link().link(std::make_shared<pin::PinLease>(std::move(registered.lease)), std::move(registered.record));
    const auto drawing = stored_drawing(view);
    return drawing && !*drawing;
}

void reset_pin_autosave(PinView& view, bool content_stored) {
    auto& queue = queue_of(view);
    queue.tracker = {};
    queue.saved_content.reset();
    queue.saved_window.reset();
    queue.last_attempt.reset();
    queue.close_mode = CloseMode::none;
    queue.close_done = false;
    if (content_stored) queue.saved_content = presentation_snapshot(view);
}

void run_pin_save_step(PinView& view, ui::Window& window) {
    if (!view.link().record()) return;
    if (queue_of(view).close_mode != CloseMode::none) {
        finish_pin_close(view, window);
        return;
    }
    run_pin_autosave_check(view, window);
}

namespace {

// The close takes the pin out of whatever it was doing: a window gesture or a drawing stroke lets
// the pointer go (the stroke stays in the layer for the last write), colour picking ends and an
// open title input closes unstored.
void end_interactions_for_close(PinView& view, ui::Window& window) {
    // What is being typed or drawn is part of what the close stores: a text pin mid-edit would
    // otherwise keep the text stored before the edit. A fill still being computed stays out.
    (void)pin_annotation_output_ready(view);
    end_pin_window_gesture(view, window);
    end_pin_colour_pick(view);
    if (view.mode().end_drawing()) window.release_pointer();
    close_pin_title_edit(view, window);
}

// Starts the close: the record is stored closed, or kept active for the next start (`mode`
// program exit), or deleted (`delete_record`); the window goes once that is done.
void begin_pin_close(PinView& view, ui::Window& window, CloseMode mode, bool delete_record) {
    auto& queue = queue_of(view);
    if (!view.link().record() || queue.close_done) {
        end_closed_pin(view, window);
        return;
    }
    if (view.jobs().output() || view.mode().is<PinClosing>()) return;
    end_interactions_for_close(view, window);
    view.mode().start_closing();
    view.jobs().start_output();
    queue.close_holds_output = true;
    dismiss_pin_popups(view);
    window.focus(view.focus_handle());
    queue.close_mode = mode;
    queue.delete_on_close = delete_record;
    finish_pin_close(view, window);
}

} // namespace

void request_pin_close(PinView& view, ui::Window& window) {
    const auto preserve = platform::window_system().get_window_property(window.native_window(), pin::kPinExitPreserveProperty);
    const bool preserved = pin_property_is_set(preserve.value_or(0));
    // A pin kept for the next start is never deleted.
    begin_pin_close(view, window, preserved ? CloseMode::program_exit : CloseMode::normal,
                    !preserved && !view.context().restore_closed_pins);
}

void discard_pin(PinView& view, ui::Window& window) {
    window.hide();
    begin_pin_close(view, window, CloseMode::normal, true);
}

bool pin_workspace_save_in_flight(const PinView& view) {
    const PinRecordQueue* queue = view.link().queue();
    return queue && (queue->running || !queue->jobs.empty());
}

bool pin_closing_record(const PinView& view) {
    const PinRecordQueue* queue = view.link().queue();
    return queue && (queue->close_mode != CloseMode::none || queue->close_done);
}

void forget_saved_interactive_state(PinView& view) { queue_of(view).saved_window.reset(); }

core::BilingualText pin_workspace_save_failure_text(const core::BilingualText& reason) {
    return {"工作区保存失败：" + reason.zh + "；窗口保留，可重试关闭。 ",
            "Workspace save failed: " + reason.en + "; the window is kept and you can retry closing it. "};
}

} // namespace brivanta::pin_window
