/*
 * Runs a recipe of up to three step slots as a chain: run_capture_quick_action dispatches the step
 * at the current position, and a step that finishes advances the position and calls it again.
 * Copying finishes inside the call, recognition and saving come back through later calls, and a
 * translation is noticed by the check that runs after each frame. The position must be advanced
 * before the next run call, or the same step would run twice. Step failures meet in
 * report_quick_action_failure, which stops the run.
 */
#include "capture_view/quick_action/quick_action_run.hpp"

#include <algorithm>
#include <variant>

#include "annotation/editor/operations.hpp"
#include "canvas/text_result/recognition_receipts.hpp"
#include "capture_view/capture_history.hpp"
#include "capture_view/capture_host.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/capture_toast.hpp"
#include "capture_view/output_actions.hpp"
#include "capture_view/quick_action/code_step.hpp"
#include "capture_view/quick_action/text_step.hpp"
#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/translation/capture_image_translate.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::capture_view {

namespace {

const core::BilingualText kUnsupportedStep{"不支持这个动作步骤", "Unsupported action step"};

// Whether the window is free for a quick action step and its area is chosen.
bool quick_action_idle(const CaptureView& view) {
    // The recipe is tested here too, so a caller that got true may dereference view.quick.recipe()
    // without its own check.
    const auto& editor = view.editing.editor();
    const bool window_idle = !view.jobs.saving() && !view.jobs.recognising() && !view.jobs.handing_over() &&
                             !view.input_holds.toolbar_dragged() && !view.pointer_press.active() && !view.input_holds.watermark_focused() &&
                             !view.popup.is_open() && !view.input_holds.composing() &&
                             std::holds_alternative<std::monostate>(editor.gesture) && !editor.text_edit &&
                             is_plain_desktop_capture(view);
    return window_idle && selection_rect(view).has_value() && view.quick.recipe() && !view.quick.running() &&
           !view.quick.completed();
}

// Joins the summary and then the notes in the UI language, skipping empty ones so that no stray
// separator appears. A summary "A" with one note "B" reads "A; B" in English and "A；B" in Chinese.
void show_quick_action_summary(CaptureView& view, CaptureHost& host) {
    std::vector<std::string> parts;
    const auto add = [&parts](const core::BilingualText& text) {
        const std::string& part = settings::pick_ui_text_pair(text);
        if (!part.empty()) parts.push_back(part);
    };
    add(view.quick.summary());
    for (const auto& note : view.quick.notes()) add(note);
    std::string joined;
    for (const auto& part : parts) joined += (joined.empty() ? "" : (settings::ui_language_is_english() ? "; " : "；")) + part;
    show_capture_quick_toast(view, host, joined);
}

void copy_step(CaptureView& view, CaptureHost& host) {
    auto output = finished_capture_output_image(view);
    if (!output) return report_quick_action_failure(view, host, output.error().message());
    if (auto copied = copy_output_to_clipboard(view, *output, host); !copied)
        return report_quick_action_failure(view, host, copied.error().message());
    // The image is on the clipboard by now, so a history failure becomes a note shown with the
    // final summary and the run goes on.
    if (auto added = add_capture_to_history_once(view, host, output->image); !added)
        add_quick_action_note(view, history_failure_text({"图片已复制，但历史保存失败：", "Image copied, but saving history failed: "},
                                                         added.error()));
    advance_quick_action(view);
    run_capture_quick_action(view, host);
}

void recognition_step(CaptureView& view, CaptureHost& host, std::uint8_t step) {
    const auto kind = step == 5 ? RecognitionKind::Table : RecognitionKind::Text;
    // The generation is captured by value and compared when the outcome arrives. The step number
    // alone would not do, since a restarted run can stand at the same step again. The callback
    // uses the view and host passed to it, not references kept from this call.
    const auto generation = view.quick.generation();
    const bool started = start_recognition_job(
        view, kind, [generation, step](CaptureView& live, CaptureHost& live_host, RecognitionOutcome outcome) {
            // A cancel, or a run that moved on, leaves this result to no one.
            if (live.quick.generation() != generation || current_quick_step(live) != step) return;
            copy_table_quick_action(live, live_host, step, std::move(outcome));
        });
    if (!started) report_quick_action_failure(view, host, core::BilingualText::untranslated(view.output.status_message()));
}

core::BilingualText status_text(const CaptureView& view) { return core::BilingualText::untranslated(view.output.status_message()); }

// The pin hand-over removes the window once the pin has shown, which ends the run.
void pin_step(CaptureView& view, CaptureHost& host) {
    // start_pin's effect is read back from the job state: no hand-over under way means it did not
    // start, and the current status text becomes the failure. The position is not advanced here.
    host.start_pin();
    if (!view.jobs.handing_over()) report_quick_action_failure(view, host, status_text(view));
}

void quick_save_step(CaptureView& view, CaptureHost& host) {
    // Only the start is checked here. The result arrives in quick_save_step_finished, which
    // advances the run.
    start_capture_save(view, host, false);
    if (!view.jobs.saving()) report_quick_action_failure(view, host, status_text(view));
}

// The translation lays its text over the capture; the pin follows once it has (see
// `maybe_start_quick_action`).
void translate_step(CaptureView& view, CaptureHost& host) {
    // Cleared before the start so that finish_translate_step cannot take the completion of an
    // earlier translation for this one.
    view.image_translation.set_last_local_complete(false);
    start_capture_image_translation(view, host);
    const auto& state = view.image_translation;
    // A translation may first wait for recognition, so any of the three states counts as started.
    // maybe_start_quick_action waits until the same three are over.
    if (!state.running() && !state.translates_after_recognition() && !view.jobs.recognising())
        report_quick_action_failure(view, host, status_text(view));
}

// A translate step whose translation has ended: a complete one is pinned with its text laid over
// the capture, any other leaves its text as the step's failure.
void finish_translate_step(CaptureView& view, CaptureHost& host) {
    if (view.image_translation.take_last_local_complete()) {
        pin_step(view, host);
        return;
    }
    report_quick_action_failure(view, host, status_text(view));
}

}  // namespace

