#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace brivanta::long_clip {

// One stitched frame of the stitcher's motion history, oldest first, at most 16, emptied when the
// scroll direction reverses.
struct MotionSample {
    double score = 0;
    std::uint32_t frame_number = 0;
    // Line y of the new frame showed line y + displacement of the previous one.
    std::int32_t displacement = 0;
    // The seam line in the new frame, from the start of the region searched.
    std::uint32_t cut_row = 0;
    // The seam had no competitor; only such frames steer the estimates below.
    bool unique = false;
};

using MotionHistory = std::span<const MotionSample>;

// Up to five displacements of the newest trusted run in one direction, ascending.
std::vector<std::int32_t> recent_same_direction_displacements(MotionHistory history);
// The upper median of that list, 0 when it is empty.
std::int32_t median_recent_displacement(MotionHistory history);
// The displacement the recent frames agree on, if they do.
std::optional<std::int32_t> estimate_seam_motion(MotionHistory history);
// The last two frames moved, trusted, in the direction of `displacement`.
bool is_motion_continuation(MotionHistory history, std::int32_t displacement);
// Where the last seam lies in this overlap, or −1 for no prediction.
std::int32_t predict_seam_offset(MotionHistory history, std::int32_t displacement, std::int32_t overlap);
// The seam's offset inside the overlap from its per-line errors (0 for an empty overlap).
std::uint32_t choose_seam_row(std::span<const float> row_errors, std::int32_t displacement, std::int32_t predicted);

}  // namespace brivanta::long_clip
