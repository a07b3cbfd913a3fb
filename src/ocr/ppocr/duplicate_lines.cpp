/*
 * Removes lines that were recognised twice at the same place in the image, keeping the best-scored
 * copy. merge_duplicate_lines first checks that the whole result is consistent and returns it
 * unchanged if not. It then builds a geometric model per line, groups lines whose text, words and
 * frames agree, and rebuilds the result from one winner per group. The geometry rests on
 * quad_axis_frame, which reduces a quad to centre, direction and thickness, and on
 * axis_frames_coincide, which compares two such frames. Cancellation is checked between steps.
 */
#include "ocr/ppocr/duplicate_lines.hpp"

#include <cmath>
#include <string>

#include "ocr/graphemes.hpp"

namespace brivanta::ocr::ppocr {

namespace {

constexpr double kEdgeTolerance = 0.0001;

bool blank(const std::string& text) { return text.empty() || is_white_space(text); }

struct LineModel {
    QuadAxisFrame line;
    std::vector<QuadAxisFrame> words;
};

// The model of one line: its frame and its words' frames, which must tile the line quad in order.
std::optional<LineModel> line_model(const OcrResult& result, std::size_t index,
                                    const std::vector<std::size_t>& words,
                                    const std::pair<float, float>& scores, const OcrBox& image) {
    // The scores later choose the winner of a group, and comparisons with NaN would make that
    // choice depend on line order. A line refused here has no model and so is not merged.
    for (const float score : {scores.first, scores.second}) {
        if (!std::isfinite(score) || score < 0 || score > 1) return std::nullopt;
    }
    const auto& line = result.lines[index];
    if (!line.quad) return std::nullopt;
    const auto line_homography = quad_homography_within_rect(*line.quad, image);
    if (!line_homography) return std::nullopt;
    auto frame = quad_axis_frame(*line_homography);
    if (!frame) return std::nullopt;
    LineModel model{*frame, {}};
    double previous_start = 0, previous_end = 0;
    for (const std::size_t w : words) {
        const auto& word = result.words[w];
        if (!word.quad) return std::nullopt;
        const auto word_homography = quad_homography_within_rect(*word.quad, word.box);
        if (!word_homography) return std::nullopt;
        auto word_frame = quad_axis_frame(*word_homography);
        // A word must run in the same direction class as its line, and its reversed flag must
        // agree with a frame that points towards negative x.
        if (!word_frame || word_frame->direction_class != frame->direction_class ||
            word.reversed != (word_frame->direction_x < 0)) {
            return std::nullopt;
        }
        double u[4];
        // Corners are expected in the order start and end of the top edge, then end and start of
        // the bottom edge. In the line's unit square the first two must therefore lie at v = 0 and
        // the last two at v = 1.
        for (std::size_t k = 0; k < 4; ++k) {
            const auto mapped =
                apply_inverse_homography(*line_homography, (*word.quad)[k].x, (*word.quad)[k].y);
            if (!mapped || mapped->u < -kEdgeTolerance || mapped->u > 1 + kEdgeTolerance)
                return std::nullopt;
            const double edge = k < 2 ? 0.0 : 1.0;
            if (std::abs(mapped->v - edge) > kEdgeTolerance) return std::nullopt;
            u[k] = mapped->u;
        }
        // Both ends of the word must cut straight across the line, so top and bottom corners share
        // nearly the same u, and the word must have a positive length on both edges.
        if (std::abs(u[0] - u[3]) > kEdgeTolerance || std::abs(u[1] - u[2]) > kEdgeTolerance ||
            !(u[0] < u[1]) || !(u[3] < u[2])) {
            return std::nullopt;
        }
        const double start = (u[0] + u[3]) / 2, end = (u[1] + u[2]) / 2;
        // Neither the start nor the end may step back by more than the tolerance. After a start of
        // 0.3, a start of 0.29995 passes and one of 0.299 does not.
        if (previous_start - start > kEdgeTolerance || previous_end - end > kEdgeTolerance)
            return std::nullopt;
        previous_start = start;
        previous_end = end;
        model.words.push_back(*word_frame);
    }
    return model;
}

// Words are compared pairwise by position, so the same text split at other places does not count
// as the same line. The cheap text and flag checks come before the geometry.
bool same_line(const OcrResult& result, std::size_t a, const std::vector<std::size_t>& words_a,
               const LineModel& model_a, std::size_t b, const std::vector<std::size_t>& words_b,
               const LineModel& model_b) {
    const auto& la = result.lines[a];
    const auto& lb = result.lines[b];
    if (la.text != lb.text || la.reversed != lb.reversed || words_a.size() != words_b.size())
        return false;
    if (!axis_frames_coincide(model_a.line, model_b.line)) return false;
    for (std::size_t i = 0; i < words_a.size(); ++i) {
        const auto& wa = result.words[words_a[i]];
        const auto& wb = result.words[words_b[i]];
        if (wa.text != wb.text || wa.reversed != wb.reversed ||
            !axis_frames_coincide(model_a.words[i], model_b.words[i])) {
            return false;
        }
    }
    return true;
}

// Maps the nine sample points through `from` and back through `to`.
bool round_trip_holds(const QuadAxisFrame& from, const QuadAxisFrame& to) {
    static constexpr double kSamples[9][2] = {{0, 0},   {1, 0},   {1, 1},   {0, 1},    {0.5, 0},
                                              {1, 0.5}, {0.5, 1}, {0, 0.5}, {0.5, 0.5}};
    for (const auto& sample : kSamples) {
        const OcrPoint image = apply_homography(from.homography, sample[0], sample[1]);
        if (!std::isfinite(image.x) || !std::isfinite(image.y)) return false;
        const auto back = apply_inverse_homography(to.homography, image.x, image.y);
        if (!back || std::abs(back->u - sample[0]) > 0.025 || std::abs(back->v - sample[1]) > 0.075)
            return false;
    }
    return true;
}

} // namespace

// Takes the direction from the midline at v = 0.5 and the thickness as the smallest of three
// measurements across it. Nothing is returned for a quad that is degenerate or not finite.
std::optional<QuadAxisFrame> quad_axis_frame(const QuadHomography& homography) {
    const OcrPoint start = apply_homography(homography, 0, 0.5);
    const OcrPoint end = apply_homography(homography, 1, 0.5);
    double dx = static_cast<double>(end.x) - start.x, dy = static_cast<double>(end.y) - start.y;
    const double length = std::hypot(dx, dy);
    if (!std::isfinite(length) || !(length > 0.0001)) return std::nullopt;
    dx /= length;
    dy /= length;
    double thickness = INFINITY;
    for (const double u : {0.0, 0.5, 1.0}) {
        const OcrPoint top = apply_homography(homography, u, 0);
        const OcrPoint bottom = apply_homography(homography, u, 1);
        // This cross product is the distance from top to bottom at right angles to the midline. It
        // is positive only if the bottom edge lies on the expected side, so a mirrored quad is
        // refused.
        const double across = dx * (static_cast<double>(bottom.y) - top.y) -
                              dy * (static_cast<double>(bottom.x) - top.x);
        if (!std::isfinite(across) || !(across > 0.0001)) return std::nullopt;
        thickness = std::min(thickness, across);
    }
    const OcrPoint centre = apply_homography(homography, 0.5, 0.5);
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) return std::nullopt;
    // Classes 0 and 1 run mainly along x, towards positive and negative x; 2 and 3 run mainly
    // along y in the same way. An exact diagonal counts as running along x.
    const int direction_class = std::abs(dy) <= std::abs(dx) ? (dx < 0 ? 1 : 0) : (dy < 0 ? 3 : 2);
    return QuadAxisFrame{homography, centre.x, centre.y, dx, dy, thickness, direction_class};
}