void advance_quick_action(CaptureView& view) {
    view.quick.advance();
}

// Position 3 lies past the last slot and gives 0, as does an empty slot, so a short recipe ends
// early. With steps {4, 1, 0}, position 1 gives 1 and position 2 gives 0, which
// run_capture_quick_action treats as the end.
std::uint8_t current_quick_step(const CaptureView& view) {
    const auto& run = view.quick;
    if (!run.running() || !view.quick.recipe() || run.position() > 2) return 0;
    return view.quick.recipe()->steps[run.position()];
}

void maybe_start_quick_action(CaptureView& view, CaptureHost& host) {
    if (view.session.closing() || !is_plain_desktop_capture(view) || !view.session.activated()) return;
    const auto& translation = view.image_translation;
    // The translate step registers no callback, so its end is found by polling here. The hand-over
    // test keeps later frames from pinning again while the pin is still being shown.
    if (current_quick_step(view) == 8 && !translation.running() && !translation.translates_after_recognition() &&
        !view.jobs.recognising() && !view.jobs.handing_over()) {
        finish_translate_step(view, host);
        return;
    }
    // The idle test must come first because it proves that the recipe exists. The started() test
    // stops later frames from starting the recipe again; confirm_quick_action has no such test and
    // can resume a stopped run.
    if (!quick_action_idle(view) || view.quick.recipe()->edit_first || view.quick.started()) return;
    view.quick.start();
    run_capture_quick_action(view, host);
}

// True means the command was taken, not that a run began: when the output is not ready or the
// window is busy it still returns true, so the plain copy does not run instead.
bool confirm_quick_action(CaptureView& view, CaptureHost& host) {
    if (!view.quick.recipe()) return false;
    if (!ensure_output_ready(view)) return true;
    // Applied before the idle test, which reads the editor's gesture and text edit, so the test
    // sees the state the run will start from.
    annotation::editor_apply_lasso(view.editing.writable_editor());
    if (!quick_action_idle(view)) return true;
    view.quick.start();
    run_capture_quick_action(view, host);
    return true;
}

void run_capture_quick_action(CaptureView& view, CaptureHost& host) {
    const std::uint8_t step = current_quick_step(view);
    switch (step) {
        case 0:
            view.quick.complete();
            show_quick_action_summary(view, host);
            // A desktop capture ends here; its status is never seen.
            end_capture(view, host);
            return;
        case 1: copy_step(view, host); break;
        case 2: pin_step(view, host); break;
        case 3: quick_save_step(view, host); break;
        case 4:
        case 5: recognition_step(view, host, step); break;
        case 6:
        case 7: run_code_step(view, host, step); break;
        case 8: translate_step(view, host); break;
        default:
            // A checked recipe holds no other step.
            report_quick_action_failure(view, host, kUnsupportedStep);
            break;
    }
    host.redraw();
}

// Work in flight is canceled first and the run stopped last. A quick save is the exception: its
// outcome still arrives later, at quick_save_step_finished with `cancelled` set.
bool cancel_quick_action(CaptureView& view, CaptureHost& host) {
    if (!view.quick.running()) return false;
    cancel_capture_recognition(view, "取消快捷动作");
    // A quick save still finishes (what it wrote counts); everything else that comes back is dropped.
    if (!view.jobs.cancel_quick_save()) view.quick.drop_pending_results();
    (void)cancel_image_translation(view);
    report_quick_action_failure(view, host, {"已取消快捷动作，选区已保留", "Action canceled; selection kept"});
    return true;
}

bool quick_save_step_finished(CaptureView& view, const core::Result<core::BilingualText>& outcome, bool cancelled,
                              CaptureHost& host) {
    // After a cancel the run is stopped and current_quick_step gives 0, so the slot is read
    // directly from the position. The bound on the position must be tested before it indexes
    // steps.
    if (current_quick_step(view) != 3 && !(cancelled && view.quick.position() <= 2 && view.quick.recipe() &&
                                           view.quick.recipe()->steps[view.quick.position()] == 3))
        return false;
    // The save itself put the image into the history (its failure is in the saved text).
    if (outcome) remember_capture_region(view, host);
    if (cancelled) {
        // The cancel was reported already; a file that was written still counts.
        if (!outcome) return true;
        view.quick.set_summary(*outcome);
        // Moves past the written save although the run is stopped. With steps {3, 1, 0} the
        // position goes from 0 to 1, so resuming would copy and not save a second time.
        advance_quick_action(view);
        const auto& saved = *outcome;
        set_status(view, {saved.zh + "；后续步骤已取消", saved.en + "; remaining steps canceled"});
        host.redraw();
        return true;
    }
    if (!outcome) {
        report_quick_action_failure(view, host, outcome.error().message());
        return true;
    }
    view.quick.set_summary(*outcome);
    advance_quick_action(view);
    run_capture_quick_action(view, host);
    return true;
}

// The position and the notes are read after stop(), so stop() must leave them intact; a canceled
// save also needs the position later.
void report_quick_action_failure(CaptureView& view, CaptureHost& host, const core::BilingualText& message) {
    view.quick.stop();
    view.output.set_status_message(canvas::quick_action_notice(view.quick.position(), message, view.quick.notes()));
    host.redraw();
}

}  // namespace brivanta::capture_view
