#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace brivanta::long_clip {

// The measurements behind the seam search, on grey frames (one byte per pixel, row-major) of
// one width w and height h. For a displacement e the overlap is t = h − |e| rows: its offset r is
// row max(e, 0) + r of the previous frame and row max(−e, 0) + r of the new one.

inline constexpr std::uint32_t kMaxSeamBands = 16;

// Per row its mean and its band means (B = min(w, 16) bands, row after row), reused per call.
struct RowProfiles {
    std::vector<float> row_means;
    std::vector<float> band_means;
    std::uint32_t bands = 0;
};

struct SeamCandidateScore {
    double row_profile_error = 0;
    double cost = 0;
    double matched_share = 0;
    double mismatch_share = 0;
    std::uint16_t mismatch_sixteenths = 0;
};

std::uint32_t seam_band_count(std::uint32_t width);
void build_row_profiles(std::span<const std::uint8_t> grey, std::uint32_t width, std::uint32_t height,
                        RowProfiles& out);
// The most textured row of each of up to 16 row segments, in segment order.
std::vector<std::uint32_t> pick_anchor_rows(const RowProfiles& profiles, std::uint32_t height);

struct SeamPair {
    const RowProfiles& previous;
    const RowProfiles& next;
    std::uint32_t height;
};

double coarse_seam_score(const SeamPair& pair, std::int32_t displacement, std::uint32_t window,
                         std::span<const std::uint32_t> previous_anchors, std::span<const std::uint32_t> next_anchors);
// `sort_keys` holds at least h floats of scratch.
SeamCandidateScore evaluate_seam_candidate(const SeamPair& pair, std::int32_t displacement, std::uint32_t window,
                                           std::vector<float>& sort_keys);
// Full-width mean absolute difference of each overlap row pair, written into `out` (t values).
void overlap_row_errors(std::span<const std::uint8_t> previous, std::span<const std::uint8_t> next,
                        std::uint32_t width, std::uint32_t previous_first, std::uint32_t next_first,
                        std::uint32_t overlap, std::span<float> out);

}  // namespace brivanta::long_clip