bool axis_frames_coincide(const QuadAxisFrame& a, const QuadAxisFrame& b) {
    if (a.direction_class != b.direction_class) return false;
    // The dot product of two unit vectors is the cosine of their angle, so this allows just under
    // one degree.
    if (a.direction_x * b.direction_x + a.direction_y * b.direction_y < 0.99985) return false;
    // Tolerances scale with the thinner line. At a thickness of 20 pixels the other may have at
    // most 21, and the centres may differ by 2 pixels along the line and 1 across it.
    const double thinner = std::min(a.thickness, b.thickness);
    if (std::max(a.thickness, b.thickness) > 1.05 * thinner) return false;
    const double dx = a.centre_x - b.centre_x, dy = a.centre_y - b.centre_y;
    for (const QuadAxisFrame* frame : {&a, &b}) {
        const double along = dx * frame->direction_x + dy * frame->direction_y;
        const double across = frame->direction_x * dy - frame->direction_y * dx;
        if (std::abs(along) > 0.1 * thinner || std::abs(across) > 0.05 * thinner) return false;
    }
    // Each frame is tested against the other, so the answer does not depend on the argument order.
    return round_trip_holds(a, b) && round_trip_holds(b, a);
}

bool rect_inside(const OcrBox& inner, const OcrBox& outer) {
    // The sums are widened to 64 bits so that a far edge cannot wrap around and appear to be
    // inside.
    return inner.width > 0 && inner.height > 0 && inner.x >= outer.x && inner.y >= outer.y &&
           std::uint64_t{inner.x} + inner.width <= std::uint64_t{outer.x} + outer.width &&
           std::uint64_t{inner.y} + inner.height <= std::uint64_t{outer.y} + outer.height;
}

