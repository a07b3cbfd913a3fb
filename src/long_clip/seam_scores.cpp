/*
 * Scores how well two grey frames line up at a given vertical displacement. build_row_profiles
 * first reduces each frame to row and band means, and a SeamPair joins two such profiles, which
 * must come from frames of equal width and height. pick_anchor_rows selects rows for
 * coarse_seam_score, which samples the overlap, while evaluate_seam_candidate measures every
 * overlap row. Both score better matches lower and need |displacement| below the height, because
 * they divide by the overlap. overlap_row_errors compares raw pixels instead of profiles.
 */
#include "long_clip/seam_scores.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace brivanta::long_clip {
namespace {

struct BandDifference {
    double mean = 0;
    double trimmed = 0;
};

// The band difference of previous row `a` and new row `b`: its mean, and its mean without the
// two largest bands (plain mean up to four bands), so one changed column cannot dominate.
BandDifference band_difference(const SeamPair& pair, std::uint32_t a, std::uint32_t b, float* cells = nullptr) {
    // The previous profile's band count indexes both profiles, so the two must agree, and it may
    // not exceed kMaxSeamBands, the size of `diffs`.
    const std::uint32_t bands = pair.previous.bands;
    const float* pa = pair.previous.band_means.data() + static_cast<std::size_t>(a) * bands;
    const float* pb = pair.next.band_means.data() + static_cast<std::size_t>(b) * bands;
    float diffs[kMaxSeamBands];
    float sum = 0;
    float largest = 0;
    float second = 0;
    for (std::uint32_t j = 0; j < bands; ++j) {
        const float d = std::fabs(pa[j] - pb[j]);
        diffs[j] = d;
        sum += d;
        // The runner-up is updated before `largest`, since it needs the old maximum. Differences
        // 3, 9, 5 give the pairs (largest, second) 3/0, 9/3 and 9/5.
        second = std::max(second, std::min(largest, d));
        largest = std::max(largest, d);
    }
    // A caller that passes `cells` must provide room for one float per band.
    if (cells) std::memcpy(cells, diffs, sizeof(float) * bands);
    BandDifference out;
    out.mean = static_cast<double>(sum) / bands;
    out.trimmed = bands > 4 ? static_cast<double>(sum - largest - second) / (bands - 2) : out.mean;
    return out;
}

// The mean of the `k` smallest of `values` (which it reorders).
double mean_of_smallest(std::span<float> values, std::size_t k) {
    // After nth_element the k smallest values fill the first k places in no particular order,
    // which is enough for a mean and cheaper than a full sort. k must lie between 1 and the number
    // of values.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k - 1), values.end());
    double sum = 0;
    for (std::size_t i = 0; i < k; ++i) sum += values[i];
    return sum / static_cast<double>(k);
}

// Grows linearly as the overlap falls below the window: window 100 and overlap 75 cost 0.25. A
// window of 0 takes the first branch, so nothing is divided by zero.
double short_overlap_penalty(std::uint32_t window, std::uint32_t overlap) {
    return overlap >= window ? 0.0 : static_cast<double>(window - overlap) / window;
}

}  // namespace

std::uint32_t seam_band_count(std::uint32_t width) { return std::min(width, kMaxSeamBands); }

void build_row_profiles(std::span<const std::uint8_t> grey, std::uint32_t width, std::uint32_t height,
                        RowProfiles& out) {
    const std::uint32_t bands = seam_band_count(width);
    out.bands = bands;
    out.row_means.resize(height);
    out.band_means.resize(static_cast<std::size_t>(height) * bands);
    std::uint32_t edges[kMaxSeamBands + 1];
    // Integer edges spread the remainder over the bands: width 20 with 16 bands gives edges 0, 1,
    // 2, 3, 5, so bands are one or two pixels wide. As there are never more bands than pixels,
    // none is empty. The width must be at least 1.
    for (std::uint32_t j = 0; j <= bands; ++j)
        edges[j] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(width) * j / bands);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = grey.data() + static_cast<std::size_t>(y) * width;
        std::uint64_t total = 0;
        for (std::uint32_t j = 0; j < bands; ++j) {
            std::uint32_t band_sum = 0;
            for (std::uint32_t x = edges[j]; x < edges[j + 1]; ++x) band_sum += row[x];
            total += band_sum;
            out.band_means[static_cast<std::size_t>(y) * bands + j] =
                static_cast<float>(band_sum) / static_cast<float>(edges[j + 1] - edges[j]);
        }
        // Taken from the pixel total, because averaging the band means would overweight pixels in
        // the narrower bands.
        out.row_means[y] = static_cast<float>(total) / static_cast<float>(width);
    }
}

