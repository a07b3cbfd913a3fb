/*
 * Decides, from each stitched frame, whether auto-scroll waits, sends one wheel step or stops. All
 * state lives in the pacer the caller holds. A SendStep decision changes no step counters itself:
 * the caller reports the step through note_auto_scroll_step, which sets the fence that later
 * frames must pass. The stop check can also run between frames, so the time limits hold even when
 * no frame arrives. The speed rises slowly after good matches and drops at once after poor or late
 * ones.
 */
#include "long_clip/auto_scroll_pacer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::long_clip {
namespace {

using Seconds = std::chrono::duration<double>;

// Speed 1 waits 100 ms between steps, speed 10 waits 10 ms.
Seconds step_interval(double speed) { return Seconds(0.1 / speed); }

// The settling time shrinks with the square root of the speed, so more slowly than the step
// interval: 30 ms at speed 1, 15 ms at speed 4.
bool still_settling(double speed, PacerClock::time_point last_movement, PacerClock::time_point now) {
    return Seconds(now - last_movement) < Seconds(0.03 / std::sqrt(speed));
}

void slow_down(AutoScrollSpeed& s) {
    // `slowed` limits the cut to one per step, however many poor frames follow: 5.0 drops to 3.0
    // once, and 1.2 stops at the floor of 1.0. The next noted step clears the flag.
    if (!s.slowed) s.speed = std::max(s.speed * 0.6, 1.0);
    s.good_steps = 0;
    s.verdict = 0;
    s.slowed = true;
}

bool within(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

void judge_step_response(AutoScrollSpeed& s, const std::optional<StitchMatchQuality>& quality, bool moved,
                         Seconds elapsed) {
    // A late answer counts as a poor one. The limit is 200 ms at speed 1; at speed 10 the 30 ms
    // floor makes it 60 ms.
    if (elapsed > 2 * std::max(step_interval(s.speed), Seconds(0.03))) slow_down(s);
    if (!quality) {
        if (moved) s.verdict = 0;
        return;
    }
    const StitchMatchQuality& q = *quality;
    // Two bars apply: failing this one slows down, while passing it but missing the stricter one
    // below keeps the speed and breaks the run of good steps. An error of 3 with full ratios is
    // such a middle case.
    const bool acceptable = q.unique && within(q.error, 0, 4) && within(q.matched_ratio, 0.8, 1.0) &&
                            within(q.overlap_ratio, 0.45, 1.0);
    if (!acceptable) {
        slow_down(s);
        return;
    }
    if (!moved) return;
    const bool good = within(q.error, 0, 2) && within(q.matched_ratio, 0.9, 1.0) && within(q.overlap_ratio, 0.65, 1.0);
    // A verdict of 0 stays until the next step, so a later good frame cannot make up for a bad
    // one.
    if (s.verdict == 1 || s.verdict == 2) s.verdict = good ? 1 : 0;
}

// Wrapping to 0 would make new movement look older than the count stored at the last step.
std::uint64_t saturating_increment(std::uint64_t v) { return v == std::numeric_limits<std::uint64_t>::max() ? v : v + 1; }

AutoScrollDecision stop_with(AutoScrollPhase code, core::BilingualText message) {
    return {AutoScrollDecision::Kind::Stop, AutoScrollStop{code, std::move(message)}};
}

AutoScrollDecision settings_changed() {
    return stop_with(AutoScrollPhase::Off, {"采集配置已变更，自动滚动已停止", "Capture settings changed; auto-scroll stopped"});
}

AutoScrollDecision wait_or(std::optional<AutoScrollStop> stop) {
    if (stop) return {AutoScrollDecision::Kind::Stop, std::move(stop)};
    return {};
}

}  // namespace

AutoScrollPacer AutoScrollPacer::start(std::uint64_t config, bool reverse, PacerClock::time_point now) {
    AutoScrollPacer pacer;
    pacer.started = now;
    pacer.config = config;
    pacer.reverse = reverse;
    return pacer;
}

std::optional<AutoScrollStop> check_auto_scroll_stop(const AutoScrollPacer& p, PacerClock::time_point now) {
    if (p.unmatched_since && Seconds(now - *p.unmatched_since) >= Seconds(0.5))
        return AutoScrollStop{AutoScrollPhase::Unstable,
                              {"未找到可靠重叠，已停止自动滚动；请回到上一段再慢慢滚动",
                               "No reliable overlap found; auto-scroll stopped. Go back a bit and scroll slowly"}};
    if (!p.baseline && Seconds(now - p.started) >= Seconds(5.0))
        return AutoScrollStop{AutoScrollPhase::NoMotion,
                              {"页面尚未形成可靠基线，自动滚动已停止", "No reliable baseline from the page; auto-scroll stopped"}};
    // No movement since the last step was sent. Skipped during a run of rejected frames, which has
    // its own shorter limit above.
    if (!p.unmatched_since && p.movements <= p.movements_at_step && p.wheel_units > 119 && p.last_step &&
        Seconds(now - *p.last_step) >= Seconds(2.5))
        return AutoScrollStop{AutoScrollPhase::NoMotion,
                              {"页面未继续移动，可能到达边界或不响应；自动滚动已停止并保留结果",
                               "The page stopped moving (end reached or unresponsive); auto-scroll stopped, result kept"}};
    return std::nullopt;
}

AutoScrollDecision check_auto_scroll_config(const AutoScrollPacer& pacer, std::uint64_t config,
                                            PacerClock::time_point now) {
    if (config != pacer.config) return settings_changed();
    return wait_or(check_auto_scroll_stop(pacer, now));
}

// To be called once for each step sent; it settles the verdict on the previous step before opening
// a new one.
void note_auto_scroll_step(AutoScrollPacer& p, std::uint64_t fence, PacerClock::time_point now) {
    AutoScrollSpeed& s = p.speed;
    if (s.verdict == 1) {
        // Two good steps add 0.5, up to 10. An unjudged step (2) leaves the count alone, a bad one
        // resets it.
        if (!s.slowed && ++s.good_steps >= 2) {
            s.speed = std::min(s.speed + 0.5, 10.0);
            s.good_steps = 0;
        }
    } else if (s.verdict == 0) {
        s.good_steps = 0;
    }
    s.verdict = 2;
    s.slowed = false;
    // Restarts at 120 once the page has moved; otherwise the unanswered units add up, capped at
    // 65,535.
    p.wheel_units = p.movements > p.movements_at_step
                        ? kWheelStepUnits
                        : static_cast<std::uint16_t>(std::min<unsigned>(p.wheel_units + kWheelStepUnits, 0xffff));
    p.movements_at_step = p.movements;
    p.steps = saturating_increment(p.steps);
    p.last_step = now;
    p.fence = fence;
    p.last_sequence = fence;
    p.phase = AutoScrollPhase::AwaitingFrame;
}

AutoScrollDecision observe_auto_scroll_frame(AutoScrollPacer& p, std::uint64_t config, std::uint64_t sequence,
                                             StitchOutcome outcome, std::int32_t motion, std::int64_t position,
                                             const std::optional<StitchMatchQuality>& quality,
                                             PacerClock::time_point now) {
    if (config != p.config) return settings_changed();
    // Old or repeated frames, and those up to the fence, must not be taken for the answer to the
    // latest step.
    if (sequence <= p.last_sequence || (p.last_step && sequence <= p.fence)) return {};
    p.last_sequence = sequence;
    if (outcome == StitchOutcome::Rejected) {
        slow_down(p.speed);
        p.phase = AutoScrollPhase::Recovering;
        // Keeps the time of the first rejection, so the half second covers the whole run; the next
        // accepted frame clears it.
        if (!p.unmatched_since) p.unmatched_since = now;
        return wait_or(check_auto_scroll_stop(p, now));
    }
    if (outcome == StitchOutcome::Limit)
        return stop_with(AutoScrollPhase::Off, {"已达到长截图上限，自动滚动已停止", "Long capture limit reached; auto-scroll stopped"});
    p.unmatched_since.reset();
    const bool moved = p.has_position && position != p.position;
    // In reverse the position should fall, otherwise rise; a step the wrong way in either position
    // or motion stops the scroll.
    const bool wrong_position = moved && (p.reverse ? position > p.position : position < p.position);
    const bool wrong_motion = motion != 0 && (p.reverse ? motion > 0 : motion < 0);
    if (wrong_position || wrong_motion)
        return stop_with(AutoScrollPhase::Blocked,
                         {"检测到与设置相反的滚动，自动滚动已停止；仍可手动继续采集",
                          "Scrolling opposite to the setting detected; auto-scroll stopped. You can keep scrolling "
                          "manually"});
    if (p.last_step && p.wheel_units != 0) judge_step_response(p.speed, quality, moved && motion != 0, now - *p.last_step);
    // The first accepted frame counts as a movement too, which lifts the count above 0 and opens
    // the gate for the first step.
    if (!p.baseline || outcome == StitchOutcome::Added || moved) {
        p.movements = saturating_increment(p.movements);
        p.last_movement = now;
    }
    p.has_position = true;
    p.position = position;
    p.baseline = true;
    // Checked after the counters are updated, so movement in this very frame prevents a no-motion
    // stop.
    if (auto stop = check_auto_scroll_stop(p, now)) return wait_or(std::move(stop));
    if (p.movements > p.movements_at_step || p.wheel_units <= 119) {
        p.phase = AutoScrollPhase::Settling;
        if (now - p.last_step.value_or(p.started) < step_interval(p.speed.speed)) return {};
        // A frame that brought movement has just set `last_movement` to now and therefore waits
        // here; the step goes out on a later frame without movement.
        if (p.last_movement && still_settling(p.speed.speed, *p.last_movement, now)) return {};
        return {AutoScrollDecision::Kind::SendStep, std::nullopt};
    }
    p.phase = AutoScrollPhase::AwaitingFrame;
    return {};
}

core::BilingualText auto_scroll_progress_text(AutoScrollPhase phase) {
    switch (phase) {
        case AutoScrollPhase::Settling:
            return {"等待可靠页面停止移动后继续细步滚动…", "Waiting for the page to settle before the next small step…"};
        case AutoScrollPhase::AwaitingFrame:
            return {"已发送半格，等待页面响应和可靠匹配…", "Half step sent; waiting for the page to respond and match…"};
        case AutoScrollPhase::Recovering:
            return {"页面尚未可靠匹配，暂不继续滚动…", "No reliable match yet; paused scrolling…"};
        default: return {};
    }
}

}  // namespace brivanta::long_clip
