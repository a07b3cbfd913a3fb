#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "core/error.hpp"
#include "long_clip/seam_motion.hpp"
#include "long_clip/seam_scores.hpp"

namespace brivanta::long_clip {

struct RowRange {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// Where a new grey frame joins the previous one: line y of the new frame shows what line
// y + displacement of the previous one showed.
struct SeamAlignment {
    RowRange prev_rows;
    RowRange prev_cols;
    RowRange new_rows;
    RowRange new_cols;
    double row_profile_error = 0;
    double matched_ratio = 0;
    double match_cost = 0;
    double runner_up_cost = std::numeric_limits<double>::infinity();
    std::uint64_t candidates_evaluated = 0;
    double best_mismatch_share = 0;
    double runner_up_mismatch_share = std::numeric_limits<double>::infinity();
    std::int32_t displacement = 0;
    std::int32_t prev_seam_row = 0;
    std::int32_t new_seam_row = 0;
    float min_row_error = 0;
    std::int32_t runner_up_displacement = 0;
    std::uint32_t runner_up_extra_sixteenths = 0;
    bool ambiguous = false;
    bool unique = false;
    bool motion_resolved = false;
    bool motion_consistent = false;
    bool exact_continuation = false;
};

struct SeamSearchConfig {
    std::uint32_t min_overlap = 30;
    std::int32_t fallback_displacement = 0;
};

// Scratch arrays kept by the stitcher so steady-state searches do not allocate.
struct SeamWorkspace {
    RowProfiles previous;
    RowProfiles next;
    std::vector<float> row_errors;
    std::vector<float> sort_keys;
    std::vector<double> coarse_scores;
};

struct GreyPair {
    std::span<const std::uint8_t> previous;
    std::span<const std::uint8_t> next;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

core::Result<SeamAlignment> align_frame_seam(const GreyPair& frames, const SeamSearchConfig& config,
                                             MotionHistory history, SeamWorkspace& workspace);
bool seam_alignment_is_reliable(const SeamAlignment& alignment, double cost_limit, float row_error_limit);
// A copy contested by a second alignment of the same frame: never reliable.
SeamAlignment mark_seam_alignment_ambiguous(const SeamAlignment& alignment, double rival_cost);

}  // namespace brivanta::long_clip
