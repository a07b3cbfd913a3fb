/*
 * Finds how far a grey frame is shifted along its rows against the previous one, and at which row
 * the two are joined. align_frame_seam scores the possible displacements coarsely, rescores a
 * short list in detail, then decides whether close competitors leave the result ambiguous or
 * recent motion settles it. The rows of the resulting overlap are compared to place the seam with
 * the motion helpers. The caller's workspace is overwritten on each call, while the motion history
 * is only read. The result carries the evidence that seam_alignment_is_reliable weighs afterwards.
 */
#include "long_clip/seam_alignment.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "core/invariant.hpp"

namespace brivanta::long_clip {
namespace {

constexpr double kTie = 1e-9;
constexpr double kAcceptableCost = 8.0;
// Six coarse picks with five neighbours each make 30, and the expected shift, zero and the best
// shift in each direction bring it to 34, so the cap drops none of them.
constexpr std::size_t kMaxCandidates = 34;

struct Candidate {
    std::int32_t displacement = 0;
    SeamCandidateScore score;
    double overlap_ratio = 0;
    bool acceptable = false;
};

int sign_of(std::int64_t value) { return (value > 0) - (value < 0); }

// Of two displacements of equal score, the one nearer the expectation, then the smaller one,
// then the positive one.
bool wins_tie(std::int32_t challenger, std::int32_t holder, std::int32_t expected) {
    // With expected 10, shifts 8 and 12 are equally near and 8 wins as the smaller; with expected
    // 0, 5 beats -5. Widening to 64 bits keeps the subtraction from overflowing.
    const auto dc = std::llabs(static_cast<std::int64_t>(challenger) - expected);
    const auto dh = std::llabs(static_cast<std::int64_t>(holder) - expected);
    if (dc != dh) return dc < dh;
    if (std::abs(challenger) != std::abs(holder)) return std::abs(challenger) < std::abs(holder);
    return challenger > holder;
}

}  // namespace

core::Result<SeamAlignment> align_frame_seam(const GreyPair& frames, const SeamSearchConfig& config,
                                             MotionHistory history, SeamWorkspace& workspace) {
    const std::uint32_t w = frames.width;
    const std::uint32_t h = frames.height;
    const std::uint64_t area = static_cast<std::uint64_t>(w) * h;
    // A min_overlap from 1 to h keeps R at zero or more and leaves at least one row in every
    // overlap. The clamp to -R..R and the division by t below depend on that.
    if (w == 0 || h == 0 || frames.previous.size() < area || frames.previous.size() != frames.next.size() ||
        config.min_overlap == 0 || config.min_overlap > h)
        return core::Error::internal("灰度帧尺寸或最小重叠无效");

    const auto R = static_cast<std::int32_t>(h - config.min_overlap);
    build_row_profiles(frames.previous, w, h, workspace.previous);
    build_row_profiles(frames.next, w, h, workspace.next);
    const auto previous_anchors = pick_anchor_rows(workspace.previous, h);
    const auto next_anchors = pick_anchor_rows(workspace.next, h);
    const SeamPair pair{workspace.previous, workspace.next, h};

    const std::optional<std::int32_t> predicted = estimate_seam_motion(history);
    const std::int32_t expected = std::clamp(predicted.value_or(config.fallback_displacement), -R, R);
    // With h = 800 and min_overlap = 30, R is 770 and the window is max(100, 30) = 100 rows.
    const std::uint32_t window = std::max(h / 8, config.min_overlap);

    auto& coarse = workspace.coarse_scores;
    // Shift e lives in slot e + R, so -R is at index 0 and R at index 2R.
    coarse.resize(static_cast<std::size_t>(2 * R + 1));
    for (std::int32_t e = -R; e <= R; ++e)
        coarse[static_cast<std::size_t>(e + R)] = coarse_seam_score(pair, e, window, previous_anchors, next_anchors);
    const auto score_of = [&](std::int32_t e) { return coarse[static_cast<std::size_t>(e + R)]; };

    const auto separation = static_cast<std::int32_t>(std::max<std::uint32_t>(config.min_overlap / 4, 4));
    std::vector<std::int32_t> picks;
    // Each round takes the cheapest shift at least `separation` away from the earlier picks, so
    // one broad minimum cannot fill all six places. A small R can run out of shifts first, which
    // ends the loop early.
    while (picks.size() < 6) {
        std::optional<std::int32_t> best;
        for (std::int32_t e = -R; e <= R; ++e) {
            if (std::any_of(picks.begin(), picks.end(), [&](std::int32_t p) { return std::abs(e - p) < separation; }))
                continue;
            if (!best || score_of(e) < score_of(*best) - kTie ||
                (std::fabs(score_of(e) - score_of(*best)) <= kTie && wins_tie(e, *best, expected)))
                best = e;
        }
        if (!best) break;
        picks.push_back(*best);
    }

    std::vector<Candidate> list;
    // Out-of-range shifts and duplicates are dropped here, so callers may pass neighbours of a
    // pick at the very edge of the range.
    const auto add = [&](std::int64_t c) {
        if (list.size() >= kMaxCandidates || std::llabs(c) > R) return;
        const auto d = static_cast<std::int32_t>(c);
        if (std::any_of(list.begin(), list.end(), [d](const Candidate& k) { return k.displacement == d; })) return;
        list.push_back({d, {}, 0, false});
    };
    for (const std::int32_t p : picks)
        for (std::int64_t k = -2; k <= 2; ++k) add(p + k);
    add(expected);
    // Zero is within R for any valid input, so the list is never empty and the selection below
    // always finds a best candidate.
    add(0);
    // With R = 0 there is no score for 1 or -1 to start from. The strict comparisons keep the
    // smaller shift when scores are equal.
    if (R > 0) {
        std::int32_t best_positive = 1;
        for (std::int32_t e = 2; e <= R; ++e)
            if (score_of(e) < score_of(best_positive)) best_positive = e;
        std::int32_t best_negative = -1;
        for (std::int32_t e = -2; e >= -R; --e)
            if (score_of(e) < score_of(best_negative)) best_negative = e;
        add(best_positive);
        add(best_negative);
    }

    for (Candidate& k : list) {
        k.score = evaluate_seam_candidate(pair, k.displacement, window, workspace.sort_keys);
        k.overlap_ratio = static_cast<double>(h - static_cast<std::uint32_t>(std::abs(k.displacement))) / h;
        // A short overlap must match better: with h = 800, a shift of 400 leaves a ratio of 0.5
        // and needs a share of 0.55, while 500 leaves 0.375 and needs 0.72.
        const double needed = k.overlap_ratio >= 0.4 ? 0.55 : 0.72;
        k.acceptable = k.score.cost <= kAcceptableCost && k.score.matched_share >= needed;
    }

    // A prediction of 50 gives ceil(7.5) = 8 and accepts 42 to 58; a prediction of 10 falls back
    // to the floor of 4 and accepts 6 to 14.
    const std::int64_t tolerance =
        predicted ? std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(std::abs(*predicted) * 0.15)), 4) : 0;
    const auto motion_consistent = [&](std::int32_t c) {
        return predicted && *predicted != 0 && c != 0 && sign_of(c) == sign_of(*predicted) &&
               std::llabs(static_cast<std::int64_t>(c) - *predicted) <= tolerance;
    };

    std::optional<std::size_t> best;
    // The second pass runs only when no candidate was acceptable, so a displacement is reported
    // even for a poor match.
    for (int pass = 0; pass < 2 && !best; ++pass) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (pass == 0 && !list[i].acceptable) continue;
            if (!best) {
                best = i;
                continue;
            }
            const double ci = list[i].score.cost;
            const double cb = list[*best].score.cost;
            if (ci < cb - kTie ||
                (std::fabs(ci - cb) <= kTie && wins_tie(list[i].displacement, list[*best].displacement, expected)))
                best = i;
        }
    }
    if (!core::invariant_holds(best.has_value(), "至少存在零位移候选")) return core::Error::internal("至少存在零位移候选");
    const Candidate& B = list[*best];

    const double cost_b = B.score.cost;
    std::vector<std::size_t> rivals;
    bool counted = false;
    bool conflict = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Candidate& k = list[i];
        // Shifts closer than `separation` count as the same match as the best one, not as
        // competitors.
        if (i == *best || !k.acceptable || std::abs(k.displacement - B.displacement) < separation) continue;
        if (k.score.cost > cost_b + std::max(0.12 * cost_b, 0.35)) continue;
        const double delta = k.score.cost - cost_b;
        // For a best cost of 2.0 the gap must be under max(0.2, 0.12) = 0.2, so a rival at 2.15
        // goes on to the next test. The negated form also skips a NaN gap.
        if (!(delta < std::max(0.1 * cost_b, 0.12))) continue;
        // Only sixteenths that mismatch in the rival but not in the best count: 0b0111 against
        // 0b0001 leaves 0b0110, which is two.
        const int extra = std::popcount(static_cast<unsigned>(k.score.mismatch_sixteenths & ~B.score.mismatch_sixteenths));
        if (!(delta < 0.03 || k.score.mismatch_share - B.score.mismatch_share < 0.015 || extra < 3)) continue;
        // Recorded before the motion test, so a short-overlap rival that does not fit the motion
        // still clears `unique`, although it cannot make the result ambiguous.
        rivals.push_back(i);
        if (k.overlap_ratio < 0.4 && !motion_consistent(k.displacement)) continue;
        counted = true;
        if (k.displacement == 0 || B.displacement == 0 || sign_of(k.displacement) != sign_of(B.displacement))
            conflict = true;
    }

    SeamAlignment out;
    std::size_t chosen = *best;
    // A rival that stands still or points the other way is not put to the motion test; the
    // cheapest candidate is kept but marked ambiguous.
    if (counted && conflict) {
        out.ambiguous = true;
    } else if (counted) {
        // Among same-direction contenders the one nearest the prediction wins, then the cheaper.
        // motion_consistent is false without a prediction, so *predicted is read only when it
        // holds a value.
        std::optional<std::size_t> found;
        std::vector<std::size_t> contenders = rivals;
        contenders.push_back(*best);
        std::sort(contenders.begin(), contenders.end());
        for (const std::size_t i : contenders) {
            if (!motion_consistent(list[i].displacement)) continue;
            const auto distance = std::llabs(static_cast<std::int64_t>(list[i].displacement) - *predicted);
            if (!found) {
                found = i;
                continue;
            }
            const auto held = std::llabs(static_cast<std::int64_t>(list[*found].displacement) - *predicted);
            if (distance < held || (distance == held && list[i].score.cost < list[*found].score.cost)) found = i;
        }
        if (found) {
            chosen = *found;
            out.motion_resolved = true;
        } else {
            out.ambiguous = true;
        }
    }
    out.unique = rivals.empty();
    const Candidate& F = list[chosen];

    const std::int32_t d = F.displacement;
    const std::uint32_t magnitude = static_cast<std::uint32_t>(std::abs(d));
    const std::uint32_t t = h - magnitude;
    out.displacement = d;
    // With h = 800, d = 120 pairs previous rows 120..800 with new rows 0..680; d = -120 pairs
    // 0..680 with 120..800.
    out.prev_rows = {d > 0 ? magnitude : 0, (d > 0 ? magnitude : 0) + t};
    out.new_rows = {d < 0 ? magnitude : 0, (d < 0 ? magnitude : 0) + t};
    out.prev_cols = {0, w};
    out.new_cols = {0, w};
    workspace.row_errors.resize(t);
    overlap_row_errors(frames.previous, frames.next, w, out.prev_rows.start, out.new_rows.start, t, workspace.row_errors);
    std::uint32_t matched_rows = 0;
    float min_error = std::numeric_limits<float>::infinity();
    bool all_zero = true;
    // A NaN error counts as unmatched, stays out of the minimum and rules out an all-zero overlap.
    for (const float e : workspace.row_errors) {
        matched_rows += e <= 15.0f;
        if (!std::isnan(e)) min_error = std::min(min_error, e);
        all_zero = all_zero && e == 0.0f;
    }
    out.matched_ratio = static_cast<double>(matched_rows) / t;
    out.min_row_error = min_error;

    const std::int32_t seam_prediction = predict_seam_offset(history, d, static_cast<std::int32_t>(t));
    const std::uint32_t offset = choose_seam_row(workspace.row_errors, d, seam_prediction);
    out.prev_seam_row = static_cast<std::int32_t>(out.prev_rows.start + offset);
    out.new_seam_row = static_cast<std::int32_t>(out.new_rows.start + offset);

    // Runner-ups are measured from the chosen shift, so when motion overruled the cheapest
    // candidate, that one can appear here with a cost below match_cost. If none qualifies, the
    // cost stays infinite and the displacement equals d.
    out.runner_up_displacement = d;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Candidate& k = list[i];
        if (i == chosen || !k.acceptable || std::abs(k.displacement - d) < separation) continue;
        if (k.score.cost < out.runner_up_cost) {
            out.runner_up_cost = k.score.cost;
            out.runner_up_mismatch_share = k.score.mismatch_share;
            out.runner_up_displacement = k.displacement;
            out.runner_up_extra_sixteenths = static_cast<std::uint32_t>(
                std::popcount(static_cast<unsigned>(k.score.mismatch_sixteenths & ~B.score.mismatch_sixteenths)));
        }
    }

    const auto least_overlap = std::max<std::uint32_t>(
        {static_cast<std::uint32_t>(std::ceil(0.2 * h)), config.min_overlap, 64u});
    out.exact_continuation = all_zero && out.unique && t >= least_overlap && is_motion_continuation(history, d);
    out.motion_consistent = motion_consistent(d);
    out.row_profile_error = F.score.row_profile_error;
    out.match_cost = F.score.cost;
    out.best_mismatch_share = B.score.mismatch_share;
    out.candidates_evaluated = list.size();
    return out;
}