core::Result<OcrResult> merge_duplicate_lines(OcrResult result, const LineScores& scores,
                                              const OcrBox& image, const core::CancelToken& token) {
    BRIVANTA_TRY_VOID(token.check());
    const std::size_t line_count = result.lines.size();
    // Each line may be compared with all earlier ones, so the work grows with the square of the
    // line count and very long results are left alone.
    if (line_count < 2 || line_count > 1000 || line_count != scores.size()) return result;
    // The rebuild below derives text and boxes from the lines and words. If they did not already
    // agree, merging would change more than the duplicates.
    if (image.width == 0 || image.height == 0 ||
        std::uint64_t{image.x} + image.width > UINT32_MAX ||
        std::uint64_t{image.y} + image.height > UINT32_MAX ||
        result.boxes.size() != result.words.size() ||
        result.text != join_line_texts(result.lines)) {
        return result;
    }
    for (const auto& line : result.lines) {
        if (blank(line.text)) return result;
    }
    std::vector<std::vector<std::size_t>> words_of_line(line_count);
    std::vector<std::vector<OcrBox>> boxes_of_line(line_count);
    for (std::size_t w = 0; w < result.words.size(); ++w) {
        BRIVANTA_TRY_VOID(token.check());
        const auto& word = result.words[w];
        if (blank(word.text) || word.line_index >= line_count || !(word.box == result.boxes[w]) ||
            !rect_inside(word.box, image) ||
            word.reversed != result.lines[word.line_index].reversed) {
            return result;
        }
        words_of_line[word.line_index].push_back(w);
        boxes_of_line[word.line_index].push_back(word.box);
    }
    // Each line box must be exactly the union of its word boxes, so a kept line and its words
    // still agree after the merge.
    for (std::size_t i = 0; i < line_count; ++i) {
        const auto& box = result.lines[i].box;
        if (!box || !rect_inside(*box, image) || !(union_boxes(boxes_of_line[i]) == box))
            return result;
    }
    std::vector<std::optional<LineModel>> models;
    for (std::size_t i = 0; i < line_count; ++i) {
        BRIVANTA_TRY_VOID(token.check());
        models.push_back(line_model(result, i, words_of_line[i], scores[i], image));
    }
    struct Group {
        std::vector<std::size_t> members;
        std::size_t winner;
    };
    // Each line belongs to exactly one group, and groups stay in the order of their first member.
    std::vector<Group> groups;
    bool joined = false;
    for (std::size_t i = 0; i < line_count; ++i) {
        BRIVANTA_TRY_VOID(token.check());
        std::optional<std::size_t> match;
        bool ambiguous = false;
        if (models[i]) {
            for (std::size_t g = 0; g < groups.size() && !ambiguous; ++g) {
                bool all = true;
                // The tolerances are not transitive: a line may match B, and B may match C,
                // without the line matching C. It must therefore match every member, or small
                // shifts could chain distant lines together.
                for (const std::size_t member : groups[g].members) {
                    if (!models[member] ||
                        !same_line(result, member, words_of_line[member], *models[member], i,
                                   words_of_line[i], *models[i])) {
                        all = false;
                        break;
                    }
                }
                if (!all) continue;
                if (match) {
                    ambiguous = true;
                } else {
                    match = g;
                }
            }
        }
        // A line without a model, without a match or with two matching groups starts its own
        // group, so doubtful cases are kept rather than merged.
        if (!match || ambiguous) {
            groups.push_back({{i}, i});
            continue;
        }
        Group& group = groups[*match];
        group.members.push_back(i);
        joined = true;
        const auto& best = scores[group.winner];
        // The second score only breaks a tie in the first: (0.9, 0.8) beats (0.9, 0.7). On a full
        // tie the earlier line stays.
        if (scores[i].first > best.first ||
            (scores[i].first == best.first && scores[i].second > best.second)) {
            group.winner = i;
        }
    }
    BRIVANTA_TRY_VOID(token.check());
    // Without a merge the original is returned, which also leaves its word order untouched.
    if (!joined) return result;
    OcrResult merged;
    for (const auto& group : groups) {
        const std::uint64_t position = merged.lines.size();
        merged.lines.push_back(result.lines[group.winner]);
        for (const std::size_t w : words_of_line[group.winner]) {
            OcrWord word = result.words[w];
            word.line_index = position;
            merged.boxes.push_back(word.box);
            merged.words.push_back(std::move(word));
        }
    }
    merged.text = join_line_texts(merged.lines);
    BRIVANTA_TRY_VOID(token.check());
    return merged;
}

} // namespace brivanta::ocr::ppocr
