/*
 * Builds one long image from successive equally sized frames of a scrolling area.
 * LongStitcher::start turns the first frame into the first strip; stitch_next_frame then finds how
 * far each later frame has moved and either moves the viewport over known lines or replaces the
 * document beyond a cut line with new ones. Strips and frame_origins are parallel lists and must
 * change together. A step is prepared on a copy of the state and swapped in only when accepted,
 * which also fills the single undo slot. Horizontal scrolling uses the same arithmetic with the
 * axes exchanged.
 */
#include "long_clip/long_stitcher.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "long_clip/stitch_floating.hpp"

namespace brivanta::long_clip {
namespace {

// Applies twice in start: to the whole first frame, and to what remains between the configured
// fixed bands.
constexpr std::uint32_t kMinContentLength = 64;
constexpr std::uint32_t kMinCrossLength = 32;
constexpr std::uint32_t kMinOverlap = 30;
constexpr double kCostLimit = 8.0;
constexpr float kRowErrorLimit = 15.0f;
// Limit for the mean grey difference on the one line where old and new pixels meet; kCostLimit and
// kRowErrorLimit judge the whole alignment instead.
constexpr double kCutCostLimit = 15.0;
constexpr std::size_t kMaxHistory = 16;

// The difference of the two comparisons gives -1, 0 or 1, so it serves as a step direction as well
// as a test for reversal.
int sign_of(std::int64_t value) { return (value > 0) - (value < 0); }

// Along-axis accessors of a strip, whichever axis scrolls.
std::uint32_t source_start(const LongStrip& s, bool horizontal) { return horizontal ? s.source.x : s.source.y; }
std::uint32_t source_length(const LongStrip& s, bool horizontal) { return horizontal ? s.source.width : s.source.height; }
// Returns a reference so that callers can assign or shift the position without knowing which axis
// scrolls.
std::int32_t& destination(LongStrip& s, bool horizontal) { return horizontal ? s.dest_x : s.dest_y; }
std::int32_t destination(const LongStrip& s, bool horizontal) { return horizontal ? s.dest_x : s.dest_y; }

// Lines [first, first + count) of a frame as a compact strip at document line `position`.
LongStrip new_lines_strip(const image::BgraImage& frame, std::uint32_t first, std::uint32_t count,
                          std::int32_t position, bool horizontal) {
    // Copying just the needed lines means the strip does not keep the full captured frame in
    // memory.
    LongStrip strip;
    strip.frame = horizontal ? copy_frame_rect(frame, first, 0, count, frame.height)
                             : copy_frame_rect(frame, 0, first, frame.width, count);
    strip.source = {0, 0, strip.frame->width, strip.frame->height};
    destination(strip, horizontal) = position;
    return strip;
}

core::BilingualText rejected_seam_note(const SeamAlignment& seam) {
    const std::string zh = fmt::format("接缝尚不可靠：位移={}，分数={:.2f}，匹配行={:.0f}%{}", seam.displacement,
                                       seam.match_cost, 100.0 * seam.matched_ratio, seam.ambiguous ? "，存在歧义" : "");
    const std::string en = fmt::format("Seam not reliable: offset={}, score={:.2f}, matched rows={:.0f}%{}",
                                       seam.displacement, seam.match_cost, 100.0 * seam.matched_ratio,
                                       seam.ambiguous ? ", ambiguous" : "");
    return {zh, en};
}

// Whether appending after cut line `r` (relative to the searched region of length L) keeps
// enough overlap on both sides of the seam to trust what is appended.
bool append_is_plausible(std::int32_t r, std::int32_t L, std::int32_t d, double matched_ratio) {
    // Example: L=1000 and d=120 give overlap 880 and margin m=30. A cut at r=20 is refused, being
    // within the margin, while r=500 passes if the match is good. With a matched ratio below 0.72,
    // r=500 fails too: 379 overlapping lines lie after it (limit 220) and the tail of 499 exceeds
    // 293 + 120.
    const std::int32_t overlap = L - d;
    const std::int32_t tail = L - r - 1;
    const std::int32_t m = std::max(d / 4, 24);
    if (overlap < static_cast<std::int32_t>(kMinOverlap)) return false;
    if (tail <= 0) return true;
    if (matched_ratio < 0.72 && overlap - r - 1 > std::max(overlap / 4, m) && tail > std::max(overlap / 3, m) + d)
        return false;
    return r > m || tail < overlap - m;
}

}  // namespace

const char* stitch_outcome_name(StitchOutcome outcome) {
    switch (outcome) {
        case StitchOutcome::Unchanged: return "Unchanged";
        case StitchOutcome::ViewportOnly: return "ViewportOnly";
        case StitchOutcome::Added: return "Added";
        case StitchOutcome::Rejected: return "Rejected";
        case StitchOutcome::Limit: return "Limit";
    }
    // Reached only by a value outside the enumeration, since each case above returns.
    return "Unchanged";
}

// Keeps document lines [a, b) and renumbers them so that line a becomes 0. Strips wholly outside
// are dropped together with their origins, so both output lists stay parallel.
TrimmedStrips trim_long_strips(const std::vector<LongStrip>& strips, const std::vector<std::int64_t>& frame_origins,
                               std::uint32_t a, std::uint32_t b, bool horizontal) {
    TrimmedStrips out;
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const LongStrip& strip = strips[i];
        const auto s = static_cast<std::int64_t>(destination(strip, horizontal));
        const std::int64_t n = source_length(strip, horizontal);
        // Example: a strip at 600 with 400 lines, cut to [0, 621), gives lo=600 and hi=621, so 21
        // lines stay.
        const std::int64_t lo = std::max<std::int64_t>(s, a);
        const std::int64_t hi = std::min<std::int64_t>(s + n, b);
        if (lo >= hi) continue;
        LongStrip kept = strip;
        const auto start = static_cast<std::uint32_t>(source_start(strip, horizontal) + (lo - s));
        const auto length = static_cast<std::uint32_t>(hi - lo);
        if (horizontal) {
            kept.source.x = start;
            kept.source.width = length;
        } else {
            kept.source.y = start;
            kept.source.height = length;
        }
        kept.dest_x = 0;
        kept.dest_y = 0;
        destination(kept, horizontal) = static_cast<std::int32_t>(lo - a);
        // A strip that lost lines gets its own compact copy, so the larger frame behind it can be
        // freed; an untouched strip goes on sharing its frame.
        if (s + n > b || s < a) {
            kept.frame = copy_frame_rect(*strip.frame, kept.source.x, kept.source.y, kept.source.width,
                                         kept.source.height);
            kept.source = {0, 0, kept.frame->width, kept.frame->height};
        }
        out.strips.push_back(std::move(kept));
        out.frame_origins.push_back(frame_origins[i] - a);
    }
    return out;
}

