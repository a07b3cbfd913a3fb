/*
 * Carries an action through pressed(), confirm(), paint() and commit(), with each step testing
 * again what the one before relied on. token_ numbers the renders and next_id_ the confirmed
 * actions, so the paint of an older element or the frame callback of a replaced action returns
 * without effect. The callbacks capture `this`, so the gate must stay at its address for as long
 * as they can run.
 */
#include "capture_window/ocr_retry_commit.hpp"

#include <cmath>
#include <utility>

namespace brivanta::capture_window {

bool painted_geometry_matches(const PaintedGeometry& painted, std::uint64_t token, core::SizeF viewport, float scale) {
    // A frame painted at scale 1.25 does not match a window now at 1.5, and a window of 0 by 0
    // fails even against itself.
    return painted.token == token && painted.viewport.width == viewport.width &&
           painted.viewport.height == viewport.height && painted.scale == scale && viewport.width > 0 &&
           viewport.height > 0 && std::isfinite(scale) && scale > 0;
}

bool commits_after_repaint(const capture_view::OcrPanelAction& action) {
    if (std::holds_alternative<capture_view::OcrPanelRetryLine>(action)) return true;
    const auto* hit = std::get_if<capture_view::OcrPanelCandidate>(&action);
    return hit && (hit->hit == capture_view::OcrCandidateHit::Copy || hit->hit == capture_view::OcrCandidateHit::Retry);
}

void RetryCommitGate::pressed(ui::Window& window, std::function<void()> dropped) {
    reset();
    press_focus_ = window.focused();
    // With nothing focused there is no focus to hold the press to, and the later confirm() drops
    // the action.
    if (!press_focus_) return;
    focus_watch_ = window.on_focus_change(*press_focus_, [this, dropped = std::move(dropped)](bool focused, ui::Window& w) {
        if (focused) return;
        dropped();
        drop();
        w.refresh();
    });
}

void RetryCommitGate::confirm(capture_view::OcrPanelAction action, ui::Window& window) {
    // Takes the press out, so a second confirm() without a new press finds none and resets.
    const auto focus = std::exchange(press_focus_, std::nullopt);
    // The focus must still be where the press found it.
    if (!focus || window.focused() != focus) return reset();
    // Geometry from before the release does not count; a paint after this point has to supply it.
    painted_.reset();
    confirmed_ = Confirmed{std::move(action), ++next_id_, focus};
    window.refresh();
}

void RetryCommitGate::reset() {
    drop();
    focus_watch_.reset();
}

void RetryCommitGate::drop() {
    confirmed_.reset();
    painted_.reset();
    press_focus_.reset();
}

ui::Element RetryCommitGate::track(ui::Element element, std::function<bool()> pointer_free,
                                   std::function<void(const capture_view::OcrPanelAction&)> commit) {
    const std::uint64_t token = ++token_;
    // Between this render and its paint no geometry is valid, so a commit that falls in the gap
    // drops its action.
    painted_.reset();
    return std::move(element).on_paint([this, token, pointer_free = std::move(pointer_free),
                                        commit = std::move(commit)](const ui::Bounds&, ui::Window& w) {
        paint(token, w, pointer_free(), commit);
    });
}

void RetryCommitGate::paint(std::uint64_t token, ui::Window& window, bool pointer_free,
                            std::function<void(const capture_view::OcrPanelAction&)> run) {
    if (token != token_) return;
    if (confirmed_ && (!window.is_active() || window.focused() != confirmed_->focus)) return reset();
    const auto viewport = window.viewport_size();
    const float scale = window.scale_factor();
    const PaintedGeometry now{token, {viewport.width, viewport.height}, scale};
    // `now` is compared with its own values, so this comes down to the range checks on size and
    // scale.
    if (pointer_free && painted_geometry_matches(now, token, now.viewport, scale)) {
        painted_ = now;
    } else {
        painted_.reset();
    }
    // If the pointer was not free, the action stays confirmed and a later paint can still queue
    // it. `scheduled` keeps further paints from queueing it twice.
    if (!confirmed_ || !painted_ || confirmed_->scheduled) return;
    confirmed_->scheduled = true;
    window.on_next_frame([this, id = confirmed_->id, run = std::move(run)](ui::Window& w) {
        commit(id, w, run);
    });
}

void RetryCommitGate::commit(std::uint64_t id, ui::Window& window,
                             const std::function<void(const capture_view::OcrPanelAction&)>& run) {
    if (!confirmed_ || confirmed_->id != id) return;
    // The state is emptied before the checks and the run: a failed check discards the action for
    // good, and a running action may start a new press on this gate.
    const auto confirmed = std::move(*confirmed_);
    confirmed_.reset();
    focus_watch_.reset();
    const auto viewport = window.viewport_size();
    if (!painted_ ||
        !painted_geometry_matches(*painted_, token_, {viewport.width, viewport.height}, window.scale_factor()) ||
        window.focused() != confirmed.focus)
        return;
    run(confirmed.action);
}

}  // namespace brivanta::capture_window
