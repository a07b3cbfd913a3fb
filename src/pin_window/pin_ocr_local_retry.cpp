#include "pin_window/pin_ocr_local_retry.hpp"

#include <memory>
#include <string>
#include <utility>

#include "ocr/recognition.hpp"
#include "ocr/retry/line_retry_texts.hpp"
#include "ocr/retry/local_candidate_rules.hpp"
#include "pin_window/pin_image_transform.hpp"
#include "pin_window/pin_ocr_find.hpp"
#include "pin_window/pin_recognition.hpp"
#include "pin_window/pin_text_actions.hpp"
#include "pin_window/pin_view.hpp"
#include "settings/preferences.hpp"

namespace brivanta::pin_window {

namespace {

constexpr std::uint32_t kRetryPadding = 4;

const PinOcrResult* current_result(const PinView& view) {
    return view.ocr().current_result(pin_ocr_content_signature(view));
}

// The keys go back to the pin with the candidate.
void drop_candidate(PinLocalRetryState& retry) {
    retry.candidate.reset();
    retry.candidate_focused = false;
}

core::BilingualText candidate_title(std::uint64_t line) {
    const auto n = std::to_string(line + 1);
    return {"第" + n + "行候选 · 原文保留", "Line " + n + " candidate · original kept"};
}

// The state for the installed result, made on the first start: an image's recognition within the
// retry budgets, of the content shown now.
PinLocalRetryState* ensure_retry_state(PinView& view) {
    auto& ocr = view.ocr();
    const PinOcrResult* installed = current_result(view);
    if (!installed || installed->source != PinOcrSource::local_text || !installed->layer || !ocr.text().on() ||
        !ocr::ocr_result_within_budgets(*installed->result)) {
        return nullptr;
    }
    if (ocr.panels().retry() && pin_local_retry_is_current(view)) return ocr.panels().retry();
    if (ocr.panels().retry()) ocr::cancel_local_retry_slot(ocr.panels().retry()->slot);
    PinLocalRetryState state;
    state.identity = std::make_shared<const PinRetryIdentity>(PinRetryIdentity{installed->result, installed->signature, ocr.generation()});
    state.profile = settings::load_settings(view.context().places).ocr_profile == settings::OcrProfile::small ? ocr::OcrProfile::Small
                                                                                                               : ocr::OcrProfile::Tiny;
    return &ocr.panels().start_retry(std::move(state));
}

bool selection_is(const PinView& view, ocr::TextLayerRange range) {
    const auto& selection = view.ocr().text().range();
    return selection && selection->start == range.start && selection->end == range.end;
}

ocr::RetryOutcome outcome_of(core::Result<ocr::OcrResult> recognised) {
    if (recognised) return std::move(*recognised);
    if (core::is_cancelled_error(recognised.error())) return ocr::RetryCancelled{};
    return recognised.error().message().zh;
}

void on_retry_finished(PinView& view, ui::Window& window, const ocr::RetryReceipt& receipt, core::Result<ocr::OcrResult> recognised) {
    sync_pin_local_retry(view, window);
    auto* retry = view.ocr().panels().retry();
    if (!retry) return;
    const bool allowed = pin_local_retry_can_act(view, window);
    const auto verdict = ocr::complete_local_retry(retry->slot, receipt, allowed, outcome_of(std::move(recognised)));
    switch (verdict) {
    case ocr::LocalRetryVerdict::Accepted:
        retry->running = false;
        retry->candidate = PinRetryCandidate{retry->slot.candidate->text};
        retry->candidate_focused = false;
        retry->status = {"拖选候选后 Ctrl+C；原文与标记保留", "Select candidate, then Ctrl+C; original kept"};
        break;
    case ocr::LocalRetryVerdict::Failed:
        retry->running = false;
        retry->status = ocr::line_retry_failed_text(retry->slot.failure.value_or(""));
        break;
    case ocr::LocalRetryVerdict::Cancelled:
    case ocr::LocalRetryVerdict::Stale:
        retry->running = false;
        drop_candidate(*retry);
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
    return ocr.panels().retry() && installed && installed->layer && ocr.text().on() && ocr.panels().retry()->identity &&
           ocr.panels().retry()->identity->result == installed->result &&
           same_pin_ocr_signature(ocr.panels().retry()->identity->signature, installed->signature) &&
           ocr.panels().retry()->identity->generation == ocr.generation();
}

bool pin_local_retry_can_act(const PinView& view, const ui::Window& window) {
    const auto focused = window.focused();
    if (!window.is_active() || !focused || *focused != view.focus_handle()) return false;
    if (!pin_local_retry_is_current(view) || !pin_text_layer_interactive(view, window)) return false;
    const auto& retry = *view.ocr().panels().retry();
    return !retry.running || !retry.running_range || selection_is(view, *retry.running_range);
}

void sync_pin_local_retry(PinView& view, ui::Window& window) {
    auto& ocr = view.ocr();
    if (!ocr.panels().retry()) return;
    if (!pin_local_retry_is_current(view)) {
        ocr::cancel_local_retry_slot(ocr.panels().retry()->slot);
        ocr.panels().drop_retry();
        return;
    }
    if (!window.is_active()) discard_pin_local_candidate(view);
}

void record_pin_retry_intent(PinView& view, ui::Window& window, ocr::TextLayerRange range) {
    PinLocalRetryState* retry = ensure_retry_state(view);
    if (!retry || !pin_local_retry_can_act(view, window) || !selection_is(view, range) || range.start >= range.end) return;
    const PinImageTransform transform = pin_image_transform(view, window);
    retry->intent = PinRetryIntent{range, retry->identity, transform.origin_x(), transform.origin_y(), transform.scale()};
    std::weak_ptr<PinView> weak = view.weak_from_this();
    window.on_next_frame([weak](ui::Window& w) {
        auto live = weak.lock();
        if (!live || !live->ocr().panels().retry() || !live->ocr().panels().retry()->intent) return;
        const PinRetryIntent intent = *std::exchange(live->ocr().panels().retry()->intent, std::nullopt);
        // A pin moved, zoomed or given another result since the click starts nothing.
        const PinImageTransform now = pin_image_transform(*live, w);
        if (intent.identity != live->ocr().panels().retry()->identity || now.origin_x() != intent.origin_x ||
            now.origin_y() != intent.origin_y || now.scale() != intent.scale) {
            return;
        }
        start_pin_line_retry(*live, w, intent.range);
    });
}

void start_pin_line_retry(PinView& view, ui::Window& window, ocr::TextLayerRange range) {
    sync_pin_local_retry(view, window);
    PinLocalRetryState* retry = ensure_retry_state(view);
    if (!retry || !pin_local_retry_can_act(view, window) || !selection_is(view, range)) return;
    const PinOcrResult* installed = current_result(view);
    const auto image = view.shown_frame();
    if (!image) return;
    const ocr::RetryImageRect area{0, 0, image->width, image->height};
    auto registration = ocr::begin_line_retry_request(retry->slot, retry->identity, true, true, *installed->result, range.start,
                                                      range.end, area, kRetryPadding);
    if (!registration) {
        view.show_status(ocr::local_retry_message(registration.error()));
        window.refresh();
        return;
    }
    auto crop = ocr::crop_line_for_retry(registration->plan, *image);
    if (!crop) {
        ocr::cancel_local_retry_slot(retry->slot);
        retry->status = ocr::local_retry_message(static_cast<std::uint8_t>(crop.error()));
        drop_candidate(*retry);
        retry->popup_open = true;
        window.refresh();
        return;
    }
    retry->title = candidate_title(registration->plan.line);
    retry->line = registration->plan.line;
    retry->status = ocr::line_retry_running_text();
    drop_candidate(*retry);
    retry->running = true;
    retry->running_range = range;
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
                if (auto* w = live->window()) on_retry_finished(*live, *w, receipt, std::move(recognised));
            })
        .detach();
    window.refresh();
}

void copy_pin_candidate(PinView& view, ui::Window& window) {
    auto* retry = view.ocr().panels().retry();
    if (!retry || !retry->candidate) return;
    const bool current = pin_local_retry_can_act(view, window) && retry->slot.candidate &&
                         ocr::local_candidate_matches(retry->slot.candidate->ticket, retry->slot.current, retry->identity);
    if (!current) {
        retry->status = {"候选已失效，请重试", "Candidate expired; retry"};
        window.refresh();
        return;
    }
    const auto& candidate = *retry->candidate;
    copy_pin_text(view, std::string(ocr::candidate_copy_range(candidate.text, candidate.start, candidate.end)), true);
    retry->status = {"候选已复制；贴图保持打开", "Candidate copied; pin stays open"};
    window.refresh();
}

void retry_pin_candidate_line(PinView& view, ui::Window& window) {
    const auto* retry = view.ocr().panels().retry();
    if (!retry || !retry->running_range) return;
    start_pin_line_retry(view, window, *retry->running_range);
}

void discard_pin_local_candidate(PinView& view) {
    auto* retry = view.ocr().panels().retry();
    if (!retry) return;
    retry->intent.reset();
    ocr::cancel_local_retry_slot(retry->slot);
    drop_candidate(*retry);
    retry->running = false;
    retry->running_range.reset();
    retry->popup_open = false;
    retry->status = {};
}

}  // namespace brivanta::pin_window
