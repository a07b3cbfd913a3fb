/*
 * Decides which window, or which control inside it, the pointer is on, and turns that into a hover
 * target, a selection rectangle and a feedback frame. Pointer moves keep, repick or drop the
 * stored stack of nested layers; query_control_layers fills it from a cache or asks the probe,
 * whose answer comes back through apply_control_probe_reply with the context it was asked in.
 * Wheel steps move through the stack and force a query when it does not reach deep enough. One
 * query is in flight at a time, and a generation number raised by each reset rules out replies to
 * earlier queries.
 */
#include "detection/capture_control_selection.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "settings/ui_language.hpp"

namespace brivanta::detection {
namespace {

using namespace std::chrono_literals;

// One age limit for three uses: repicking in a stack, serving a cached answer, and leaving a
// resting pointer without a new query.
constexpr auto kFreshFor = 750ms;
constexpr auto kQueryInterval = 16ms;
constexpr auto kRetryAfter = 120ms;
// Slightly longer than kRetryAfter, so the deadline has already passed when the timer runs; a
// timer firing before it would find no retry due.
constexpr auto kRetryTimer = 125ms;
constexpr std::size_t kCacheEntries = 32;
// Bounds the wheel sum in both directions, which also keeps its conversion to a 32-bit step count
// in range.
constexpr float kWheelLimit = 128.0F;

// A window that moved or changed size counts as another one, since answers hold rectangles that
// fitted its old place. The title is not compared.
bool same_identity(const WindowTarget& a, const WindowTarget& b) {
    return a.rect == b.rect && a.window_rect == b.window_rect && a.window == b.window &&
           a.process_id == b.process_id && a.thread_id == b.thread_id;
}

// Layers run from the innermost at the front to the outermost at the back.
bool innermost_holds(const std::vector<ControlLayer>& layers, CanvasPoint point) {
    return !layers.empty() && core::contains(layers.front().rect, point);
}

// An index past the end answers false, so callers may pass one that no longer fits the stack.
bool layer_holds(const ControlLayerState& state, std::size_t index, CanvasPoint point) {
    return index < state.answer.layers.size() &&
           core::contains(state.answer.layers[index].rect, point);
}

// Far edges are exclusive: on a desktop 1920 wide, x 1900 with width 20 fits and width 21 does
// not. The sums are 64-bit because x + width may exceed 32 bits.
bool inside_desktop(const core::Rect<std::int32_t>& rect, const core::DesktopRect& desktop) {
    return rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0 &&
           std::int64_t{rect.x} + rect.width <= std::int64_t{desktop.width} &&
           std::int64_t{rect.y} + rect.height <= std::int64_t{desktop.height};
}

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = std::int64_t{a} + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::string kind_label(ControlSource source) {
    switch (source) {
    case ControlSource::UiaControlView:
    case ControlSource::UiaRawView:
        return std::string(settings::pick_ui_text("界面控件", "UI control"));
    case ControlSource::NativeChildWindows:
        return std::string(settings::pick_ui_text("窗口控件", "Window control"));
    case ControlSource::WindowOnly:
        break;
    }
    // Reached by WindowOnly and by a value outside the enumeration, so every source has a label.
    return std::string(settings::pick_ui_text("窗口", "Window"));
}

// An empty string counts as blank too, because all_of over no characters is true.
bool blank(const std::optional<std::string>& text) {
    return !text || std::all_of(text->begin(), text->end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}

// Values above the signed maximum are cut to it instead of turning negative: 3'000'000'000 becomes
// 2'147'483'647.
std::int32_t signed_extent(std::uint32_t v) {
    return static_cast<std::int32_t>(
        std::min<std::uint32_t>(v, std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t unsigned_extent(std::int32_t v) { return static_cast<std::uint32_t>(std::max(v, 0)); }

core::Rect<std::int32_t> signed_rect(const core::Rect<std::uint32_t>& rect) {
    return {signed_extent(rect.x), signed_extent(rect.y), signed_extent(rect.width),
            signed_extent(rect.height)};
}

} // namespace

// On failure probe_ is left as it was, and query_control_layers has not yet noted the point as
// queried, so a later call tries again.
bool ThreadControlProbeLink::start() {
    auto probe = spawn_control_probe();
    if (!probe) return false;
    probe_ = std::move(*probe);
    return true;
}

void ThreadControlProbeLink::note_target(const core::DesktopRect& desktop,
                                         const WindowTarget* target,
                                         core::Point<std::int32_t> screen_point) {
    if (probe_) note_control_probe_target(*probe_, desktop, target, screen_point);
}

void ThreadControlProbeLink::arm() {
    if (probe_) arm_control_probe(*probe_);
}

// Passes the pending answer on together with the context of its query, which is what lets the
// reply be matched to the state of that moment. Without a probe nothing is delivered, so start has
// to succeed first.
void ThreadControlProbeLink::send(const core::DesktopRect& desktop, const WindowTarget& target,
                                  core::Point<std::int32_t> screen_point,
                                  ControlQueryContext context) {
    if (!probe_) return;
    deliver_(send_control_probe_query(*probe_, desktop, target, screen_point), std::move(context));
}

// The host is asked for the time during construction, so it must already be able to answer.
CaptureControlSelection::CaptureControlSelection(CaptureControlSetup setup,
                                                 ControlSelectionHost& host,
                                                 ControlProbeLink& probe)
    : setup_(std::move(setup)), host_(host), probe_(probe), feedback_(host.now()) {}

// The host is asked anew at each call, so the gate can close between a query and its reply; both
// ends therefore test it.
bool CaptureControlSelection::gate_open() const {
    return armed_ && host_.control_detection_allowed();
}

const WindowTarget* CaptureControlSelection::window_under_pointer() const {
    return window_target_at(setup_.windows, pointer_);
}

// Canvas pixels to screen pixels; none when the sum leaves the 32-bit range.
std::optional<core::Point<std::int32_t>> CaptureControlSelection::screen_point() const {
    // The desktop's origin may be negative: canvas x 100 with origin -1920 is screen x -1820.
    // Adding in 64 bits lets the range check see the true sum.
    const std::int64_t x = std::int64_t{pointer_.x} + setup_.desktop.x;
    const std::int64_t y = std::int64_t{pointer_.y} + setup_.desktop.y;
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    if (x < lo || x > hi || y < lo || y > hi) return std::nullopt;
    return core::Point<std::int32_t>{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

// Both axes are half-open: with a width of 1920, x 1919 is on the desktop and 1920 is off it.
bool CaptureControlSelection::pointer_on_desktop() const {
    return pointer_.x >= 0 && pointer_.y >= 0 &&
           std::int64_t{pointer_.x} < std::int64_t{setup_.desktop.width} &&
           std::int64_t{pointer_.y} < std::int64_t{setup_.desktop.height};
}

FeedbackPointer CaptureControlSelection::feedback_pointer(const WindowTarget* window) const {
    return {pointer_, window != nullptr, window ? window->window : platform::NativeWindow{0}};
}

void CaptureControlSelection::note_feedback(const WindowTarget* window, ControlInstant now) {
    feedback_.note_feedback_pointer(feedback_pointer(window), now);
}

// Drops the whole steps still waiting for a deeper answer and the fraction of a notch together;
// steps left behind would be applied to the next stack that is installed.
void CaptureControlSelection::clear_wheel() {
    pending_steps_ = 0;
    wheel_accumulator_ = 0.0F;
}

// The deferred re-query and the retry share one timer: while one waits, later requests are ignored.
void CaptureControlSelection::schedule(std::chrono::nanoseconds delay) {
    if (requery_scheduled_) return;
    // run_deferred_requery clears this flag, so each delay handed to the host has to end in that
    // call before another can be scheduled.
    requery_scheduled_ = true;
    host_.schedule_requery(delay);
}

// The flag is cleared first because the query may itself need to schedule another delay. Waiting
// wheel steps force the query.
void CaptureControlSelection::run_deferred_requery() {
    requery_scheduled_ = false;
    query_control_layers(pending_steps_ != 0);
}

// Records the pointer and decides what becomes of the stored stack: kept while its chosen layer
// still holds the pointer, repicked when another layer does, dropped otherwise. It sends no query
// itself.
void CaptureControlSelection::update_pointer_window_target(CanvasPoint pointer) {
    pointer_ = pointer;
    const WindowTarget* window = window_under_pointer();
    const ControlInstant now = host_.now();
    note_feedback(window, now);

    if (!layers_) {
        clear_wheel();
        return;
    }
    auto& state = *layers_;
    const bool same_window = window != nullptr && window->window == state.window_handle;
    if (same_window && layer_holds(state, state.index, pointer_)) {
        // A control layer stays valid anywhere inside its rectangle, while a WindowOnly answer
        // counts just for the screen point it was asked at.
        if (state.answer.source != ControlSource::WindowOnly) return;
        if (const auto point = screen_point(); point && *point == state.answer.point) return;
    }

    if (stack_reusable(state, window, now)) {
        // Searching from the front finds the innermost layer that holds the pointer: with button,
        // panel and window, leaving the button but not the panel gives index 1.
        for (std::size_t i = 0; i < state.answer.layers.size(); ++i) {
            if (!core::contains(state.answer.layers[i].rect, pointer_)) continue;
            state.index = i;
            state.wheel_chosen = false;
            state.repicked = true;
            clear_wheel();
            // Forgetting the queried point makes the next query due even if the pointer returns to
            // where it was last asked.
            last_queried_point_.reset();
            return;
        }
    }
    layers_.reset();
    clear_wheel();
}

// Whether pointer movement alone may move the stack's index to another of its layers.
bool CaptureControlSelection::stack_reusable(const ControlLayerState& state,
                                             const WindowTarget* window,
                                             ControlInstant now) const {
    // The stack must come from the same unmoved window, desktop and generation and be younger than
    // kFreshFor. Its last layer has to be the window's own rectangle and each layer has to lie on
    // the desktop; otherwise its geometry no longer describes what is under the pointer.
    return window != nullptr && window->window == state.window_handle && setup_.auto_snap &&
           gate_open() && state.answer.source != ControlSource::WindowOnly &&
           state.desktop == setup_.desktop && state.generation == generation_ &&
           same_identity(state.window, *window) && now - state.made_at < kFreshFor &&
           pointer_on_desktop() && state.index < state.answer.layers.size() &&
           state.answer.layers.back().rect == window->rect &&
           std::all_of(state.answer.layers.begin(), state.answer.layers.end(),
                       [&](const ControlLayer& layer) {
                           return inside_desktop(layer.rect, setup_.desktop);
                       });
}

// Must run before best_cached is called without its age check, as query_control_layers does.
void CaptureControlSelection::prune_cache(ControlInstant now) {
    std::erase_if(cache_, [&](const ControlCacheEntry& entry) {
        return now - entry.applied >= kFreshFor || entry.desktop != setup_.desktop;
    });
}

// Newest first; the smallest innermost area wins, the newest among equals.
const ControlCacheEntry* CaptureControlSelection::best_cached(const WindowTarget& window,
                                                              ControlInstant now,
                                                              bool check_age) const {
    const ControlCacheEntry* best = nullptr;
    for (auto it = cache_.rbegin(); it != cache_.rend(); ++it) {
        const auto& entry = *it;
        if (entry.desktop != setup_.desktop || !same_identity(entry.window, window)) continue;
        if (check_age && now - entry.applied >= kFreshFor) continue;
        if (!entry.answer.leaf || !entry.answer.complete ||
            !innermost_holds(entry.answer.layers, pointer_))
            continue;
        // The strict comparison keeps the newer of two equals: areas 400, 300, 300 from newest to
        // oldest give the first 300.
        if (!best ||
            entry.answer.layers.front().rect.area() < best->answer.layers.front().rect.area())
            best = &entry;
    }
    return best;
}

// The answer reaches down to a leaf that holds the pointer, so asking again or stepping further
// inward would gain nothing yet.
bool CaptureControlSelection::finished_fresh(const ControlLayerState& state,
                                             ControlInstant now) const {
    return state.answer.complete && state.answer.leaf &&
           innermost_holds(state.answer.layers, pointer_) && now - state.made_at < kFreshFor;
}

bool CaptureControlSelection::query_due(bool force, ControlInstant now) const {
    // Not even a forced query passes this; apply_control_probe_reply sends the follow-up if the
    // pointer has moved meanwhile.
    if (query_in_flight_) return false;
    const auto current = current_control_layers();
    // A wheel choice at any index rests here, and so does an innermost layer that was not
    // repicked. Other stacks go on to the tests of point, retry and age.
    if (!force && current && finished_fresh(*current, now) &&
        (current->wheel_chosen || (current->index == 0 && !current->repicked)))
        return false;
    if (!last_queried_point_ || *last_queried_point_ != pointer_) return true;
    if (force) return true;
    // The count allows one retry per resting point, because query_control_layers raises it when it
    // uses the deadline up.
    if (retry_deadline_ && now >= *retry_deadline_ && retry_count_ == 0) return true;
    // A stack under a resting pointer is asked for again once it is 750 ms old. Without a current
    // stack, the same point is left to the retry.
    return current && now - current->made_at >= kFreshFor;
}

// Brings the probe and the feedback up to date, shows a cached answer if it beats the current
// stack, then sends a query if one is due and the last is at least kQueryInterval old. Each early
// return leaves the later state untouched, so the next call can pick up from there.
void CaptureControlSelection::query_control_layers(bool force) {
    const ControlInstant now = host_.now();
    const WindowTarget* window = window_under_pointer();
    const auto point = screen_point();
    // A running probe hears of the target even when no query follows, for instance with the gate
    // closed. A point outside the 32-bit screen range cannot be passed on, so the probe is armed
    // without one.
    if (probe_.started()) {
        if (!point) {
            probe_.arm();
        } else {
            probe_.note_target(setup_.desktop, window, *point);
        }
    }
    note_feedback(window, now);

    if (!gate_open()) {
        // Resets once per closing of the gate; without the flag each pointer move would raise the
        // generation again.
        if (!reset_done_) reset_control_detection();
        return;
    }
    reset_done_ = false;
    // Without auto-snap, controls are looked up just when the wheel asks for them.
    if (!force && !setup_.auto_snap) return;
    if (window == nullptr) return;

    prune_cache(now);
    const auto current = current_control_layers();
    // A cached answer must not push out a layer the user chose with the wheel or an innermost
    // layer that is already complete. Without auto-snap any current stack stays.
    const bool keep_current =
        current && (!setup_.auto_snap || current->wheel_chosen ||
                    (current->answer.source != ControlSource::WindowOnly && current->index == 0 &&
                     current->answer.complete && current->answer.leaf && !current->repicked));
    if (!keep_current) {
        if (const auto* cached = best_cached(*window, now, false)) {
            // The stack takes the time its answer was applied rather than the present one, so
            // serving it from the cache does not extend its life.
            layers_ = ControlLayerState{cached->answer, *window,         setup_.desktop,
                                        generation_,    cached->applied, 0,
                                        window->window, false,           false};
            host_.redraw();
        }
    }

    if (!query_due(force, now)) return;

    // At an unchanged point an expired deadline is used up here and counted; a new point starts
    // with its own retry.
    if (last_queried_point_ && *last_queried_point_ == pointer_) {
        if (retry_deadline_ && now >= *retry_deadline_) {
            retry_deadline_.reset();
            ++retry_count_;
        }
    } else {
        retry_deadline_.reset();
        retry_count_ = 0;
    }

    // Too early a query is put off rather than lost: 5 ms after the last one, the timer is set for
    // the remaining 11 ms.
    if (last_query_time_) {
        const auto elapsed = now - *last_query_time_;
        if (elapsed < kQueryInterval) {
            schedule(
                std::chrono::duration_cast<std::chrono::nanoseconds>(kQueryInterval - elapsed));
            return;
        }
    }

    if (!point) return;
    if (!probe_.started() && !probe_.start()) return;
    probe_.note_target(setup_.desktop, window, *point);
    // The flag, point and time are set before sending, so a reply delivered during the send would
    // find them in place and clear the flag properly.
    query_in_flight_ = true;
    last_queried_point_ = pointer_;
    last_query_time_ = now;
    // The context freezes what the reply is later checked against: window, desktop, generation and
    // both forms of the point.
    probe_.send(setup_.desktop, *window, *point,
                ControlQueryContext{*window, setup_.desktop, generation_, pointer_, *point,
                                    window->window});
}

// From `start`, one layer that holds the pointer per step: outward for positive steps, inward for
// negative. Stops where no further layer holds it; `steps` keeps what could not be taken.
std::optional<std::size_t> CaptureControlSelection::walk(const ControlLayerState& state,
                                                         std::size_t start,
                                                         std::int32_t& steps) const {
    // With four layers that all hold the pointer, start 1 and steps 5 end at index 3 with 3 steps
    // left. The answer is always a value, start itself if no step could be taken, so callers read
    // it without a test.
    std::size_t index = start;
    while (steps != 0) {
        std::optional<std::size_t> next;
        if (steps > 0) {
            for (std::size_t i = index + 1; i < state.answer.layers.size(); ++i) {
                if (core::contains(state.answer.layers[i].rect, pointer_)) {
                    next = i;
                    break;
                }
            }
        } else {
            // Testing before decrementing lets the unsigned index reach 0 without wrapping around.
            for (std::size_t i = index; i-- > 0;) {
                if (core::contains(state.answer.layers[i].rect, pointer_)) {
                    next = i;
                    break;
                }
            }
        }
        if (!next) break;
        index = *next;
        steps += steps > 0 ? -1 : 1;
    }
    return index;
}

// The answer tells whether the wheel turn was taken: false when the gate is closed, the value is
// not finite, or no window or screen point is there. A turn too small for a whole step still
// counts as taken.
bool CaptureControlSelection::step_control_layer(float notches) {
    if (!gate_open() || !std::isfinite(notches)) return false;
    const ControlInstant now = host_.now();

    auto current = current_control_layers();
    if (!current) {
        const WindowTarget* window = window_under_pointer();
        const auto point = screen_point();
        if (window == nullptr || !point) return false;
        // With nothing to step through, the window itself becomes a one-layer stack. It is neither
        // leaf nor complete, so the code below asks the probe for the layers inside.
        const ControlProbeResult bare{{ControlLayer{window->title, window->rect}},
                                      *point,
                                      false,
                                      false,
                                      ControlSource::WindowOnly};
        layers_ = ControlLayerState{bare, *window,        setup_.desktop, generation_, now,
                                    0,    window->window, true,           false};
    }
    auto& state = *layers_;

    // Fractions add up over calls: 0.75 kept and 0.5 new make 1.25, so one step is taken and 0.25
    // stays. Turning back first uses up what is kept.
    const float sum =
        std::clamp(wheel_accumulator_ + std::clamp(notches, -kWheelLimit, kWheelLimit),
                   -kWheelLimit, kWheelLimit);
    const float whole = std::trunc(sum);
    wheel_accumulator_ = sum - whole;
    const auto steps = static_cast<std::int32_t>(whole);
    if (steps == 0) return true;

    // Steps still waiting for an answer are counted in, so one step outward cancels one that waits
    // inward: -2 and +1 leave -1.
    std::int32_t remaining = saturating_add(steps, pending_steps_);
    state.index = *walk(state, state.index, remaining);

    bool need_probe = false;
    // Inward steps are left over when the stack ends too early. They lapse if it already reaches a
    // fresh leaf; otherwise they wait in pending_steps_ for a deeper answer.
    if (remaining < 0) {
        if (finished_fresh(state, now)) {
            remaining = 0;
        } else {
            need_probe = true;
        }
    } else {
        // Outward steps past the outermost layer lapse, as nothing lies beyond it. A query is
        // still needed if the innermost layer misses the pointer, since the stack was then read
        // for another spot.
        remaining = 0;
        need_probe = !innermost_holds(state.answer.layers, pointer_);
    }
    state.wheel_chosen = true;
    pending_steps_ = remaining;
    host_.redraw();

    if (need_probe || state.answer.source == ControlSource::WindowOnly) {
        last_queried_point_.reset();
        query_control_layers(true);
    }
    return true;
}

// Takes the reply in stages: test whether it still belongs to the present state, cache it, install
// it as the stack, then arrange a retry or a follow-up query. A failed or outdated reply skips the
// middle stages but still reaches the last ones.
void CaptureControlSelection::apply_control_probe_reply(const ControlProbeReply& reply,
                                                        const ControlQueryContext& context) {
    // Cleared ahead of every check, because query_due refuses all queries while it is set,
    // whatever the reply was worth.
    query_in_flight_ = false;
    const ControlInstant now = host_.now();
    const WindowTarget* window = window_under_pointer();

    // A reply from before a reset, for another desktop or for a changed window is not used. Over a
    // repicked stack it must also be for the pointer's present position, or it could replace the
    // newer pick with an older view.
    const bool considered = gate_open() && context.desktop == setup_.desktop &&
                            context.generation == generation_ && window != nullptr &&
                            same_identity(*window, context.window) &&
                            !(layers_ && layers_->repicked && pointer_ != context.pointer);
    bool satisfying = false;
    if (considered && reply && reply->point == context.screen_point && !reply->layers.empty()) {
        const auto& answer = *reply;
        // Answers are cached even if the pointer has left their innermost layer, since it may come
        // back while they are fresh. Partial or window-only ones would hide controls from
        // best_cached.
        if (answer.leaf && answer.complete && answer.source != ControlSource::WindowOnly) {
            cache_.push_back({context.window, answer, now, context.desktop});
            while (cache_.size() > kCacheEntries)
                cache_.pop_front();
        }

        // The pointer may have moved since the query as long as the innermost layer still holds
        // it; a window-only answer needs the very same point.
        const bool installable =
            gate_open() && context.desktop == setup_.desktop &&
            window->window == context.window_handle && context.generation == generation_ &&
            innermost_holds(answer.layers, pointer_) &&
            (answer.source != ControlSource::WindowOnly || pointer_ == context.pointer);
        if (installable) {
            ControlLayerState fresh{answer,
                                    context.window,
                                    context.desktop,
                                    context.generation,
                                    now,
                                    0,
                                    context.window_handle,
                                    false,
                                    false};
            // A wheel choice outlives the new answer: the layer with the same rectangle is looked
            // up, and the waiting steps go on from it. After one notch inward on a bare window, a
            // reply of button, panel and window matches the window at index 2, and the step of -1
            // selects the panel.
            const bool old_wheel = layers_ && layers_->wheel_chosen;
            std::optional<std::size_t> start;
            std::int32_t steps = pending_steps_;
            if (old_wheel && layers_->window_handle == context.window_handle) {
                const auto& chosen = layers_->answer.layers[layers_->index].rect;
                for (std::size_t i = 0; i < fresh.answer.layers.size(); ++i) {
                    if (fresh.answer.layers[i].rect == chosen &&
                        core::contains(fresh.answer.layers[i].rect, pointer_)) {
                        start = i;
                        break;
                    }
                }
            }
            // With no earlier choice to follow, auto-snap starts at the innermost layer and manual
            // mode at the outermost. Steps counted from a lost choice are dropped, because they
            // would mean another layer here.
            if (!start) {
                start = setup_.auto_snap ? 0 : fresh.answer.layers.size() - 1;
                if (old_wheel) steps = 0;
            }
            // If the starting layer misses the pointer, the previous stack and the waiting steps
            // stay as they are.
            if (layer_holds(fresh, *start, pointer_)) {
                fresh.index = *walk(fresh, *start, steps);
                fresh.wheel_chosen = old_wheel || pending_steps_ != 0;
                // Steps that walk could not take lapse here, so one query is made for them and not
                // a chain of queries.
                pending_steps_ = 0;
                layers_ = std::move(fresh);
                satisfying = answer.complete && answer.source != ControlSource::WindowOnly;
            }
        }
    }

    // Another try is made if the pointer rests where it was asked and no retry has been used. With
    // the reply at 1000 ms the deadline is 1120 and the timer is due at about 1125, when query_due
    // lets it through.
    if (!satisfying && pointer_ == context.pointer && retry_count_ == 0 && setup_.auto_snap) {
        retry_deadline_ = now + kRetryAfter;
        schedule(kRetryTimer);
    }

    if (gate_open()) {
        // Moves made while the query was in flight could send none of their own, so the new
        // position is asked for here. A reply that no longer belonged also needs a replacement.
        if (pointer_ != context.pointer || !considered) query_control_layers(pending_steps_ != 0);
    } else {
        pending_steps_ = 0;
    }
    host_.redraw();
}

// Gives a copy of the stack if its chosen layer is still valid for the pointer and the window
// under it. A stack that fails stays stored, so stepping and the display have to ask here instead
// of reading layers_ directly.
std::optional<ControlLayerState> CaptureControlSelection::current_control_layers() const {
    if (!layers_ || !layer_holds(*layers_, layers_->index, pointer_)) return std::nullopt;
    if (layers_->answer.source == ControlSource::WindowOnly) {
        const auto point = screen_point();
        if (!point || *point != layers_->answer.point) return std::nullopt;
    }
    const WindowTarget* window = window_under_pointer();
    if (window == nullptr || window->window != layers_->window_handle) return std::nullopt;
    return layers_;
}

// The gate has to be marked open first, or the query would end in a reset.
void CaptureControlSelection::arm_control_detection() {
    armed_ = true;
    query_control_layers(false);
}

void CaptureControlSelection::disarm_control_detection() {
    armed_ = false;
    reset_control_detection();
}

// Raising the generation makes a reply still under way unusable and the stored stack unfit for
// repicking. The in-flight flag stays set until that reply arrives, and the layers and the cache
// are kept.
void CaptureControlSelection::reset_control_detection() {
    ++generation_;
    reset_done_ = true;
    feedback_.reset_control_hover();
    if (probe_.started()) probe_.arm();
    last_queried_point_.reset();
    retry_deadline_.reset();
    retry_count_ = 0;
    clear_wheel();
}

// The auto-snap choice is carried over from the old setup, so it must be read before setup_ is
// replaced. Layers and cached answers go too, as their rectangles describe the earlier desktop.
void CaptureControlSelection::reset_control_detection_for_refresh(CaptureControlSetup setup) {
    setup.auto_snap = setup_.auto_snap;
    setup_ = std::move(setup);
    reset_control_detection();
    cache_.clear();
    layers_.reset();
}

// The cache stays, so the next query may install a fresh cached answer again.
void CaptureControlSelection::drop_control_layers() { layers_.reset(); }

// The current layer state when the hover target may show it: always without auto-snap, else
// when its layer was chosen with the wheel or it is the innermost layer of a complete answer that
// pointer movement did not repick.
std::optional<ControlLayerState> CaptureControlSelection::offered_control_layers() const {
    auto state = current_control_layers();
    if (state && (!setup_.auto_snap || state->wheel_chosen ||
                  (state->index == 0 && state->answer.complete && !state->repicked)))
        return state;
    return std::nullopt;
}

// Tries the offered layer, then a cached control if auto-snap is on, then the window. The last
// case alone sets window_level, which hover_selection reads as no control having been found.
std::optional<HoverTarget> CaptureControlSelection::hover_target() const {
    if (const auto state = offered_control_layers()) {
        const auto& layer = state->answer.layers[state->index];
        return HoverTarget{blank(layer.label) ? kind_label(state->answer.source) : *layer.label,
                           layer.rect, false};
    }
    const WindowTarget* window = window_under_pointer();
    if (window == nullptr) return std::nullopt;
    if (setup_.auto_snap) {
        // Ages are checked here because this const method cannot prune the cache first.
        if (const auto* cached = best_cached(*window, host_.now(), true)) {
            const auto& layer = cached->answer.layers.front();
            return HoverTarget{blank(layer.label) ? kind_label(cached->answer.source)
                                                  : *layer.label,
                               layer.rect, false};
        }
    }
    return HoverTarget{window->title, window->rect, true};
}

// Gives the target as it would be selected: steadied by the feedback while auto-snap has just a
// window to offer, then fitted to the monitors.
std::optional<HoverTarget> CaptureControlSelection::hover_selection() const {
    auto target = hover_target();
    if (!target) return std::nullopt;
    if (setup_.auto_snap && target->window_level) {
        const WindowTarget* window = window_under_pointer();
        const ControlInstant now = host_.now();
        // The control kept by the feedback takes precedence over the window, which bridges the gap
        // until an answer arrives. If there is none and the feedback does not allow the window
        // yet, nothing is selected.
        if (const auto kept = feedback_.feedback_keeps_control(feedback_pointer(window), now)) {
            target = HoverTarget{kept->label, signed_rect(kept->rectangle), false};
        } else if (!feedback_.feedback_allows_window(window != nullptr, window ? window->window : 0,
                                                     now)) {
            return std::nullopt;
        }
    }
    const auto state = current_control_layers();
    // A layer chosen with the wheel keeps its exact rectangle, since fitting could undo the
    // choice.
    if (!(state && state->wheel_chosen)) {
        const auto& r = target->rect;
        const auto fitted = grab::snap_to_covered_monitor(
            core::DesktopRect{r.x, r.y, unsigned_extent(r.width), unsigned_extent(r.height)},
            setup_.screens, pointer_.x, pointer_.y);
        target->rect = {fitted.x, fitted.y, signed_extent(fitted.width),
                        signed_extent(fitted.height)};
    }
    return target;
}

// A block by the host comes first, then the host's explicit target, then the hover selection.
// Without auto-snap the screen under the pointer is the last resort; with it, none is a valid
// answer.
std::optional<core::Rect<std::int32_t>> CaptureControlSelection::hover_selection_rect() const {
    if (host_.hover_selection_blocked()) return std::nullopt;
    if (auto explicit_target = host_.explicit_hover_target()) return explicit_target;
    if (const auto selection = hover_selection()) return selection->rect;
    if (setup_.auto_snap) return std::nullopt;
    for (const auto& screen : setup_.screens.screens) {
        const core::Rect<std::int32_t> rect{screen.x, screen.y, signed_extent(screen.width),
                                            signed_extent(screen.height)};
        if (core::contains(rect, pointer_)) return rect;
    }
    return std::nullopt;
}

// Describes the hover target with the flags the feedback works from. A target reaching beyond the
// desktop gives none, because the candidate's rectangle is unsigned and could not hold a negative
// origin.
std::optional<HoverCandidate> CaptureControlSelection::hover_candidate() const {
    const auto target = hover_target();
    if (!target || !inside_desktop(target->rect, setup_.desktop)) return std::nullopt;
    const WindowTarget* window = window_under_pointer();
    HoverCandidate candidate;
    candidate.label = target->label;
    candidate.window = window != nullptr ? window->window : platform::NativeWindow{0};
    candidate.window_level = target->window_level;
    if (const auto state = offered_control_layers()) {
        const auto& answer = state->answer;
        // Reverses screen_point: screen x -1820 with origin -1920 is canvas x 100. Results outside
        // 32 bits are held at the limit.
        const auto canvas_axis = [](std::int32_t screen, std::int32_t origin) {
            return static_cast<std::int32_t>(std::clamp<std::int64_t>(
                std::int64_t{screen} - origin, std::numeric_limits<std::int32_t>::min(),
                std::numeric_limits<std::int32_t>::max()));
        };
        candidate.probe_point = CanvasPoint{canvas_axis(answer.point.x, setup_.desktop.x),
                                            canvas_axis(answer.point.y, setup_.desktop.y)};
        candidate.control = answer.source != ControlSource::WindowOnly;
        // The answer's leaf flag speaks of its innermost layer, so it does not apply to a layer
        // further out.
        candidate.leaf = state->index == 0 && answer.leaf;
        candidate.complete = answer.complete;
        candidate.finished = state->index == 0 && answer.complete && !state->repicked;
        candidate.wheel_chosen = state->wheel_chosen;
        const auto& layer = answer.layers[state->index].rect;
        // Under auto-snap a repicked stack is offered only after the wheel has chosen in it. The
        // flag also needs the stack to be still fit for repicking at this moment.
        candidate.recent_repick = state->repicked &&
                                  stack_reusable(*state, window, host_.now()) &&
                                  layer == target->rect && core::contains(layer, pointer_);
    } else if (setup_.auto_snap && !target->window_level) {
        // A control from the answer cache: only complete, finished leaves are kept there.
        candidate.control = candidate.leaf = candidate.complete = candidate.finished = true;
    }
    auto rect = target->rect;
    if (!candidate.wheel_chosen) {
        const auto fitted = grab::snap_to_covered_monitor(
            core::DesktopRect{rect.x, rect.y, unsigned_extent(rect.width),
                              unsigned_extent(rect.height)},
            setup_.screens, pointer_.x, pointer_.y);
        rect = {fitted.x, fitted.y, signed_extent(fitted.width), signed_extent(fitted.height)};
    }
    candidate.rectangle = {unsigned_extent(rect.x), unsigned_extent(rect.y),
                           unsigned_extent(rect.width), unsigned_extent(rect.height)};
    return candidate;
}

// Passes the present candidate to the feedback and returns the frame to draw. Blocking and
// explicit targets reset the hover state first, so an earlier control cannot linger once they end.
std::optional<FeedbackFrame> CaptureControlSelection::update_hover_feedback() {
    if (host_.hover_selection_blocked()) {
        feedback_.reset_control_hover();
        return std::nullopt;
    }
    if (const auto explicit_target = host_.explicit_hover_target()) {
        // The window's own rectangle is drawn as it is, clipped to the canvas; nothing steadies it.
        feedback_.reset_control_hover();
        const core::Rect<std::int32_t> canvas{0, 0, signed_extent(setup_.desktop.width),
                                              signed_extent(setup_.desktop.height)};
        const auto clipped = core::intersect(*explicit_target, canvas);
        if (!clipped) return std::nullopt;
        return FeedbackFrame{std::string(settings::pick_ui_text("屏幕范围", "Screen area")),
                             {unsigned_extent(clipped->x), unsigned_extent(clipped->y),
                              unsigned_extent(clipped->width), unsigned_extent(clipped->height)},
                             false};
    }
    const WindowTarget* window = window_under_pointer();
    const auto candidate = hover_candidate();
    const auto pointer = feedback_pointer(window);
    const ControlInstant now = host_.now();
    // An empty candidate is passed on as well, leaving the feedback to decide what remains
    // visible.
    return setup_.auto_snap ? feedback_.update_snap_feedback(candidate, pointer, now)
                            : feedback_.update_window_feedback(candidate, pointer, now);
}

// Once set, dragging stays set even if the pointer returns. Two pixels on either axis are
// tolerated: from (100, 100), (102, 98) is still a click and (103, 100) a drag. A press that is
// not plain drags from the first call.
void update_press_drag(PressDrag& press, CanvasPoint pointer) {
    if (press.dragging) return;
    const std::int64_t dx = std::int64_t{pointer.x} - press.press.x;
    const std::int64_t dy = std::int64_t{pointer.y} - press.press.y;
    if (!press.plain || dx > 2 || dx < -2 || dy > 2 || dy < -2) press.dragging = true;
}

// Points outside the image read its nearest edge pixel: with a width of 1920, x 2500 reads column
// 1919 and x -5 column 0. The mask clears the top byte, so the low 24 bits remain.
std::uint32_t
sample_frozen_color(std::uint32_t width, std::uint32_t height, CanvasPoint point,
                    const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& pixel_at) {
    const auto clamp_axis = [](std::int32_t v, std::uint32_t extent) {
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, std::int64_t{extent} - 1));
    };
    // The frozen image is never empty.
    return pixel_at(clamp_axis(point.x, width), clamp_axis(point.y, height)) & 0x00FFFFFFU;
}

} // namespace brivanta::detection