// Fixes the content and cross lengths for the life of the stitcher; later frames must have the
// same size.
core::Result<LongStitcher> LongStitcher::start(LongFrame first, const LongStitchConfig& config) {
    if (!first || !long_frame_is_valid(*first)) return invalid_long_frame_error();
    const std::uint32_t content = config.horizontal ? first->width : first->height;
    const std::uint32_t cross = config.horizontal ? first->height : first->width;
    if (content < kMinContentLength || cross < kMinCrossLength)
        return core::Error::bad_input({"长截图正文轴至少 64 像素，另一边至少 32 像素",
                                       "A long capture needs at least 64 pixels along the content axis and 32 on "
                                       "the other side"});
    // Summed in 64 bits so that two large band settings cannot wrap round and pass the check
    // below.
    const std::uint64_t bands =
        static_cast<std::uint64_t>(config.leading_band.value_or(0)) + config.trailing_band.value_or(0);
    if (bands + kMinContentLength > content)
        return core::Error::bad_input({"固定边带之后至少要保留 64 像素可滚动内容",
                                       "At least 64 pixels of scrollable content must remain after the fixed bands"});
    LongStitcher stitcher;
    stitcher.config_ = config;
    stitcher.cross_length_ = cross;
    stitcher.content_length_ = content;
    stitcher.document_width_ = first->width;
    stitcher.document_height_ = first->height;
    stitcher.workspace_ = std::make_shared<SharedSeamWorkspace>();
    LongStitchState& state = stitcher.state_;
    state.last_grey = grey_lines_of(*first, config.horizontal);
    state.strips.push_back({first, {0, 0, first->width, first->height}, 0, 0});
    state.frame_origins.push_back(0);
    // Moved last because the grey lines and the first strip are taken from the same frame above.
    state.last_frame = std::move(first);
    state.extent = content;
    return stitcher;
}

