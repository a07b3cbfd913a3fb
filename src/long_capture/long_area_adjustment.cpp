/*
 * Runs a change of the captured area as a state machine with two parts: mode_ follows the drag,
 * check_ the session's verdict after it. begin validates a gesture, move turns pointer positions
 * into rectangles, and end either finishes a live move or stores the last valid rectangle in
 * pending_. After a paused drag, advance must be called with successive snapshots: it submits
 * pending_ once the session has settled, then compares the region the session reports. cancel can
 * leave at any of these stages. Nothing here draws; each step returns the text and border for the
 * caller to show.
 */
#include "long_capture/long_area_adjustment.hpp"

#include <limits>

#include <fmt/format.h>

namespace brivanta::long_capture {

namespace {

using long_clip::AreaHandle;
using long_clip::LongPhase;
using long_clip::MoveConstraint;

AdjustmentStep say(core::BilingualText text, std::optional<core::DesktopRect> border = std::nullopt) {
    return {std::move(text), border};
}

// The refusal the producer gives while it still finishes a read it had begun.
bool still_settling(const core::Error& error) { return error.message().zh == "请先等待采集完全暂停再调整选区"; }

}  // namespace

AdjustmentStep LongAreaAdjustment::begin(long_clip::LongCaptureSession& session, const long_clip::LongSnapshot& now,
                                         const long_clip::LongStitchConfig& stitch, std::uint64_t gesture_id,
                                         core::Point<std::int32_t> pointer, AreaHandle handle) {
    // Also refuses while a check is outstanding, so a second gesture cannot overwrite pending_
    // before the session has answered for the first.
    if (active()) return say({"请先完成当前操作", "Finish the current action first"});
    const bool running = now.phase == LongPhase::Capturing;
    if (!(running || now.phase == LongPhase::Paused) || now.height == 0 || now.pending_region || now.busy) {
        return say({"请等待当前采集完成后调整选区", "Wait for the current capture to finish before adjusting the area"});
    }
    if (running && handle != AreaHandle::Move) return say({"暂停后可调整选区尺寸", "Pause to resize the area"});
    const auto bounds = session.capture_bounds();
    if (!bounds) return say(core::BilingualText::untranslated("采集器尚未初始化"));
    // The smallest length along the scroll axis is both fixed bands plus 64: bands of 80 and 40
    // give 184, and absent bands count as 0. The sum is made in 64 bits and clamped afterwards, so
    // large bands cannot wrap to a tiny minimum.
    const std::uint64_t bands = std::uint64_t{stitch.leading_band.value_or(0)} + stitch.trailing_band.value_or(0) + 64;
    const auto min_along = static_cast<std::uint32_t>(std::min<std::uint64_t>(bands, std::numeric_limits<std::uint32_t>::max()));
    const MoveConstraint constraint =
        !running ? MoveConstraint::Free : (stitch.horizontal ? MoveConstraint::Horizontal : MoveConstraint::Vertical);
    auto gesture = long_clip::check_area_gesture(
        {gesture_id, now.region, pointer, handle, constraint, *bounds, stitch.horizontal, min_along});
    if (!gesture) return say(gesture.error().message());
    gesture_ = *gesture;
    // before_ is where a cancelled live drag returns to. last_sent_ starts at the same region, so
    // a release without any valid move ends on the original area.
    before_ = last_sent_ = now.region;
    if (running) {
        mode_ = Mode::live;
        return say({"沿滚动方向拖动选区，长图实时拼接 · Esc 回到原位",
                    "Drag the area along the scroll direction; the long image keeps stitching · Esc returns"});
    }
    mode_ = Mode::paused;
    return say({"调整选区 · 松开确认，Esc 取消", "Adjusting area · release to confirm, Esc cancels"});
}

AdjustmentStep LongAreaAdjustment::move(long_clip::LongCaptureSession& session, core::Point<std::int32_t> pointer) {
    if (mode_ == Mode::none || !gesture_) return {};
    auto rect = long_clip::resolve_area_gesture_rect(*gesture_, pointer.x, pointer.y);
    // A refused point leaves last_sent_ alone, so the drag carries on from the last valid
    // rectangle.
    if (!rect) return say(rect.error().message());
    if (mode_ == Mode::paused) {
        // While paused only the border follows the pointer; the session hears of the new area
        // later, from advance.
        last_sent_ = *rect;
        return say({fmt::format("调整选区 {} × {} · 松开确认，Esc 取消", rect->width, rect->height),
                    fmt::format("Adjusting area {} × {} · release to confirm, Esc cancels", rect->width, rect->height)},
                   *rect);
    }
    // Pointer events that resolve to the same rectangle are not sent to the session again.
    if (*rect == last_sent_) return {};
    if (auto moved = session.move_area_live(*rect); !moved) return say(moved.error().message());
    // Recorded only after the session accepted the move, so end reports a rectangle the session
    // really took.
    last_sent_ = *rect;
    return {std::nullopt, *rect};
}

AdjustmentStep LongAreaAdjustment::end(long_clip::LongCaptureSession& session, core::Point<std::int32_t> pointer) {
    if (mode_ == Mode::none) return {};
    // The end point's own refusal changes nothing: the last valid rectangle stands.
    (void)move(session, pointer);
    // Read after the final move, which returns early once mode_ is none.
    const Mode ended = mode_;
    mode_ = Mode::none;
    gesture_.reset();
    if (ended == Mode::live) return say({"选区已移动，继续采集", "Area moved; still capturing"}, last_sent_);
    // The last valid rectangle when the end point itself was refused.
    pending_ = last_sent_;
    // From here check_ alone keeps active() true, although the gesture is over.
    check_ = Check::waiting_for_pause;
    return say({"正在等待采集暂停，随后验证新选区…", "Waiting for capture to pause before checking the new area…"},
               last_sent_);
}

AdjustmentStep LongAreaAdjustment::cancel(long_clip::LongCaptureSession& session, const long_clip::LongSnapshot& now) {
    // Live moves have already been applied to the session, so undoing them takes another move,
    // unlike a paused drag.
    if (mode_ == Mode::live) {
        mode_ = Mode::none;
        gesture_.reset();
        (void)session.move_area_live(before_);
        return say({"选区已回到原位，继续采集", "Area returned; still capturing"}, before_);
    }
    if (mode_ == Mode::none && check_ == Check::none) return {};
    // Only a submitted request has to be withdrawn; during waiting_for_pause the session has not
    // been asked yet. If the withdrawal is refused, check_ stays submitted and advance still
    // collects the verdict.
    if (mode_ == Mode::none && check_ == Check::submitted) {
        if (auto withdrawn = session.cancel_area_change(); !withdrawn) return say(withdrawn.error().message());
    }
    mode_ = Mode::none;
    gesture_.reset();
    finish_check();
    return say({"已取消调整，保留原长图", "Adjustment canceled; the original long image is kept"}, now.region);
}

AdjustmentStep LongAreaAdjustment::advance(long_clip::LongCaptureSession& session, const long_clip::LongSnapshot& now) {
    if (check_ == Check::none || mode_ != Mode::none) return {};
    // Stopping ends the check in either state, and the border goes back to the region the snapshot
    // reports.
    if (now.phase == LongPhase::Stopping || now.phase == LongPhase::Stopped) {
        finish_check();
        return say({fmt::format("{}；采集已停止，保留最后成功的长图", now.status.zh),
                    fmt::format("{}; capturing stopped, keeping the last good long image", now.status.en)},
                   now.region);
    }
    // Failed counts as settled just like Paused, so a failure does not leave the check waiting for
    // a pause.
    const bool settled =
        (now.phase == LongPhase::Paused || now.phase == LongPhase::Failed) && !now.pending_region && !now.busy;
    if (!settled) return {};
    switch (check_) {
        case Check::waiting_for_pause: {
            // A drag that ended where it began needs no check, so it finishes without a status
            // line.
            if (*pending_ == now.region) {
                finish_check();
                return {std::nullopt, now.region};
            }
            auto asked = session.request_area_change(*pending_, false);
            // The snapshot can look settled while the session still finishes a read. pending_ and
            // check_ are kept, so a later advance asks again. The refusal is recognised by its
            // exact Chinese text, so rewording it at its source would turn this retry into a
            // failed adjustment.
            if (!asked && still_settling(asked.error())) return {};
            if (!asked) {
                finish_check();
                const auto& e = asked.error().message();
                return say({fmt::format("调整失败：{}；原长图保留", e.zh),
                            fmt::format("Adjustment failed: {}; the original long image is kept", e.en)},
                           now.region);
            }
            check_ = Check::submitted;
            return say({"正在验证新选区首帧… · Esc 保留原图", "Checking the first frame of the new area… · Esc keeps the original"});
        }
        case Check::submitted: {
            // Compared before finish_check, which resets pending_.
            const bool confirmed = now.region == *pending_;
            finish_check();
            if (confirmed) return say({"新选区已生效", "The new area is active"}, now.region);
            // The session's own line says what failed and that the long image and area stayed.
            return say(now.status, now.region);
        }
        case Check::none: break;
    }
    return {};
}

}  // namespace brivanta::long_capture