// Overlap plus shift restores the frame height: 300 shared rows at shift 500 give 300 / 800 =
// 0.375. Below 0.4 the alignment passes only as an exact continuation, or with a matched ratio of
// 0.72 and consistent motion. The cost limit applies in either case.
bool seam_alignment_is_reliable(const SeamAlignment& a, double cost_limit, float row_error_limit) {
    if (a.ambiguous) return false;
    if (a.min_row_error > row_error_limit) return false;
    if (a.matched_ratio < 0.55) return false;
    const std::int64_t overlap = static_cast<std::int64_t>(a.prev_rows.end) - a.prev_rows.start;
    const std::int64_t span = overlap + std::abs(a.displacement);
    if ((span <= 0 || static_cast<double>(overlap) / static_cast<double>(span) < 0.4) && !a.exact_continuation &&
        !(a.matched_ratio >= 0.72 && a.motion_consistent))
        return false;
    return a.match_cost <= cost_limit;
}

SeamAlignment mark_seam_alignment_ambiguous(const SeamAlignment& alignment, double rival_cost) {
    SeamAlignment out = alignment;
    out.runner_up_cost = std::isnan(out.runner_up_cost) ? rival_cost : std::min(out.runner_up_cost, rival_cost);
    // This flag alone makes seam_alignment_is_reliable refuse the copy, whatever its cost; the
    // flags below are cleared so they do not contradict it. Displacement and seam rows are kept.
    out.ambiguous = true;
    out.unique = false;
    out.motion_resolved = false;
    out.exact_continuation = false;
    return out;
}

}  // namespace brivanta::long_clip
