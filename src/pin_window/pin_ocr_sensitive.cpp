/*
 * Takes a click on the sensitive-text panel from press to effect and turns the ticked candidates
 * into one mask in the pin's annotation document. A press installs a snapshot in the sensitive
 * cell, the release arms it, and the commit takes it out by ticket and acts on its hit. At each
 * stage the source and layout are worked out again from the live view and compared with the
 * snapshot, so a click made on one recognition or image position does not act on another. The cell
 * also remembers the layout its panel was painted with, and a click needs that to match too.
 */
#include "pin_window/pin_ocr_sensitive.hpp"

#include <vector>

#include "annotation/tool_styles.hpp"
#include "ocr/sensitive/sensitive_finder.hpp"
#include "ocr/sensitive/sensitive_mask.hpp"
#include "pin_window/pin_annotation.hpp"
#include "pin_window/pin_image_transform.hpp"
#include "pin_window/pin_ocr_find.hpp"
#include "pin_window/pin_ocr_local_retry.hpp"
#include "pin_window/pin_panel_clicks.hpp"
#include "pin_window/pin_recognition.hpp"
#include "pin_window/pin_text_actions.hpp"
#include "pin_window/pin_view.hpp"
#include "render/scene_build.hpp"
#include "toolbar/theme.hpp"

