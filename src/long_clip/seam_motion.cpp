/*
 * Turns the history of stitched frames into expectations for the next one and picks the seam row
 * inside an overlap. The newest unique, non-zero displacements of one direction are collected, and
 * their median becomes the motion estimate if they agree closely enough. A seam offset predicted
 * from the last sample then steers choose_seam_row towards a nearby row with a low error. The
 * functions keep no state and rely on the history being ordered oldest first.
 */
#include "long_clip/seam_motion.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace brivanta::long_clip {
namespace {

int sign_of(std::int32_t value) { return (value > 0) - (value < 0); }

}  // namespace

// Walks back from the newest sample, skipping zero or non-unique ones and stopping at a reversal.
// Unique displacements 30, -20, 40, 0, 42 give {40, 42}: 42 sets the direction, 0 is skipped and
// -20 ends the run.
std::vector<std::int32_t> recent_same_direction_displacements(MotionHistory history) {
    std::vector<std::int32_t> values;
    int direction = 0;
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        if (it->unique && it->displacement != 0) {
            direction = sign_of(it->displacement);
            break;
        }
    }
    if (direction == 0) return values;
    const std::size_t wanted = std::min<std::size_t>(history.size(), 5);
    for (auto it = history.rbegin(); it != history.rend() && values.size() < wanted; ++it) {
        if (!it->unique || it->displacement == 0) continue;
        if (sign_of(it->displacement) != direction) break;
        values.push_back(it->displacement);
    }
    std::sort(values.begin(), values.end());
    return values;
}

std::int32_t median_recent_displacement(MotionHistory history) {
    const auto values = recent_same_direction_displacements(history);
    return values.empty() ? 0 : values[values.size() / 2];
}

std::optional<std::int32_t> estimate_seam_motion(MotionHistory history) {
    if (history.size() < 2) return std::nullopt;
    const auto values = recent_same_direction_displacements(history);
    if (values.size() < 2) return std::nullopt;
    const std::int32_t median = values[values.size() / 2];
    // For {40, 42, 50} the median is 42 and the tolerance ceil(6.3) = 7, so 50, being 8 away,
    // voids the estimate. Small medians get a tolerance of 2.
    auto tolerance = static_cast<std::int64_t>(std::ceil(std::abs(static_cast<double>(median)) * 0.15));
    if (tolerance < 3) tolerance = 2;
    for (const std::int32_t v : values)
        if (std::llabs(static_cast<std::int64_t>(v) - median) > tolerance) return std::nullopt;
    return median;
}

// Looks strictly at the last two samples: unlike the collection above, a zero or non-unique one is
// not skipped but makes the answer false.
bool is_motion_continuation(MotionHistory history, std::int32_t displacement) {
    if (displacement == 0 || history.size() < 2) return false;
    const MotionSample& last = history[history.size() - 1];
    const MotionSample& before = history[history.size() - 2];
    const int direction = sign_of(displacement);
    return last.unique && before.unique && sign_of(last.displacement) == direction &&
           sign_of(before.displacement) == direction;
}

std::int32_t predict_seam_offset(MotionHistory history, std::int32_t displacement, std::int32_t overlap) {
    if (history.empty() || overlap <= 0 || displacement == 0) return -1;
    const MotionSample& last = history.back();
    if (sign_of(last.displacement) != sign_of(displacement)) return -1;
    const std::int64_t offset =
        static_cast<std::int64_t>(last.cut_row) + last.displacement - static_cast<std::int64_t>(displacement);
    // The clamp keeps the offset a valid row index; the early return for an empty overlap keeps
    // its upper bound from going negative.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(offset, 0, overlap - 1));
}

std::uint32_t choose_seam_row(std::span<const float> row_errors, std::int32_t displacement, std::int32_t predicted) {
    const auto t = static_cast<std::int64_t>(row_errors.size());
    if (t == 0) return 0;
    double minimum = std::numeric_limits<double>::infinity();
    for (const float e : row_errors)
        if (!std::isnan(e)) minimum = std::min(minimum, static_cast<double>(e));
    const auto distance = [predicted](std::int64_t offset) { return std::llabs(offset - predicted); };
    // Searches only around the prediction, within 50 rows for t = 800 and at least 16. The row
    // found is used if its error is within 2.5 of the overall minimum; otherwise the whole overlap
    // is searched.
    if (predicted >= 0 && predicted < t) {
        const std::int64_t radius = std::max<std::int64_t>(t / 16, 16);
        std::int64_t best = -1;
        double best_error = 0;
        for (std::int64_t r = std::max<std::int64_t>(predicted - radius, 0);
             r <= std::min<std::int64_t>(predicted + radius, t - 1); ++r) {
            const double e = row_errors[static_cast<std::size_t>(r)];
            if (std::isnan(e)) continue;
            if (best < 0 || e < best_error - 1e-6 ||
                (std::abs(e - best_error) <= 1e-6 && distance(r) < distance(best))) {
                best = r;
                best_error = e;
            }
        }
        if (best >= 0 && best_error <= minimum + 2.5) return static_cast<std::uint32_t>(best);
    }
    std::int64_t best = -1;
    double best_error = 0;
    for (std::int64_t r = 0; r < t; ++r) {
        const double e = row_errors[static_cast<std::size_t>(r)];
        if (std::isnan(e) || e > minimum + 1e-6) continue;
        bool replace = best < 0 || e < best_error - 1e-6;
        if (!replace && std::abs(e - best_error) <= 1e-6) {
            // Among equally good rows the nearest to the prediction wins. Without one, errors {0,
            // 3, 0} give row 2 for a positive displacement and row 0 otherwise.
            if (predicted >= 0) replace = distance(r) < distance(best);
            else replace = displacement > 0;
        }
        if (replace) {
            best = r;
            best_error = e;
        }
    }
    // If every error is NaN no row was taken, and the seam falls back to the first row.
    return best < 0 ? 0 : static_cast<std::uint32_t>(best);
}

}  // namespace brivanta::long_clip