std::vector<std::uint32_t> pick_anchor_rows(const RowProfiles& profiles, std::uint32_t height) {
    std::vector<std::uint32_t> anchors;
    const std::uint32_t segments = std::min<std::uint32_t>(height, 16);
    // Texture is the spread between the row's brightest and darkest band plus the larger jump in
    // row mean to a neighbouring row. The first and last rows have only one neighbour to compare
    // with.
    const auto texture = [&](std::uint32_t j) {
        const float* b = profiles.band_means.data() + static_cast<std::size_t>(j) * profiles.bands;
        const auto [lo, hi] = std::minmax_element(b, b + profiles.bands);
        float step = 0;
        if (j > 0) step = std::fabs(profiles.row_means[j] - profiles.row_means[j - 1]);
        if (j + 1 < height) step = std::max(step, std::fabs(profiles.row_means[j + 1] - profiles.row_means[j]));
        return (*hi - *lo) + step;
    };
    for (std::uint32_t s = 0; s < segments; ++s) {
        // With height 100 the first segments are rows 0 to 5 and 6 to 11; the 64-bit product keeps
        // the multiplication from overflowing.
        const auto first = static_cast<std::uint32_t>(static_cast<std::uint64_t>(s) * height / segments);
        const auto end = std::max(static_cast<std::uint32_t>(static_cast<std::uint64_t>(s + 1) * height / segments),
                                  first + 1);
        std::uint32_t best = first;
        float best_texture = texture(first);
        for (std::uint32_t j = first + 1; j < end; ++j) {
            const float t = texture(j);
            // The strict comparison keeps the earliest row on a tie, so a flat segment yields its
            // first row.
            if (t > best_texture) {
                best = j;
                best_texture = t;
            }
        }
        anchors.push_back(best);
    }
    return anchors;
}

double coarse_seam_score(const SeamPair& pair, std::int32_t displacement, std::uint32_t window,
                         std::span<const std::uint32_t> previous_anchors, std::span<const std::uint32_t> next_anchors) {
    const std::uint32_t magnitude = static_cast<std::uint32_t>(std::abs(displacement));
    const std::uint32_t t = pair.height - magnitude;
    // The overlap starts lower in the previous frame for a positive displacement and lower in the
    // new one for a negative displacement. Height 100 and displacement 10 pair previous row 10
    // with new row 0 over 90 rows.
    const std::uint32_t prev_first = displacement > 0 ? magnitude : 0;
    const std::uint32_t next_first = displacement < 0 ? magnitude : 0;
    const std::uint32_t n = std::min<std::uint32_t>(t, 32);
    float trimmed[32];
    double mean_sum = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        // Spreads the samples evenly with both overlap ends included: for t = 100, k = 1 reads
        // offset 3 and k = 31 reads offset 99. A single sample is handled apart because n - 1
        // would be zero.
        const std::uint32_t r = n == 1 ? 0 : static_cast<std::uint32_t>(static_cast<std::uint64_t>(k) * (t - 1) / (n - 1));
        const BandDifference d = band_difference(pair, prev_first + r, next_first + r);
        mean_sum += d.mean;
        trimmed[k] = static_cast<float>(d.trimmed);
    }
    // Only the best 70 percent of the samples count, 23 of 32, so a minority of changed rows does
    // not spoil a good displacement.
    const std::size_t keep = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(0.7 * n)), 1);
    double anchor_sum = 0;
    std::uint32_t anchor_count = 0;
    for (const std::uint32_t a : previous_anchors) {
        // Anchors outside the overlap have no partner row. This test also keeps the unsigned
        // subtraction below from wrapping.
        if (a < prev_first || a >= prev_first + t) continue;
        anchor_sum += band_difference(pair, a, a - prev_first + next_first).mean;
        ++anchor_count;
    }
    for (const std::uint32_t a : next_anchors) {
        if (a < next_first || a >= next_first + t) continue;
        anchor_sum += band_difference(pair, a - next_first + prev_first, a).mean;
        ++anchor_count;
    }
    const double anchor_term = anchor_count == 0 ? 0.0 : anchor_sum / anchor_count;
    return 0.05 * (mean_sum / n) + mean_of_smallest({trimmed, n}, keep) + 0.2 * anchor_term +
           short_overlap_penalty(window, t);
}