namespace brivanta::pin_window {

namespace {

const std::string kSourceChanged = "敏感文字来源已改变";

// Null when the app has no theme state, so a source can still be built without one.
std::shared_ptr<const int> theme_token(const PinView& view) {
    ui::App& app = view.app();
    return app.has_global<theme::ThemeState>() ? app.global<theme::ThemeState>().change_token : nullptr;
}

// False also when the pin has no reviewable source at all, for example after text selection was
// turned off.
bool source_matches(const PinView& view, const PinSensitiveSource& source) {
    const auto current = pin_sensitive_source_if_current(view);
    return current && same_pin_sensitive_source(*current, source);
}

void focus_pin(PinView& view, ui::Window& window) {
    if (window.is_active()) window.focus(view.focus_handle());
}

// The review is built from the live result but stored with the source of the clicked snapshot;
// that stored source is what the check before each render and the masking compare with the pin
// later.
void open_review(PinView& view, const PinSensitiveAction& action, ui::Window& window) {
    const auto source = pin_sensitive_source_if_current(view);
    if (!source) return;
    auto& ocr = view.ocr();
    // The review and the find bar take the same corner: opening one closes the other.
    clear_pin_find_actions(view);
    ocr.panels().close_find();
    discard_pin_local_candidate(view, kRetrySensitiveReason);
    ocr.panels().open_sensitive(PinSensitiveReview{ocr::new_sensitive_review(*source->result), action.layout.source});
    ocr.panels().sensitive_cell()->clear();
    focus_pin(view, window);
}

}  // namespace

std::optional<PinSensitiveSource> pin_sensitive_source_if_current(const PinView& view) {
    const auto& ocr = view.ocr();
    const PinOcrResult* installed = ocr.current_result(pin_ocr_content_signature(view));
    // The null test must come first because the later ones read through `installed`. Results from
    // QR codes or text pins are refused, as is a result without a text layer.
    if (!installed || installed->source != PinOcrSource::local_text || !installed->layer || !ocr.text().on() ||
        !view.current_frame() || !ocr::sensitive_scan_input_is_valid(*installed->result)) {
        return std::nullopt;
    }
    const auto& frame = *view.current_frame();
    return PinSensitiveSource{installed->signature, installed->result, ocr.generation(), frame.width, frame.height,
                              theme_token(view)};
}

std::optional<PinSensitiveLayoutKey> pin_sensitive_layout_key(const PinView& view, const ui::Window& window) {
    auto source = pin_sensitive_source_if_current(view);
    if (!source) return std::nullopt;
    const PinImageTransform transform = pin_image_transform(view, window);
    const ui::Size viewport = window.viewport_size();
    PinSensitiveLayoutKey key;
    key.window_width = viewport.width;
    key.window_height = viewport.height;
    key.window_scale = transform.scale_factor;
    key.origin_x = transform.origin_x();
    key.origin_y = transform.origin_y();
    key.scale = transform.scale();
    key.visible = pin_visible_image_rect(transform);
    // Written as a negated comparison so that a not-a-number extent would be refused along with
    // zero and negative ones.
    if (!(key.visible.width > 0) || !(key.visible.height > 0)) return std::nullopt;
    key.source = std::move(*source);
    return key;
}

// Installing a press passes true for `press`; arming, committing and masking pass false and so
// also need the text layer to be interactive.
bool pin_sensitive_readiness(const PinView& view, const ui::Window& window, bool press) {
    const bool focus = pin_holds_keyboard(view, window);
    const bool idle = view.ocr().text().on() && !pin_is_busy(view) && !(view.chrome() && view.chrome()->menu_shown()) &&
                      !pin_annotation_edit_in_progress(view);
    if (!focus || !idle) return false;
    return press || pin_text_layer_interactive(view, window);
}

bool pin_sensitive_action_is_current(const PinView& view, const PinSensitiveAction& action, const ui::Window& window,
                                     bool press) {
    if (!pin_sensitive_readiness(view, window, press)) return false;
    const auto key = pin_sensitive_layout_key(view, window);
    if (!key || !same_pin_sensitive_layout(*key, action.layout)) return false;
    // The lock stops only apply: on a locked pin the review can still be opened, ticked and
    // cancelled.
    if (action.hit == PinSensitiveHit::apply && view.flags().locked()) return false;
    return true;
}

PinSensitiveAction pin_sensitive_action_snapshot(const PinView& view, PinSensitiveHit hit, std::uint64_t index,
                                                 annotation::Tool tool, const PinSensitiveLayoutKey& layout) {
    PinSensitiveAction action;
    action.hit = hit;
    action.index = index;
    action.tool = tool;
    action.layout = layout;
    // Ties an apply to the review that was open when the element was drawn. With no review open,
    // as for the element that opens one, the token keeps its default.
    if (view.ocr().panels().sensitive()) action.review_token = view.ocr().panels().sensitive()->review.token;
    return action;
}

void install_or_arm_pin_sensitive_action(PinView& view, bool arm, const PinSensitiveAction& snapshot, ui::Window& window) {
    auto& cell = *view.ocr().panels().sensitive_cell();
    if (!arm) {
        // Cleared before the checks, so a press they refuse leaves no earlier click pending
        // either. The painted layout has to survive this call, since the next lines compare with
        // it.
        cell.clear();
        const auto& painted = cell.painted();
        if (!painted || !same_pin_sensitive_layout(*painted, snapshot.layout)) return;
        if (!pin_sensitive_action_is_current(view, snapshot, window, true)) return;
        const auto focused = window.focused();
        // The press is tied to the focused element so that losing focus can drop it; with nothing
        // focused there is nothing to watch.
        if (!focused) return;
        // Names this one press. The callbacks hand it back to `drop`, which clears the cell only
        // if that press is still the pending one, so a late callback cannot remove a newer press.
        auto owner = new_panel_token();
        const auto drop = [](PinView& live, const SharedPanelToken& pressed) {
            auto& current = *live.ocr().panels().sensitive_cell();
            if (press_still_pending(current, pressed)) current.clear();
        };
        std::vector<ui::Subscription> subscriptions;
        subscriptions.push_back(on_press_focus_loss(window, *focused, view.weak_from_this(), owner, drop));
        subscriptions.push_back(window.observe_activation(
            [weak = view.weak_from_this(), owner, drop](bool active, ui::Window& w) {
                auto live = weak.lock();
                // Only deactivation drops the press; becoming active changes nothing. The view is
                // held weakly because the window can call this after the pin is gone.
                if (active || !live) return;
                drop(*live, owner);
                w.refresh();
            }));
        cell.install(std::move(owner), snapshot, std::move(subscriptions));
        return;
    }
    const PinSensitiveAction* pending = cell.pending();
    // The stored press is checked here, not just the new snapshot: the release must hit the same
    // element and the press must still fit the pin. Otherwise the click is abandoned.
    if (pending && cell.installed() && same_pin_sensitive_hit(*pending, snapshot) &&
        pin_sensitive_action_is_current(view, *pending, window, false)) {
        cell.arm();
    } else {
        cell.clear();
    }
    window.refresh();
}

void commit_pin_sensitive_action(PinView& view, const PanelTicket& ticket, ui::Window& window) {
    auto& cell = *view.ocr().panels().sensitive_cell();
    auto taken = cell.take(ticket);
    if (!taken || !pin_sensitive_action_is_current(view, *taken, window, false)) return;
    // Resetting the panel state forgets the painted layout, so a commit deferred past a reset
    // stops here.
    const auto& painted = cell.painted();
    if (!painted || !same_pin_sensitive_layout(*painted, taken->layout)) return;
    switch (taken->hit) {
    case PinSensitiveHit::open: open_review(view, *taken, window); break;
    case PinSensitiveHit::toggle:
        // The index comes from the snapshot, so it is checked against the review open now: with 3
        // candidates, index 2 is toggled and index 3 is ignored.
        if (auto* sensitive = view.ocr().panels().sensitive(); sensitive && taken->index < sensitive->review.ticked.size()) {
            ocr::set_sensitive_match_ticked(sensitive->review, taken->index, !sensitive->review.ticked[taken->index]);
            view.ocr().panels().sensitive_cell()->clear();
        }
        break;
    case PinSensitiveHit::apply:
        // No error means either a committed mask or no rectangles to cover. After an error the
        // review is still open, which is why the message offers cancel or retry.
        if (const auto error = apply_pin_sensitive_masking(view, *taken, taken->tool, window)) {
            view.show_status({"敏感文字处理失败：" + *error + "；可取消或重试", "Sensitive text failed: " + *error + "; cancel or retry"});
        }
        break;
    case PinSensitiveHit::cancel: close_pin_sensitive_review(view); break;
    }
    window.refresh();
}

// Works in stages: check the source and review, place the rectangles, enter annotation editing,
// build the mask, try a render, then commit. The document receives the mask only in the commit, so
// each earlier stage can still refuse.
std::optional<std::string> apply_pin_sensitive_masking(PinView& view, const PinSensitiveAction& action, annotation::Tool tool,
                                                       ui::Window& window) {
    const auto source = pin_sensitive_source_if_current(view);
    if (!source) return kSourceChanged;
    if (!same_pin_sensitive_source(*source, action.layout.source) || !pin_sensitive_readiness(view, window, false) ||
        view.flags().locked()) {
        return "敏感文字确认已失效";
    }
    auto& ocr = view.ocr();
    if (!ocr.panels().sensitive()) return "敏感候选已关闭";
    // Refuses a snapshot taken from a different review, even if the recognised source is the same.
    if (action.review_token != ocr.panels().sensitive()->review.token) return "敏感候选身份缺失";
    const auto& review = ocr.panels().sensitive()->review;
    const auto rects = ocr::selected_sensitive_rects(review, same_pin_sensitive_source(ocr.panels().sensitive()->opened_on, *source),
                                                     source->result->text, action.review_token);
    if (!rects) return "敏感候选选择已改变";
    // The recognition covered the whole shown image.
    const core::Rect<std::int32_t> area{0, 0, static_cast<std::int32_t>(source->image_width),
                                        static_cast<std::int32_t>(source->image_height)};
    auto placed = ocr::sensitive_rects_to_image(*rects, area, source->image_width, source->image_height);
    if (!placed) return "敏感候选几何越界或无效";
    // Nothing to cover counts as success, and returning before the edit is entered avoids creating
    // a layer for it.
    if (placed->empty()) return std::nullopt;

    // Must be read before the edit is entered, which can create the layer. Failures after that
    // drop only a layer made by this call; one that existed before holds the pin's own annotations
    // and stays.
    const bool had_layer = view.annotations().layer() != nullptr;
    const auto drop_new_layer = [&] {
        if (!had_layer) view.annotations().drop_layer();
    };
    if (auto made = pin_enter_annotation_edit(view); !made) return made.error().message().zh;
    // Dropping the layer ends the use of this reference, so the failure paths below return only
    // text held in locals.
    PinAnnotationLayer& layer = *view.annotations().layer();
    // The layer's canvas may start before the shown part (a capture pin draws over its whole capture).
    for (auto& rect : *placed) {
        // With `visible.x` at 100, a rectangle at x 20 of the shown image moves to x 120 on the
        // canvas.
        rect.x += static_cast<float>(layer.visible.x);
        rect.y += static_cast<float>(layer.visible.y);
    }
    auto& document = layer.editor.document;
    const auto mask = ocr::build_sensitive_mask(document, action.review_token, *placed, tool, annotation::tool_default_style(tool));
    // Two different failures: an error carries its own message, while a successful but empty value
    // means there was no mask to build.
    if (!mask || !*mask) {
        drop_new_layer();
        return mask ? std::string("敏感候选为空") : mask.error().message().zh;
    }
    // This object list serves the trial render; the document itself is changed by the commit
    // further down.
    const auto objects = ocr::objects_with_sensitive_mask(**mask, document);
    if (!objects) {
        drop_new_layer();
        return "贴图文档已改变";
    }
    // A trial render first: a mask that cannot be drawn is not committed.
    const auto scene = render::build_scene(layer.scene ? layer.scene : render::new_empty_scene(), *objects, layer.source);
    if (!scene->failure_messages.empty()) {
        const std::string first = scene->failure_messages.front();
        drop_new_layer();
        return first;
    }
    if (!ocr::commit_sensitive_mask(**mask, document, true, action.review_token, true)) {
        drop_new_layer();
        return "敏感文字文档已改变";
    }
    redraw_pin_annotations(view, window);
    // The image under the recognition changed: the result, its review and its find bar go.
    reset_pin_recognition(view);
    view.show_status({"敏感文字已处理；Ctrl+Z 撤销整批", "Sensitive text applied; Ctrl+Z undoes the batch"});
    return std::nullopt;
}

void drop_unarmed_pin_sensitive_click(PinView& view, ui::Window& window) {
    drop_unarmed_click_after_frame(*view.ocr().panels().sensitive_cell(), window, view.weak_from_this(),
                                   [](PinView& live, const SharedPanelToken& owner) {
                                       auto& cell = *live.ocr().panels().sensitive_cell();
                                       // An armed click is left for its commit.
                                       if (press_still_unarmed(cell, owner)) cell.clear();
                                   });
}

// Both steps are needed: clearing the cell alone keeps the painted layout, and a new press could
// still match it.
void reset_pin_sensitive_state(PinView& view) {
    view.ocr().panels().sensitive_cell()->clear();
    view.ocr().panels().sensitive_cell()->set_painted(std::nullopt);
}

void close_pin_sensitive_review(PinView& view) {
    reset_pin_sensitive_state(view);
    view.ocr().panels().close_sensitive();
}

bool handle_pin_sensitive_escape(PinView& view, const ui::KeyDownEvent& key, ui::Window&) {
    // Returning false leaves the key unused here, so with the menu shown the review stays open.
    if (key.key != "escape" || !view.ocr().panels().sensitive() || (view.chrome() && view.chrome()->menu_shown())) return false;
    close_pin_sensitive_review(view);
    return true;
}

void check_pin_sensitive_before_render(PinView& view, ui::Window& window) {
    auto& ocr = view.ocr();
    // Runs before the pending click is looked at, because closing the review also empties the
    // cell.
    if (ocr.panels().sensitive() && (!ocr.text().on() || view.jobs().any() || !source_matches(view, ocr.panels().sensitive()->opened_on))) {
        close_pin_sensitive_review(view);
    }
    auto& cell = *ocr.panels().sensitive_cell();
    if (const PinSensitiveAction* pending = cell.pending();
        pending && !pin_sensitive_action_is_current(view, *pending, window, cell.installed() != nullptr)) {
        cell.clear();
    }
}

}  // namespace brivanta::pin_window
