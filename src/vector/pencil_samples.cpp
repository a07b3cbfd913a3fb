/*
 * Turns pointer moves into the whole-pixel client positions a pen stroke is fed with, filling gaps
 * from the window system's pointer history. Starting a stroke resets the cursor; a later move
 * rounds its position, shifts it to screen pixels by the client origin, walks the history back to
 * the cursor's sample and converts the points found to client pixels again. The cursor is the only
 * state kept between calls, so moves have to arrive in time order for the history to be used.
 */
#include "vector/pencil_samples.hpp"

#include <cmath>
#include <limits>

namespace brivanta::vector {

namespace {

// Rounds half away from zero, saturating at the i32 range; NaN becomes 0.
std::int32_t round_to_pixel(float value) {
    if (std::isnan(value)) return 0;
    const float rounded = std::round(value);
    // The literal is stored as 2147483648, since the i32 maximum has no exact float; the test thus
    // keeps 2^31 itself out of the cast, where it would be undefined.
    if (rounded >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (rounded <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

// The screen positions between the old sample and the current one, oldest first, the current one
// last; none when the history cannot be trusted.
std::optional<std::vector<ScreenPoint>> walk_history(const std::vector<PenHistoryEntry>& history, const PenSampleCursor& old,
                                                     ScreenPoint current, std::uint32_t time_ms) {
    // Unsigned subtraction survives a wrap of the millisecond counter: from 4294967290 to 10 gives
    // 16. A negative result means the sample is older than the cursor's, and the history is
    // refused.
    const auto dt = static_cast<std::int32_t>(time_ms - old.time_ms);
    if (history.empty() || dt < 0) return std::nullopt;
    const auto window = static_cast<std::uint32_t>(dt);
    const auto age = [time_ms](const PenHistoryEntry& e) { return time_ms - e.time_ms; };
    std::size_t a = 0;
    while (a < history.size() && !(history[a].at == current && age(history[a]) <= window)) ++a;
    if (a == history.size()) return std::nullopt;
    const PenHistoryEntry previous{{old.screen_x, old.screen_y}, old.time_ms};
    std::size_t b = a + 1;
    while (b < history.size() && !(history[b] == previous)) ++b;
    const bool found = b < history.size();
    std::vector<ScreenPoint> out;
    std::uint32_t limit = window;
    for (std::size_t i = b; i-- > a;) {
        const auto& entry = history[i];
        // Without the old sample as a marker, an entry stamped with its millisecond could lie on
        // either side of it, so it is left out.
        if (age(entry) > window || (!found && entry.time_ms == old.time_ms)) continue;
        if (age(entry) > limit) return std::nullopt;  // the history is not in time order
        const ScreenPoint last = out.empty() ? previous.at : out.back();
        if (!(entry.at == last)) out.push_back(entry.at);
        limit = age(entry);
    }
    if (out.empty() || !(out.back() == current)) out.push_back(current);
    return out;
}

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    const std::int64_t sum = std::int64_t{a} + b;
    return static_cast<std::int32_t>(sum < lo ? lo : (sum > hi ? hi : sum));
}

}  // namespace

void begin_pen_samples(PenSampleCursor& cursor, std::optional<ScreenPoint> client_origin, PointF position,
                       std::uint32_t time_ms) {
    // An invalid cursor makes the call below return before it reaches the history, so the empty
    // function is not invoked.
    cursor.valid = false;
    (void)gather_pen_samples(cursor, client_origin, position, time_ms, {});
}

std::vector<PointF> gather_pen_samples(PenSampleCursor& cursor, std::optional<ScreenPoint> client_origin,
                                       PointF position, std::uint32_t time_ms, const PenHistory& history) {
    const std::int32_t rx = round_to_pixel(position.x), ry = round_to_pixel(position.y);
    const PointF rounded{static_cast<float>(rx), static_cast<float>(ry)};
    if (!client_origin) {
        cursor.valid = false;
        return {rounded};
    }
    const ScreenPoint current{saturating_add(client_origin->x, rx), saturating_add(client_origin->y, ry)};
    const PenSampleCursor old = cursor;
    // The cursor moves on even when the history is refused below, so the next move starts from
    // this sample.
    cursor = {true, current.x, current.y, time_ms};
    if (!old.valid || !history) return {rounded};
    const auto walked = walk_history(history(current, time_ms), old, current, time_ms);
    if (!walked) return {rounded};
    std::vector<PointF> out;
    out.reserve(walked->size());
    for (const auto& p : *walked) {
        out.push_back({static_cast<float>(std::int64_t{p.x} - client_origin->x),
                       static_cast<float>(std::int64_t{p.y} - client_origin->y)});
    }
    return out;
}

}  // namespace brivanta::vector
