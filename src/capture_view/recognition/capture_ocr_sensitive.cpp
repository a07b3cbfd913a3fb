/*
 * Runs the review of sensitive text in the shown recognition, from the scan through ticking to one
 * mask object in the drawing. Opening stores the review together with the document revision; the
 * key, click and apply paths each cancel it first if the result, its text or that revision has
 * moved on. Applying goes from ticked findings to canvas regions, a mask, a trial render and only
 * then the commit, so each earlier failure leaves the document untouched. After a commit the whole
 * result is closed, and the review goes with it.
 */
#include "capture_view/recognition/capture_ocr_sensitive.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "annotation/tool_styles.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "ocr/sensitive/sensitive_mask.hpp"
#include "ocr/sensitive/sensitive_review_keys.hpp"
#include "render/scene_build.hpp"

namespace brivanta::capture_view {

namespace {

const core::BilingualText kFailurePrefix{"敏感文字处理失败：", "Sensitive text failed: "};

core::BilingualText failure(const core::BilingualText& reason) {
    return {kFailurePrefix.zh + reason.zh, kFailurePrefix.en + reason.en};
}

// The shown text the review must still read.
const std::string* current_text(const CaptureView& view) {
    // The pointer leads into the shown result and is good only as long as that result is; fetch it
    // anew after anything that may close the result.
    if (!view.recognised.ocr() || !view.recognised.ocr()->shown.result) return nullptr;
    return &view.recognised.ocr()->shown.result->text;
}

}  // namespace

bool open_sensitive_review(CaptureView& view) {
    // A stale result is closed first, so the input check below judges only what is still shown.
    // The state is dereferenced after that check.
    close_stale_ocr_result(view);
    if (!ocr_layer_takes_input(view) || ocr_layer_dragging(view)) return false;
    auto& state = *view.recognised.ocr();
    state.find.reset();
    state.panel.close_popups();
    // The revision is stored beside the review so that any later change to the drawing makes the
    // review stale, even if the text is the same.
    state.sensitive = CaptureSensitiveReview{ocr::new_sensitive_review(*state.shown.result), view.editing.editor().document.revision};
    set_status(view, {"请检查敏感候选并逐项勾选，再确认马赛克或模糊；未勾选不处理",
                      "Review and select candidates, then apply mosaic or blur; unselected items stay"});
    return true;
}

void cancel_sensitive_review(CaptureView& view) {
    if (view.recognised.ocr()) view.recognised.ocr()->sensitive.reset();
}

bool sensitive_review_is_current(const CaptureView& view) {
    if (!view.recognised.ocr() || !view.recognised.ocr()->sensitive || !ocr_result_is_current(view)) return false;
    // The text is compared by content, not by address, so an equal text passes and a changed one
    // does not.
    const auto* text = current_text(view);
    return text && *text == view.recognised.ocr()->sensitive->review.text &&
           view.recognised.ocr()->sensitive->opened_revision == view.editing.editor().document.revision;
}

void close_stale_sensitive_review(CaptureView& view) {
    if (view.recognised.ocr() && view.recognised.ocr()->sensitive && !sensitive_review_is_current(view)) cancel_sensitive_review(view);
}

bool handle_sensitive_review_key(CaptureView& view, const ui::KeyDownEvent& key, CaptureHost& host) {
    if (!view.recognised.ocr() || !view.recognised.ocr()->sensitive) return false;
    const auto& m = key.modifiers;
    // Decoding comes before the stale check, so a key that means nothing to the review passes
    // through without cancelling it.
    const auto command = ocr::decode_sensitive_review_key(key.key, {m.control, m.alt, m.shift, m.platform, m.function});
    if (command == ocr::ReviewCommand::NotAReviewKey) return false;
    close_stale_sensitive_review(view);
    // The review was cancelled just now: the redraw removes it from the screen, and the key is
    // reported as not consumed so that others may use it.
    if (!view.recognised.ocr() || !view.recognised.ocr()->sensitive) {
        host.redraw();
        return false;
    }
    // A held key moves the focus again; it never toggles, selects or cancels twice.
    if (key.is_repeat && !ocr::review_command_repeats(command)) return true;
    // The key is consumed without effect here, so it does not reach another handler while the
    // review is open but cannot act.
    if (!ocr_layer_takes_input(view) || ocr_layer_dragging(view)) return true;
    auto& review = view.recognised.ocr()->sensitive->review;
    switch (command) {
    case ocr::ReviewCommand::Previous: ocr::move_sensitive_focus(review, ocr::ReviewFocusStep::Previous); break;
    case ocr::ReviewCommand::Next: ocr::move_sensitive_focus(review, ocr::ReviewFocusStep::Next); break;
    case ocr::ReviewCommand::First: ocr::move_sensitive_focus(review, ocr::ReviewFocusStep::First); break;
    case ocr::ReviewCommand::Last: ocr::move_sensitive_focus(review, ocr::ReviewFocusStep::Last); break;
    case ocr::ReviewCommand::Toggle: ocr::toggle_focused_sensitive_match(review); break;
    case ocr::ReviewCommand::SelectAll: ocr::tick_all_sensitive_matches(review); break;
    case ocr::ReviewCommand::Cancel: cancel_sensitive_review(view); break;
    case ocr::ReviewCommand::NotAReviewKey: break;
    }
    host.redraw();
    return true;
}

bool toggle_sensitive_finding(CaptureView& view, std::uint64_t index) {
    close_stale_sensitive_review(view);
    if (!view.recognised.ocr() || !view.recognised.ocr()->sensitive || !ocr_layer_takes_input(view)) return false;
    auto& review = view.recognised.ocr()->sensitive->review;
    // The check guards the read of the tick below; for three findings the indexes 0 to 2 pass and
    // 3 is refused with the focus unmoved.
    if (index >= review.ticked.size()) return false;
    ocr::set_sensitive_focus(review, index);
    return ocr::set_sensitive_match_ticked(review, index, !review.ticked[index]);
}

std::optional<core::BilingualText> apply_sensitive_masking(CaptureView& view, annotation::Tool tool) {
    close_stale_sensitive_review(view);
    if (!view.recognised.ocr() || !view.recognised.ocr()->sensitive || !ocr_layer_takes_input(view)) return std::nullopt;
    // Reports a failure and keeps the review with its ticks, so the user can try again. Paths that
    // cancel the review instead return none and set no status.
    const auto fail = [&](const core::BilingualText& reason) {
        const auto text = failure(reason);
        set_status(view, text);
        return text;
    };
    const auto* text = current_text(view);
    if (!text) return fail(core::BilingualText::untranslated("敏感候选正文失效"));
    auto& state = *view.recognised.ocr();
    const auto token = state.sensitive->review.token;
    // The selection is checked against the text as it is now and the review's token; a refusal
    // cancels the review silently.
    const auto rects = ocr::selected_sensitive_rects(state.sensitive->review, true, *text, token);
    if (!rects) {
        cancel_sensitive_review(view);
        return std::nullopt;
    }
    const auto& area = state.shown.recognised_area;
    // The rectangles are relative to the recognised area, while the mask is placed on the canvas,
    // so the area's position and size go along.
    const auto placed = ocr::offset_sensitive_regions(
        *rects, {static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.width),
                 static_cast<float>(area.height)});
    if (!placed) return fail(placed.error().message());
    auto& document = view.editing.writable_editor().document;
    const auto mask = ocr::build_sensitive_mask(document, token, *placed, tool, annotation::tool_default_style(tool));
    if (!mask) return fail(mask.error().message());
    // No error but no mask either: nothing is committed, and the review stays open.
    if (!*mask) return std::nullopt;
    // This gives the list of objects as it would be with the mask, for the trial render; the
    // document itself is still unchanged.
    const auto objects = ocr::objects_with_sensitive_mask(**mask, document);
    if (!objects) {
        cancel_sensitive_review(view);
        return std::nullopt;
    }
    // A trial render first: a mask that cannot be drawn is not committed.
    const auto previous = view.scene.scene() ? view.scene.scene() : render::new_empty_scene();
    const auto scene = render::build_scene(previous, *objects, view.frozen.source());
    if (!scene->failure_messages.empty()) {
        std::string joined;
        // Several messages are joined with semicolons, so "a" and "b" become "a;b".
        for (const auto& message : scene->failure_messages) joined += (joined.empty() ? "" : ";") + message;
        return fail(core::BilingualText::untranslated(joined));
    }
    // Whether the review is current is asked again right at the commit, after the mask and trial
    // render, and the token is passed with it; a refusal cancels the review.
    if (!ocr::commit_sensitive_mask(**mask, document, sensitive_review_is_current(view), token, true)) {
        cancel_sensitive_review(view);
        return std::nullopt;
    }
    // The review lives in the recognition state, so it must not be used past this point. The
    // status is set after the close, so the success message is the last one written.
    close_capture_ocr_result(view);
    set_status(view, {"敏感文字区域已处理，可一次撤销", "Selected regions applied; one undo restores them"});
    return std::nullopt;
}

}  // namespace brivanta::capture_view