SeamCandidateScore evaluate_seam_candidate(const SeamPair& pair, std::int32_t displacement, std::uint32_t window,
                                           std::vector<float>& sort_keys) {
    const std::uint32_t magnitude = static_cast<std::uint32_t>(std::abs(displacement));
    const std::uint32_t t = pair.height - magnitude;
    const std::uint32_t prev_first = displacement > 0 ? magnitude : 0;
    const std::uint32_t next_first = displacement < 0 ? magnitude : 0;
    const std::uint32_t bands = pair.previous.bands;
    // The scratch vector only grows, so it may be longer than this overlap; only its first t
    // entries are used.
    if (sort_keys.size() < t) sort_keys.resize(t);
    SeamCandidateScore score;
    double profile_sum = 0;
    double mean_sum = 0;
    std::uint64_t matched = 0;
    std::uint64_t mismatching_cells = 0;
    float cells[kMaxSeamBands];
    for (std::uint32_t r = 0; r < t; ++r) {
        const std::uint32_t a = prev_first + r;
        const std::uint32_t b = next_first + r;
        profile_sum += std::fabs(pair.previous.row_means[a] - pair.next.row_means[b]);
        const BandDifference d = band_difference(pair, a, b, cells);
        mean_sum += d.mean;
        sort_keys[r] = static_cast<float>(d.trimmed);
        std::uint32_t row_cells = 0;
        for (std::uint32_t j = 0; j < bands; ++j) row_cells += cells[j] >= 6.0f;
        // Marks which sixteenth of the overlap holds a mismatching band: offset 50 of 100 sets bit
        // 8. An overlap shorter than 16 rows cannot reach every bit; 4 rows reach only bits 0, 4,
        // 8 and 12.
        if (row_cells > 0)
            score.mismatch_sixteenths |=
                static_cast<std::uint16_t>(1u << std::min<std::uint64_t>(16ull * r / t, 15));
        mismatching_cells += row_cells;
        matched += d.mean <= 15.0;
    }
    score.row_profile_error = profile_sum / t;
    // Keeps the best 80 percent of the rows, rounded up: 27 of 33.
    const std::size_t keep = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(0.8 * t)), 1);
    score.cost = 0.05 * score.row_profile_error + 0.1 * (mean_sum / t) +
                 mean_of_smallest({sort_keys.data(), t}, keep) + short_overlap_penalty(window, t);
    score.matched_share = static_cast<double>(matched) / t;
    score.mismatch_share = static_cast<double>(mismatching_cells) / (static_cast<double>(t) * bands);
    return score;
}

void overlap_row_errors(std::span<const std::uint8_t> previous, std::span<const std::uint8_t> next,
                        std::uint32_t width, std::uint32_t previous_first, std::uint32_t next_first,
                        std::uint32_t overlap, std::span<float> out) {
    for (std::uint32_t r = 0; r < overlap; ++r) {
        const std::uint8_t* a = previous.data() + static_cast<std::size_t>(previous_first + r) * width;
        const std::uint8_t* b = next.data() + static_cast<std::size_t>(next_first + r) * width;
        // Identical rows give exactly 0 either way, so the comparison only saves the per-pixel
        // loop.
        if (std::memcmp(a, b, width) == 0) {
            out[r] = 0;
            continue;
        }
        std::uint64_t sum = 0;
        for (std::uint32_t x = 0; x < width; ++x) sum += static_cast<std::uint32_t>(std::abs(a[x] - b[x]));
        out[r] = static_cast<float>(static_cast<double>(sum) / width);
    }
}

}  // namespace brivanta::long_clip