// The part of the document the latest accepted frame covers, cut off at the document's end; a
// start beyond the extent gives length 0 instead of an unsigned wrap.
image::PixelRect LongStitcher::viewport_rect() const {
    const std::uint32_t start = state_.viewport_start;
    const std::uint32_t left = state_.extent > start ? state_.extent - start : 0;
    const std::uint32_t length = std::min(left, content_length_);
    return config_.horizontal ? image::PixelRect{start, 0, length, cross_length_}
                              : image::PixelRect{0, start, cross_length_, length};
}

// The document's width and height are kept outside the state, so this must run after each
// replacement of state_ that may change the extent.
void LongStitcher::follow_extent() {
    document_width_ = config_.horizontal ? state_.extent : cross_length_;
    document_height_ = config_.horizontal ? cross_length_ : state_.extent;
}

LongDocument LongStitcher::document() const {
    return {state_.strips, viewport_rect(), document_width_, document_height_, config_.horizontal};
}

// Goes back over the last accepted step, including its reference frame and motion history. The
// slot is emptied, so a second call returns false until another step is accepted.
bool LongStitcher::undo() {
    if (!undo_slot_) return false;
    state_ = std::move(*undo_slot_);
    undo_slot_.reset();
    follow_extent();
    return true;
}

// Runs in stages: detect fixed bands, align the whole frame and possibly the content window,
// choose one result, find a cut line, then build the new strips. Errors are kept for invalid or
// resized frames and failed searches; a seam that cannot be relied on is a normal step with
// outcome Rejected and a note.
core::Result<StitchStep> LongStitcher::stitch_next_frame(const LongFrame& frame) {
    if (!frame || !long_frame_is_valid(*frame)) return invalid_long_frame_error();
    const image::BgraImage& previous = *state_.last_frame;
    // Equal sizes keep content_length_ and cross_length_ true for both frames, which the row
    // indexing into the grey buffers depends on.
    if (frame->width != previous.width || frame->height != previous.height)
        return core::Error::bad_input({"采集尺寸变化，请重新开始长截图", "The capture size changed; start the long capture again"});
    StitchStep refused;
    refused.viewport = viewport_rect();
    if (frame->pixels == previous.pixels) return refused;

    const bool horizontal = config_.horizontal;
    const auto C = static_cast<std::int64_t>(content_length_);
    const std::uint32_t X = cross_length_;
    // All changes go to `working`, while `before` stays as the source for trimming and becomes the
    // undo state if the step is accepted.
    LongStitchState working = state_;
    const LongStitchState before = state_;
    if (config_.detect_fixed_bands_enabled) detect_static_chrome(previous, *frame, horizontal, working.chrome);

    // The content window of this step: the detected one, or the configured bands completed by it.
    std::optional<ContentWindow> W;
    const std::optional<ContentWindow>& detected = working.chrome.window;
    if (!config_.leading_band && !config_.trailing_band) {
        W = detected;
    } else {
        // A configured band wins and a missing one is filled in from detection. With C=1000, a
        // configured leading band of 80 and a detected window of 100 to 900, trailing becomes 100
        // and the window runs from 80 to 900.
        const std::int64_t leading = config_.leading_band ? *config_.leading_band : detected ? detected->axis_start : 0;
        const std::int64_t trailing = config_.trailing_band ? *config_.trailing_band
                                      : detected ? C - (static_cast<std::int64_t>(detected->axis_start) + detected->axis_length)
                                                 : 0;
        if (leading <= C && leading + trailing <= C && trailing >= 0)
            W = ContentWindow{detected ? detected->cross_start : 0, static_cast<std::uint32_t>(leading),
                              detected ? detected->cross_length : X, static_cast<std::uint32_t>(C - trailing - leading)};
    }
    // A window shorter than the minimum overlap or reaching outside the frame is ignored, leaving
    // the whole-frame alignment alone to decide.
    const bool window_usable = W && W->cross_length > 0 && W->axis_length >= kMinOverlap &&
                               static_cast<std::uint64_t>(W->cross_start) + W->cross_length <= X &&
                               static_cast<std::uint64_t>(W->axis_start) + W->axis_length <= static_cast<std::uint64_t>(C);

    const auto grey = grey_lines_of(*frame, horizontal);
    const GreyLines& old_grey = *state_.last_grey;
    SeamAlignment seam;
    bool window_chosen = false;
    {
        // Both searches write to the shared workspace, so the lock spans the two; the chosen
        // result is copied to `seam` and outlives it.
        std::lock_guard guard(workspace_->lock);
        const SeamSearchConfig search{kMinOverlap, median_recent_displacement(working.motion_history)};
        BRIVANTA_TRY(const SeamAlignment a1, align_frame_seam({old_grey.bytes, grey->bytes, X, content_length_}, search,
                                                              working.motion_history, workspace_->whole));
        seam = a1;
        if (window_usable) {
            const GreyLines p = crop_grey_lines(old_grey, W->cross_start, W->axis_start, W->cross_length, W->axis_length);
            const GreyLines n = crop_grey_lines(*grey, W->cross_start, W->axis_start, W->cross_length, W->axis_length);
            BRIVANTA_TRY(const SeamAlignment a2, align_frame_seam({p.bytes, n.bytes, W->cross_length, W->axis_length},
                                                                  search, working.motion_history, workspace_->window));
            const bool r1 = seam_alignment_is_reliable(a1, kCostLimit, kRowErrorLimit);
            const bool r2 = seam_alignment_is_reliable(a2, kCostLimit, kRowErrorLimit);
            const double e1 = a1.match_cost;
            const double e2 = a2.match_cost;
            // An unreliable window result falls back to the whole frame even when that one is
            // unreliable too; the common check further down then refuses it.
            if (!r2) {
                seam = a1;
            } else if (!r1) {
                seam = a2;
                window_chosen = true;
            } else if (a1.unique != a2.unique) {
                seam = a1.unique ? a1 : a2;
                // Exactly one of the two is unique here, so a2.unique also says which was taken.
                window_chosen = a2.unique;
            } else if (std::abs(a1.displacement - a2.displacement) <= 2) {
                // The two agree on the movement within two pixels, so the lower cost decides and a
                // tie goes to the whole frame.
                window_chosen = e2 < e1;
                seam = window_chosen ? a2 : a1;
            } else {
                // std::min returns its first argument when a comparison with NaN fails, so only a
                // NaN in e1 needs handling.
                const double least = std::isnan(e1) ? e2 : std::min(e1, e2);
                // The results disagree on the movement, so one must be clearly better. Costs 4.0
                // and 5.5 have a margin of 1.0 and the first wins; costs 2.0 and 2.5 have a margin
                // of 0.75 and the seam is marked ambiguous.
                const double margin = std::max(0.25 * least, 0.75);
                if (e2 > e1 + margin) {
                    seam = a1;
                } else if (e1 > e2 + margin) {
                    seam = a2;
                    window_chosen = true;
                } else if (e2 >= e1) {
                    seam = mark_seam_alignment_ambiguous(a1, e2);
                } else {
                    seam = mark_seam_alignment_ambiguous(a2, e1);
                    window_chosen = true;
                }
            }
        }
    }
    // Rows found in the window count from its first line; w0 turns them into frame rows. The
    // displacement is the same in both and needs no shift.
    const std::int64_t w0 = window_chosen ? W->axis_start : 0;
    // Detected bands stay even when this frame is refused below.
    state_.chrome = working.chrome;

    const std::int64_t d = seam.displacement;
    const std::int64_t L = window_usable ? W->axis_length : C;
    // The last value is the share of lines that overlap, measured on the usable window even if the
    // whole-frame result was chosen: 870 lines moved by 120 give 750/870, about 0.86.
    StitchMatchQuality quality{seam.match_cost, seam.matched_ratio, seam.unique,
                               static_cast<double>(std::max<std::int64_t>(L - std::llabs(d), 0)) / static_cast<double>(L)};
    refused.quality = quality;
    const auto reject = [&](core::BilingualText note) {
        refused.note = std::move(note);
        refused.outcome = StitchOutcome::Rejected;
        return refused;
    };
    if (!seam_alignment_is_reliable(seam, kCostLimit, kRowErrorLimit)) return reject(rejected_seam_note(seam));
    // Nothing moved, but the newer pixels become the reference for the next comparison. Strips,
    // motion history and the undo slot stay as they are.
    if (d == 0) {
        state_.last_frame = frame;
        state_.last_grey = grey;
        return refused;
    }

    const std::int64_t S = state_.viewport_start;
    const std::int64_t E = state_.extent;
    const std::int64_t e = std::clamp<std::int64_t>(seam.new_seam_row + w0, 0, C - 1);
    const std::int64_t S2 = S + d;
    std::int64_t history_cut = 0;
    StitchOutcome outcome = StitchOutcome::ViewportOnly;
    // The frame lies wholly inside the document, so only the viewport moves and the stored pixels
    // stay. Scrolling back can leave the document only at its start, hence no end check for
    // negative d.
    if (S2 >= 0 && (d < 0 || S2 + C <= E)) {
        working.viewport_start = static_cast<std::uint32_t>(S2);
        history_cut = e - w0;
    } else {
        const std::int64_t b1 = config_.leading_band ? *config_.leading_band
                                : working.chrome.bands ? working.chrome.bands->leading : 0;
        const std::int64_t b2 = config_.trailing_band ? *config_.trailing_band
                                : working.chrome.bands ? working.chrome.bands->trailing : 0;
        // New row r corresponds to old row r + d, and both must lie between the fixed bands. With
        // C=1000, bands of 80 and 50 and d=120, r may run from 80 to 829.
        const std::int64_t lo = std::max(b1, b1 - d);
        const std::int64_t hi = std::min(C - b2 - 1, C - b2 - 1 - d);
        const bool has_range = C >= b2 && lo <= hi;
        // Mean absolute grey difference between new row r and its old counterpart. It does no
        // bounds check, so r must come from lo..hi.
        const auto cost = [&](std::int64_t r) {
            const std::uint8_t* a = old_grey.bytes.data() + static_cast<std::size_t>(r + d) * X;
            const std::uint8_t* b = grey->bytes.data() + static_cast<std::size_t>(r) * X;
            std::uint64_t sum = 0;
            for (std::uint32_t x = 0; x < X; ++x) sum += static_cast<std::uint32_t>(std::abs(a[x] - b[x]));
            return static_cast<double>(sum) / X;
        };
        std::optional<std::int64_t> cut;
        if (has_range) {
            // The range test comes first because cost may only be called inside it.
            if (lo <= e && e <= hi && cost(e) <= kCutCostLimit) {
                cut = e;
            } else {
                // The aligner's row is unusable, so the whole range is scanned for the lowest
                // cost, ties going to the row nearest the one proposed. If even the best exceeds
                // the limit, no cut is set and the frame is rejected.
                const std::int64_t target = std::clamp(e, lo, hi);
                std::int64_t kept = lo;
                double kept_cost = std::numeric_limits<double>::infinity();
                for (std::int64_t r = lo; r <= hi; ++r) {
                    const double c = cost(r);
                    if (c < kept_cost || (c == kept_cost && std::llabs(r - target) < std::llabs(kept - target))) {
                        kept = r;
                        kept_cost = c;
                    }
                }
                if (kept_cost <= kCutCostLimit) cut = kept;
            }
        }
        if (!cut)
            return reject({"共有正文没有可靠接缝；保留最后成功帧",
                           "No reliable seam in the shared content; keeping the last good frame"});
        const std::int64_t plausibility_length = window_chosen ? W->axis_length : C;
        const auto plausible = [&](std::int64_t r) {
            // Only growth at the end is tested, with the cut counted from the start of the region
            // that produced the alignment.
            return d <= 0 || append_is_plausible(static_cast<std::int32_t>(r - w0),
                                                 static_cast<std::int32_t>(plausibility_length),
                                                 static_cast<std::int32_t>(d), seam.matched_ratio);
        };
        if (!plausible(*cut))
            return reject({"接缝追加范围不可靠；保留最后成功帧，等待下一次重叠",
                           "Seam append range not reliable; keeping the last good frame and waiting for the next "
                           "overlap"});

        std::int64_t r = *cut;
        // Tries to move the cut so that fewer copies of floating rows end up in the document; this
        // needs at least one other row to choose from.
        if (seam.unique && has_range && hi - lo >= 1) {
            const auto floating = find_floating_rows(old_grey.bytes, grey->bytes, X, content_length_,
                                                     static_cast<std::uint32_t>(b1), static_cast<std::uint32_t>(b2),
                                                     static_cast<std::int32_t>(d));
            if (!floating.empty()) {
                struct Interval {
                    std::int64_t a, end;
                };
                std::vector<Interval> in_document;
                for (std::size_t i = 0; i < before.strips.size(); ++i) {
                    const std::int64_t s = destination(before.strips[i], horizontal);
                    const std::int64_t n = source_length(before.strips[i], horizontal);
                    // Floating rows hold their place in the frame, so each strip shows them at its
                    // own origin plus that place, clipped to the lines the strip still has.
                    const std::int64_t o = before.frame_origins[i];
                    for (const LineInterval& f : floating) {
                        const std::int64_t a = std::max(o + f.start, s);
                        const std::int64_t end = std::min(o + f.end, s + n);
                        if (a < end) in_document.push_back({a, end});
                    }
                }
                // Scrolling forward, row r stays old and new lines begin at r + 1; scrolling back,
                // new lines end before r. k turns the row into the boundary between them.
                const std::int64_t k = d > 0 ? 1 : 0;
                // Counts the floating lines left in the document by a cut, or infinity if the cut
                // would slice through one. With S=0, d=120 and a floating block at 900 to 950, a
                // cut at 850 keeps the old and the new copy (100), while one at 779 keeps only the
                // new (50).
                const auto amount = [&](std::int64_t line) -> double {
                    const std::int64_t b = line + k;
                    const std::int64_t B = S2 + b;
                    double total = 0;
                    for (const Interval& i : in_document) {
                        if (i.a < B && B < i.end) return std::numeric_limits<double>::infinity();
                        if (d > 0 ? i.end <= B : i.a >= B) total += static_cast<double>(i.end - i.a);
                    }
                    for (const LineInterval& f : floating) {
                        if (f.start < b && b < f.end) return std::numeric_limits<double>::infinity();
                        if (d > 0 ? b <= f.start : f.end <= b) total += f.end - f.start;
                    }
                    return total;
                };
                double best = amount(r);
                if (best != 0) {
                    // A moved cut may match slightly worse than the present one, but never beyond
                    // the general limit: a cost of 3 allows 5.5, a cost of 14 allows 15.
                    const double tolerance = std::min(cost(r) + 2.5, kCutCostLimit);
                    std::optional<std::int64_t> taken;
                    const std::int64_t step = sign_of(d);
                    // Searches outwards from r, trying the side against the scroll direction
                    // first. Only a strictly smaller amount replaces the choice, so among equals
                    // the first one met stays.
                    for (std::int64_t j = 1; j <= hi - lo && best != 0; ++j) {
                        for (const std::int64_t candidate : {r - j * step, r + j * step}) {
                            if (candidate < lo || candidate > hi) continue;
                            const double a = amount(candidate);
                            if (std::isinf(a) || a >= best || cost(candidate) > tolerance) continue;
                            taken = candidate;
                            best = a;
                            if (best == 0) break;
                        }
                    }
                    // Only the final choice is tested; if it is implausible, the original cut,
                    // which has already passed, is used.
                    if (taken && (d < 0 || plausible(*taken))) r = *taken;
                }
            }
        }

        const std::int64_t p = r + d;
        // M is the old document line that matches row r. With S=0, E=C=1000, d=120 and r=500, M is
        // 620: 621 old lines stay, 499 are added and the extent becomes 1120.
        const std::int64_t M = S + p;
        std::int64_t keep = 0;
        std::int64_t new_extent = 0;
        if (d > 0) {
            keep = std::min(M + 1, E);
            new_extent = keep + (C - r - 1);
        } else {
            // Scrolling back, row r itself is taken from the old document. With S=0, E=1000,
            // d=-100 and r=500, old lines from 400 on stay (600) and 500 new ones go in front,
            // giving 1100.
            keep = std::min(M, E);
            new_extent = E - keep + r;
        }
        // Checked before any strip is copied. The document and the undo slot are left as they
        // were, so the current result can still be saved.
        if (X < 1 || X > kLongMaxSide || new_extent < 1 || new_extent > kLongMaxSide ||
            static_cast<std::uint64_t>(X) * static_cast<std::uint64_t>(new_extent) > kLongMaxPixels) {
            StitchStep limit;
            limit.viewport = viewport_rect();
            limit.outcome = StitchOutcome::Limit;
            limit.note = core::BilingualText{"长截图达到 3200 万像素或 65535 单边上限，请保存当前结果",
                                             "The long capture reached 32 megapixels or 65535 px on one side; save "
                                             "the current result"};
            return limit;
        }
        if (d > 0) {
            TrimmedStrips trimmed = trim_long_strips(before.strips, before.frame_origins, 0,
                                                     static_cast<std::uint32_t>(keep), horizontal);
            if (r + 1 < C) {
                trimmed.strips.push_back(new_lines_strip(*frame, static_cast<std::uint32_t>(r + 1),
                                                         static_cast<std::uint32_t>(C - r - 1),
                                                         static_cast<std::int32_t>(keep), horizontal));
                trimmed.frame_origins.push_back(S2);
            }
            working.strips = std::move(trimmed.strips);
            working.frame_origins = std::move(trimmed.frame_origins);
            working.viewport_start = static_cast<std::uint32_t>(S2);
        } else {
            TrimmedStrips trimmed = trim_long_strips(before.strips, before.frame_origins,
                                                     static_cast<std::uint32_t>(keep), static_cast<std::uint32_t>(E),
                                                     horizontal);
            // Trimming renumbered the kept lines from 0; strips and origins both move down by r to
            // make room for the new lines in front.
            for (LongStrip& strip : trimmed.strips) destination(strip, horizontal) += static_cast<std::int32_t>(r);
            for (std::int64_t& origin : trimmed.frame_origins) origin += r;
            if (r > 0) {
                trimmed.strips.insert(trimmed.strips.begin(),
                                      new_lines_strip(*frame, 0, static_cast<std::uint32_t>(r), 0, horizontal));
                trimmed.frame_origins.insert(trimmed.frame_origins.begin(), 0);
            }
            working.strips = std::move(trimmed.strips);
            working.frame_origins = std::move(trimmed.frame_origins);
            working.viewport_start = 0;
        }
        working.extent = static_cast<std::uint32_t>(new_extent);
        outcome = StitchOutcome::Added;
        history_cut = r - w0;
    }

    working.accepted_frames += 1;
    auto& history = working.motion_history;
    // Movements in the opposite direction would mislead the median used as a hint for the next
    // search, so a reversal starts the history afresh.
    if (!history.empty() && sign_of(history.back().displacement) != sign_of(d)) history.clear();
    history.push_back({seam.match_cost, working.accepted_frames, static_cast<std::int32_t>(d),
                       static_cast<std::uint32_t>(std::max<std::int64_t>(history_cut, 0)), seam.unique});
    if (history.size() > kMaxHistory) history.erase(history.begin());
    working.last_frame = frame;
    working.last_grey = grey;
    working.chrome = state_.chrome;
    const std::uint32_t old_extent = state_.extent;
    // Viewport-only steps are stored here as well, so undo also takes back a plain scroll. The
    // assignment replaces any earlier undo state.
    undo_slot_ = before;
    state_ = std::move(working);
    follow_extent();

    StitchStep step;
    step.quality = quality;
    step.viewport = viewport_rect();
    step.displacement = static_cast<std::int32_t>(d);
    // Compared with the extent saved before the swap; stays 0 when only the viewport moved.
    step.added = state_.extent > old_extent ? state_.extent - old_extent : 0;
    step.outcome = outcome;
    return step;
}

}  // namespace brivanta::long_clip
