#include "capture_window/smart_mosaic.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::capture_window {

namespace {

const char* profile_name(DetectionProfile profile) { return profile == DetectionProfile::Small ? "small" : "tiny"; }

bool area_is_usable(const PixelRect& area) {
    return area.width != 0 && area.height != 0 &&
           std::uint64_t{area.x} + area.width <= std::numeric_limits<std::uint32_t>::max() &&
           std::uint64_t{area.y} + area.height <= std::numeric_limits<std::uint32_t>::max();
}

bool same_request(const SmartMosaicRequest& a, const SmartMosaicRequest& b) {
    return a.session == b.session && a.area == b.area && a.engine_id == b.engine_id &&
           a.request_key == b.request_key && a.raw == b.raw;
}

bool contains(const RectF& r, PointF p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

bool is_selected(const std::vector<RectF>& selection, const RectF& rect, float tolerance) {
    return std::any_of(selection.begin(), selection.end(),
                       [&](const RectF& s) { return core::nearly_equal(s, rect, tolerance); });
}

// Appends every rectangle not yet selected to the selection and to `added`; nothing when none
// was new.
std::optional<SmartMosaicSelectionChange> add_unselected(const std::vector<RectF>& selection,
                                                         const std::vector<RectF>& rects, float tolerance) {
    SmartMosaicSelectionChange change;
    change.selection = selection;
    for (const RectF& rect : rects) {
        if (is_selected(change.selection, rect, tolerance)) continue;
        change.selection.push_back(rect);
        change.added.push_back(rect);
    }
    if (change.added.empty()) return std::nullopt;
    return change;
}

}  // namespace

SmartMosaicRequest new_smart_mosaic_request(std::uint64_t session, const PixelRect& area, DetectionProfile profile) {
    const std::string name = profile_name(profile);
    return {"ppocr-" + name + "-cpu", name + ":det-only-raw-frozen", session, area, true};
}

core::Result<DetectionProfile> validate_smart_mosaic_request(const SmartMosaicRequest& request) {
    for (const DetectionProfile profile : {DetectionProfile::Tiny, DetectionProfile::Small}) {
        const SmartMosaicRequest expected = new_smart_mosaic_request(request.session, request.area, profile);
        if (request.raw && request.engine_id == expected.engine_id && request.request_key == expected.request_key)
            return profile;
    }
    return core::Error::bad_input({"智能检测请求档位无效", "Invalid detection profile"});
}

void SmartMosaicDetection::bump_generation() {
    if (generation_ != std::numeric_limits<std::uint64_t>::max()) ++generation_;
}

void SmartMosaicDetection::set_input(std::optional<SmartMosaicRequest> input, Instant now) {
    input_ = std::move(input);
    last_result_.reset();
    pending_.reset();
    gesture_.reset();
    candidates_.clear();
    bump_generation();
    deadline_.reset();
    if (enabled && input_ && area_is_usable(input_->area)) deadline_ = now + kDebounce;
}

core::Result<bool> SmartMosaicDetection::set_profile(DetectionProfile profile, Instant now) {
    if (profile == profile_) return false;
    if (auto running = task_slot.take()) {
        pending_.reset();
        canvas::cancel_ocr_task_with_reason(std::move(*running), "智能候选 OCR 档位已改变");
    }
    if (profile_session_ == std::numeric_limits<std::uint64_t>::max())
        return core::Error::internal("检测档位会话计数溢出");
    profile_ = profile;
    ++profile_session_;
    restart_session(profile_session_, now);
    if (input_) set_input(new_smart_mosaic_request(profile_session_, input_->area, profile_), now);
    gesture_.reset();
    return true;
}

bool SmartMosaicDetection::restart_session(std::uint64_t session, Instant now) {
    if (closed_ || !input_ || input_->session == session) return false;
    SmartMosaicRequest restarted = *input_;
    restarted.session = session;
    set_input(std::move(restarted), now);
    return true;
}

std::optional<std::pair<SmartMosaicRequest, std::uint64_t>> SmartMosaicDetection::take_due_request(Instant now) {
    if (!enabled || closed_ || pending_ || !deadline_ || now < *deadline_ || !input_ || !area_is_usable(input_->area))
        return std::nullopt;
    deadline_.reset();
    if (publish_candidates()) return std::nullopt;
    if (request_counter_ == std::numeric_limits<std::uint64_t>::max()) {
        closed_ = true;
        return std::nullopt;
    }
    pending_ = std::pair{*input_, ++request_counter_};
    return pending_;
}

bool SmartMosaicDetection::result_matches(const SmartMosaicRequest& request, std::uint64_t id) const {
    return !closed_ && pending_ && pending_->second == id && same_request(pending_->first, request) && input_ &&
           same_request(*input_, request);
}

bool SmartMosaicDetection::accept_result(const SmartMosaicRequest& request, std::uint64_t id,
                                         const std::vector<RectF>& boxes) {
    if (!result_matches(request, id)) return false;
    const float area_width = static_cast<float>(request.area.width);
    const float area_height = static_cast<float>(request.area.height);
    std::vector<RectF> kept;
    for (const RectF& box : boxes) {
        if (!core::is_finite_positive(box)) continue;
        const float left = std::max(box.x, 0.0f), right = std::min(box.x + box.width, area_width);
        const float top = std::max(box.y, 0.0f), bottom = std::min(box.y + box.height, area_height);
        if (!(right > left) || !(bottom > top)) continue;
        const RectF clipped{left, top, right - left, bottom - top};
        if (std::find(kept.begin(), kept.end(), clipped) != kept.end()) continue;
        kept.push_back(clipped);
    }
    pending_.reset();
    last_result_ = std::pair{request, std::move(kept)};
    gesture_.reset();
    candidates_.clear();
    bump_generation();
    if (enabled) publish_candidates();
    return true;
}

bool SmartMosaicDetection::publish_candidates() {
    if (!enabled || !input_ || !last_result_ || !same_request(*input_, last_result_->first) ||
        !area_is_usable(input_->area))
        return false;
    candidates_.clear();
    const float ax = static_cast<float>(input_->area.x), ay = static_cast<float>(input_->area.y);
    for (const RectF& box : last_result_->second) candidates_.push_back({box.x + ax, box.y + ay, box.width, box.height});
    gesture_.reset();
    bump_generation();
    return true;
}

bool SmartMosaicDetection::ready_for_editing() const {
    return enabled && !closed_ && !pending_ && !deadline_ && !candidates_.empty() && input_ &&
           area_is_usable(input_->area);
}

void SmartMosaicDetection::begin_gesture(PointF press, float threshold) {
    Gesture gesture{false, 0, generation_, press, press, threshold, false};
    for (std::size_t i = candidates_.size(); i-- > 0;) {
        if (contains(candidates_[i], press)) {
            gesture.on_candidate = true;
            gesture.candidate = i;
            break;
        }
    }
    gesture_ = gesture;
}

void SmartMosaicDetection::move_gesture(PointF point) {
    if (!gesture_) return;
    gesture_->current = point;
    const float distance = std::hypot(point.x - gesture_->press.x, point.y - gesture_->press.y);
    gesture_->dragged = gesture_->dragged || (distance > 0.0f && distance >= gesture_->threshold);
}

std::optional<SmartMosaicSelectionChange> SmartMosaicDetection::end_gesture(PointF position,
                                                                            const std::vector<RectF>& selection) {
    if (std::isfinite(position.x) && std::isfinite(position.y)) move_gesture(position);
    const std::optional<Gesture> gesture = std::exchange(gesture_, std::nullopt);
    if (!gesture || !ready_for_editing() || gesture->generation != generation_) return std::nullopt;
    if (gesture->dragged) {
        const RectF drag{std::min(gesture->press.x, position.x), std::min(gesture->press.y, position.y),
                         std::abs(position.x - gesture->press.x), std::abs(position.y - gesture->press.y)};
        const PixelRect& a = input_->area;
        const RectF area{static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.width),
                         static_cast<float>(a.height)};
        const auto clipped = core::intersect(drag, area);
        if (!clipped) return std::nullopt;
        std::vector<RectF> hits;
        for (const RectF& candidate : candidates_)
            if (core::intersect(candidate, *clipped)) hits.push_back(candidate);
        if (hits.empty()) return std::nullopt;
        const bool all_selected = std::all_of(hits.begin(), hits.end(),
                                              [&](const RectF& h) { return is_selected(selection, h, tolerance); });
        if (!all_selected) return add_unselected(selection, hits, tolerance);
        SmartMosaicSelectionChange change;
        for (const RectF& s : selection) {
            const bool hit = std::any_of(hits.begin(), hits.end(), [&](const RectF& h) { return core::nearly_equal(s, h, tolerance); });
            (hit ? change.removed : change.selection).push_back(s);
        }
        return change;
    }
    if (!gesture->on_candidate) return std::nullopt;
    for (std::size_t i = candidates_.size(); i-- > 0;) {
        if (!contains(candidates_[i], position)) continue;
        if (i != gesture->candidate) return std::nullopt;
        return toggle_rect(candidates_[i], selection);
    }
    return std::nullopt;
}

std::optional<SmartMosaicSelectionChange> SmartMosaicDetection::select_all(const std::vector<RectF>& selection,
                                                                           bool busy) {
    if (busy || !ready_for_editing()) return std::nullopt;
    gesture_.reset();
    return add_unselected(selection, candidates_, tolerance);
}

SmartMosaicSelectionChange SmartMosaicDetection::toggle_rect(const RectF& rect, const std::vector<RectF>& selection) const {
    SmartMosaicSelectionChange change;
    change.selection = selection;
    const auto match = std::find_if(change.selection.begin(), change.selection.end(),
                                    [&](const RectF& s) { return core::nearly_equal(s, rect, tolerance); });
    if (match != change.selection.end()) {
        change.removed.push_back(*match);
        change.selection.erase(match);
    } else {
        change.selection.push_back(rect);
        change.added.push_back(rect);
    }
    return change;
}

}  // namespace brivanta::capture_window
