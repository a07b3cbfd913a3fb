#include "pin_window/pin_ocr_local_retry.hpp"

#include <cassert>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "ocr/recognition.hpp"
#include "ocr/retry/line_retry_texts.hpp"
#include "ocr/retry/local_candidate_rules.hpp"
#include "pin_window/pin_candidate_text.hpp"
#include "pin_window/pin_ocr_find.hpp"
#include "pin_window/pin_recognition.hpp"
#include "pin_window/pin_retry_intent.hpp"
#include "pin_window/pin_text_actions.hpp"
#include "pin_window/pin_view.hpp"
#include "settings/preferences.hpp"

namespace brivanta::pin_window {

namespace {

constexpr std::uint32_t kRetryPadding = 4;

const PinOcrResult* current_result(const PinView& view) {
    return view.ocr().current_result(pin_ocr_content_signature(view));
}

void write_error_line(const std::string& line) { std::fputs((line + "\n").c_str(), stderr); }

// Gives the keyboard back to the pin when the candidate's text had it.
void focus_back_to_pin(PinView& view, ui::Window& window, bool candidate_had_focus) {
    if (candidate_had_focus && window.is_active()) window.focus(view.focus_handle());
}

core::BilingualText candidate_title(std::uint64_t line) {
    const auto n = std::to_string(line + 1);
    return {"第" + n + "行候选 · 原文保留", "Line " + n + " candidate · original kept"};
}

// The region the retry plans in: the whole recognised image.
std::optional<ocr::RetryImageRect> retry_region(const PinView& view) {
    const auto image = view.shown_frame();
    if (!image) return std::nullopt;
    return ocr::RetryImageRect{0, 0, image->width, image->height};
}

bool selection_is(const PinView& view, ocr::TextLayerRange range) {
    const auto& selection = view.ocr().text().range();
    return selection && selection->start == range.start && selection->end == range.end;
}

// The state for a freshly installed result: an image's recognition of the content shown now, with
// text selection on and within the retry budgets. It is made at the first sync after the
// selection mode turns on rather than at install, so that turning the mode off and on again
// (which drops the state) brings the retry back.
void prepare_pin_local_retry(PinView& view) {
    auto& ocr = view.ocr();
    const PinOcrResult* installed = current_result(view);
    if (!installed || installed->source != PinOcrSource::local_text || !installed->layer || !ocr.text().on() ||
        ocr.generation() == std::numeric_limits<std::uint64_t>::max() || !ocr::ocr_result_within_budgets(*installed->result)) {
        return;
    }
    PinLocalRetryState state;
    state.identity = std::make_shared<const PinRetryIdentity>(PinRetryIdentity{installed->result, installed->signature, ocr.generation()});
    state.profile = settings::load_settings(view.context().places).ocr_profile == settings::OcrProfile::small ? ocr::OcrProfile::Small
                                                                                                               : ocr::OcrProfile::Tiny;
    ocr.panels().start_retry(std::move(state));
}

void drop_retry_state(PinView& view) {
    if (auto* retry = view.ocr().panels().retry()) cancel_pin_line_retry(*retry, "任务槽析构兜底");
    view.ocr().panels().drop_retry();
}

ocr::RetryOutcome outcome_of(core::Result<ocr::OcrResult> recognised) {
    if (recognised) return std::move(*recognised);
    if (core::is_cancelled_error(recognised.error())) return ocr::RetryCancelled{};
    return recognised.error().message().zh;
}

void on_pin_line_retry_finished(PinView& view, ui::Window& window, const ocr::RetryReceipt& receipt,
                                core::Result<ocr::OcrResult> recognised) {
    sync_pin_local_retry(view, window);
    auto* retry = view.ocr().panels().retry();
    if (!retry) return;
    const bool allowed = pin_local_retry_can_act(view, window);
    const auto verdict = ocr::complete_local_retry(retry->slot, receipt, allowed, outcome_of(std::move(recognised)));
    switch (verdict) {
    case ocr::LocalRetryVerdict::Accepted:
        retry->candidate = new_pin_candidate(view, window, retry->slot.candidate->text, retry->candidate_focus);
        retry->status = ocr::line_candidate_ready_text();
        break;
    case ocr::LocalRetryVerdict::Failed:
        retry->status = ocr::line_retry_failed_text(retry->slot.failure.value_or(""));
        break;
    case ocr::LocalRetryVerdict::Cancelled:
    case ocr::LocalRetryVerdict::Stale:
        retry->candidate.reset();
        retry->popup_open = false;
        break;
    case ocr::LocalRetryVerdict::NotCurrent: return;
    }
    window.refresh();
}

}  // namespace

bool pin_local_retry_is_current(const PinView& view) {
    const auto& ocr = view.ocr();
    const PinOcrResult* installed = current_result(view);
    const auto* retry = ocr.panels().retry();
    return retry && installed && installed->layer && ocr.text().on() && retry->identity && retry->identity->result == installed->result &&
           same_pin_ocr_signature(retry->identity->signature, installed->signature) && retry->identity->generation == ocr.generation();
}

bool pin_owns_focus(const PinView& view, const ui::Window& window) {
    const auto focused = window.focused();
    // The find bar's query is drawn and fed by the pin view, which keeps the keyboard for it.
    return focused && (*focused == view.focus_handle() || pin_candidate_has_focus(view, window));
}

bool pin_candidate_has_focus(const PinView& view, const ui::Window& window) {
    const auto* retry = view.ocr().panels().retry();
    const auto focused = window.focused();
    return retry && retry->candidate && focused && *focused == retry->candidate_focus;
}

bool pin_retry_pointer_idle(const PinView& view, const ui::Window& window, bool relaxed) {
    // The pin's query field takes no input-method composition, so none can be open in it.
    if (!pin_text_layer_interactive(view, window)) return false;
    if (!window.pointer_captured() && !view.ocr().text().drag_capture()) return true;
    const auto* retry = view.ocr().panels().retry();
    if (!retry || !retry->popup_open || !retry->candidate) return false;
    const auto& candidate = *retry->candidate;
    if (!relaxed && !(pin_candidate_has_focus(view, window) && candidate.selecting && candidate.press_time)) return false;
    return window.pointer_captured() && candidate.pressed && !view.ocr().text().drag_capture();
}

bool pin_retry_anchor_current(const PinView& view, const ui::Window& window) {
    const auto* retry = view.ocr().panels().retry();
    if (!retry || !retry->anchor || !retry->anchor->request || retry->anchor->request != retry->identity) return false;
    const auto& anchor = *retry->anchor;
    const PinImagePlacement placement = pin_image_placement(view, window);
    return selection_is(view, anchor.range) && placement.origin_x == anchor.origin_x && placement.origin_y == anchor.origin_y &&
           placement.zoom == anchor.zoom && window.scale_factor() == anchor.display_scale;
}

bool pin_local_retry_can_act(const PinView& view, const ui::Window& window, bool relaxed) {
    if (!window.is_active() || !pin_owns_focus(view, window) || !pin_local_retry_is_current(view) ||
        !pin_retry_pointer_idle(view, window, relaxed) || !pin_retry_anchor_current(view, window)) {
        return false;
    }
    const auto& retry = *view.ocr().panels().retry();
    return !retry.running || !retry.running_range || selection_is(view, *retry.running_range);
}

void sync_pin_local_retry(PinView& view, ui::Window& window) {
    auto& ocr = view.ocr();
    if (ocr.panels().retry() && !pin_local_retry_is_current(view)) drop_retry_state(view);
    if (!ocr.panels().retry()) {
        prepare_pin_local_retry(view);
        if (!ocr.panels().retry()) return;
    }
    if (!window.is_active()) {
        discard_pin_local_candidate(view, kRetryBlurAtRenderReason);
        return;
    }
    auto& retry = *ocr.panels().retry();
    if (retry.intent && (!retry.intent->focus.is_focused(window) || !pin_retry_intent_valid(view, window, retry.intent->snapshot))) {
        clear_pin_retry_intent(retry);
    }
    const auto& selection = ocr.text().range();
    if (!selection || selection->start >= selection->end || !pin_retry_pointer_idle(view, window, false)) return;
    if (retry.plan && retry.plan->range.start == selection->start && retry.plan->range.end == selection->end) return;
    const auto region = retry_region(view);
    if (!region) return;
    clear_pin_retry_intent(retry);
    retry.plan = PinRetryPlanCache{
        *selection, ocr::plan_local_line_retry(*current_result(view)->result, selection->start, selection->end, *region, kRetryPadding)};
}

void start_pin_line_retry(PinView& view, ui::Window& window, ocr::TextLayerRange range) {
    if (auto* retry = view.ocr().panels().retry()) clear_pin_retry_intent(*retry);
    sync_pin_local_retry(view, window);
    auto* retry = view.ocr().panels().retry();
    if (!retry || !pin_local_retry_can_act(view, window) || !selection_is(view, range)) return;
    if (retry->candidate && retry->candidate->selecting) return;
    const bool candidate_had_focus = pin_candidate_has_focus(view, window);
    const PinOcrResult* installed = current_result(view);
    const auto image = view.shown_frame();
    const auto region = retry_region(view);
    // The gates above hold only with the installed result and its image; without them the start
    // is dropped.
    if (!installed) {
        assert(!"局部当前正文");
        return;
    }
    if (!image || !region) {
        assert(!"局部输入已核验");
        return;
    }
    if (retry->slot.running) cancel_pin_line_retry(*retry, "请求替换");
    auto registration =
        ocr::begin_line_retry_request(retry->slot, retry->identity, true, true, *installed->result, range.start, range.end, *region, kRetryPadding);
    if (!registration) {
        view.show_status(ocr::local_retry_message(registration.error()));
        window.refresh();
        return;
    }
    auto crop = ocr::crop_line_for_retry(registration->plan, *image);
    if (!crop) {
        cancel_pin_line_retry(*retry, "固定输入采样失败");
        retry->pending_plan.reset();
        retry->status = ocr::local_retry_message(static_cast<std::uint8_t>(crop.error()));
        retry->candidate.reset();
        retry->popup_open = true;
        focus_back_to_pin(view, window, candidate_had_focus);
        window.refresh();
        return;
    }
    focus_back_to_pin(view, window, candidate_had_focus);
    retry->title = candidate_title(registration->plan.line);
    retry->status = ocr::line_retry_running_text();
    retry->candidate.reset();
    retry->running = true;
    retry->running_range = range;
    retry->pending_plan = registration->plan;
    retry->started = std::chrono::steady_clock::now();
    retry->popup_open = true;
    const ocr::RetryReceipt receipt{registration->ticket, registration->generation};
    std::weak_ptr<PinView> weak = view.weak_from_this();
    view.app()
        .background()
        .spawn<core::Result<ocr::OcrResult>>(
            [crop = std::move(*crop), profile = retry->profile, environment = view.context().environment,
             token = registration->cancel]() mutable {
                return ocr::recognize_text(std::move(crop), ocr::OcrProvider::Ppocr, profile, environment, token);
            },
            [weak, receipt](core::Result<ocr::OcrResult> recognised) {
                auto live = weak.lock();
                if (!live) return;
                if (auto* w = live->window()) on_pin_line_retry_finished(*live, *w, receipt, std::move(recognised));
            })
        .detach();
    window.refresh();
}

void copy_pin_candidate(PinView& view, ui::Window& window) {
    auto* retry = view.ocr().panels().retry();
    if (!retry || !retry->candidate || !pin_local_retry_can_act(view, window) || retry->candidate->selecting) return;
    if (!retry->slot.candidate || !ocr::local_candidate_matches(retry->slot.candidate->ticket, retry->slot.current, retry->identity)) {
        retry->status = ocr::candidate_expired_status();
        window.refresh();
        return;
    }
    const auto& candidate = *retry->candidate;
    std::string text(ocr::candidate_copy_range(*candidate.text, candidate.start, candidate.end));
    write_pin_text(view, std::move(text), [token = candidate.token](PinView& live, const core::Result<void>& written) {
        auto* now = live.ocr().panels().retry();
        if (!now || !now->candidate || now->candidate->token != token) return;
        now->status = ocr::candidate_copy_status(written, {"候选已复制；贴图保持打开", "Candidate copied; pin stays open"});
        if (auto* w = live.window()) w->refresh();
    });
    window.refresh();
}

void retry_pin_candidate_line(PinView& view, ui::Window& window) {
    const auto* retry = view.ocr().panels().retry();
    if (!retry || !pin_local_retry_can_act(view, window)) return;
    if (const auto target = pin_pending_retry_target(view)) start_pin_line_retry(view, window, target->range);
}

void discard_pin_local_candidate(PinView& view, std::string_view reason) {
    auto* retry = view.ocr().panels().retry();
    if (!retry) return;
    clear_pin_retry_intent(*retry);
    cancel_pin_line_retry(*retry, reason);
    retry->pending_plan.reset();
    retry->candidate.reset();
    retry->plan.reset();
    retry->running = false;
    retry->running_range.reset();
    retry->started.reset();
    retry->popup_open = false;
    retry->status = {};
    if (retry->anchor) retry->anchor->request.reset();
}

void clear_pin_retry_intent(PinLocalRetryState& retry) {
    retry.intent.reset();
    retry.intent_generation = fresh_pin_retry_token();
}

void cancel_pin_line_retry(PinLocalRetryState& retry, std::string_view reason) {
    if (retry.slot.running) {
        if (auto cancelled = retry.slot.running->cancel.cancel(); !cancelled) {
            write_error_line(std::string(reason) + "：" + cancelled.error().message().zh);
        }
    }
    ocr::cancel_local_retry_slot(retry.slot);
}

}  // namespace brivanta::pin_window
