/*
 * Plans the renewed recognition of one line from a text selection, then cuts that line's pixels
 * out of the source image. Planning finds the line holding the selection, checks that its text,
 * words and quads agree, pads its bounds into a crop and refuses if another line or word reaches
 * into that crop. The first failed check ends planning with its failure kind, so later steps rely
 * on what earlier ones established. Cropping takes the finished plan and only checks that the
 * source still has the planned size and a consistent buffer.
 */
#include "ocr/retry/local_line_plan.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "core/utf8.hpp"
#include "ocr/graphemes.hpp"
#include "ocr/quad_homography.hpp"
#include "ocr/retry/local_candidate_rules.hpp"

namespace brivanta::ocr {

namespace {

using Failure = LocalRetryFailure;

constexpr std::size_t kMaxTextBytes = 1'048'576;
constexpr std::size_t kMaxLines = 4096;
// Both crop limits apply: 8192 by 488 is 3,997,696 pixels and passes, 8192 by 489 is 4,005,888 and
// does not.
constexpr std::uint32_t kMaxCropSide = 8192;
constexpr std::uint64_t kMaxCropPixels = 4'000'000;

std::unexpected<Failure> fail(Failure f) { return std::unexpected(f); }

bool blank(std::string_view text) { return text.empty() || is_white_space(text); }

// The binary search needs ascending bounds, and the offset must be relative to the same line
// content the bounds were computed from.
bool on_grapheme(const std::vector<std::size_t>& bounds, std::uint64_t at) {
    return std::ranges::binary_search(bounds, static_cast<std::size_t>(at));
}

// The integer bounds of a quad inside the image: floor of the least, ceiling of the largest.
std::optional<OcrBox> quad_pixel_bounds(const OcrQuad& q, std::uint32_t width, std::uint32_t height) {
    float left = q[0].x, top = q[0].y, right = left, bottom = top;
    for (const auto& p : q) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    // Clamping comes before the cast because converting a negative or too large double to an
    // unsigned integer is undefined. A left edge of -0.4 floors to -1 and becomes 0, while a right
    // edge beyond the image is kept and refused below.
    const auto to_u32 = [](double v) {
        return static_cast<std::uint32_t>(std::clamp(v, 0.0, double{std::numeric_limits<std::uint32_t>::max()}));
    };
    // Rounding outwards keeps partly covered pixels: edges at 10.3 and 20.2 give x 10 and width
    // 11.
    const std::uint32_t x0 = to_u32(std::floor(left)), y0 = to_u32(std::floor(top));
    const std::uint32_t x1 = to_u32(std::ceil(right)), y1 = to_u32(std::ceil(bottom));
    if (x1 < x0 || y1 < y0 || x1 > width || y1 > height) return std::nullopt;
    return OcrBox{x0, y0, x1 - x0, y1 - y0};
}

// Shared edges count as inside. The sums are widened to 64 bits so that x + width cannot wrap.
bool box_inside(const OcrBox& inner, const OcrBox& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && std::uint64_t{inner.x} + inner.width <= std::uint64_t{outer.x} + outer.width &&
           std::uint64_t{inner.y} + inner.height <= std::uint64_t{outer.y} + outer.height;
}

// Boxes that merely touch do not overlap: one from 0 to 10 and one starting at 10 are apart.
bool overlaps(const OcrBox& a, const OcrBox& b) {
    return std::uint64_t{a.x} < std::uint64_t{b.x} + b.width && std::uint64_t{b.x} < std::uint64_t{a.x} + a.width &&
           std::uint64_t{a.y} < std::uint64_t{b.y} + b.height && std::uint64_t{b.y} < std::uint64_t{a.y} + a.height;
}

// Gives a point's position along the line as u in the line's unit square, 0 at its start and 1 at
// its end; none if the mapping fails or is not finite.
std::optional<double> along(const QuadHomography& line, OcrPoint p) {
    const auto unit = apply_inverse_homography(line, p.x, p.y);
    if (!unit || !std::isfinite(unit->u)) return std::nullopt;
    return unit->u;
}

// The line's words must read along it in order and rebuild its text.
std::optional<Failure> check_words(const OcrResult& result, std::uint64_t k, std::string_view content,
                                   const std::vector<std::size_t>& bounds, const OcrBox& line_box,
                                   const QuadHomography& h, std::uint32_t width, std::uint32_t height) {
    // The midline joins the middles of the line's two ends. Its length in pixels later divides the
    // tolerance, so a length near zero is refused first.
    const OcrPoint m0 = apply_homography(h, 0, 0.5), m1 = apply_homography(h, 1, 0.5);
    const double midline = std::hypot(double{m1.x} - m0.x, double{m1.y} - m0.y);
    if (!std::isfinite(midline) || !(midline > 0.0001)) return Failure::GeometryInvalid;
    double m = 1;
    for (const auto& p : h.points) m = std::max({m, double{std::abs(p.x)}, double{std::abs(p.y)}});
    // Slack for float rounding, converted from pixels to u and capped at 0.0001. It grows with the
    // largest coordinate m: for m = 1000 and a midline of 500 it is (0.000477 + 0.0001) / 500,
    // about 0.0000012.
    const double tol = std::min(0.0001, (4 * 0x1p-23 * m + 0.0001) / midline);
    const bool reversed = result.lines[k].reversed;
    // The byte just after the last matched word in the line content; the next search starts here.
    std::size_t position = 0;
    std::optional<OcrQuad> previous_quad;
    double previous_centre = 0;
    bool any = false;
    for (const auto& word : result.words) {
        if (word.line_index != k) continue;
        any = true;
        if (word.text.size() > kMaxTextBytes || blank(word.text) || !box_fits_within(word.box, width, height) ||
            !box_inside(word.box, line_box) || word.reversed != reversed)
            return Failure::WordsInconsistent;
        if (!word.quad) return Failure::GeometryInvalid;
        const auto own = quad_homography_within_rect(*word.quad, word.box);
        if (!own) return Failure::GeometryInvalid;
        // Every corner must lie in the line's unit square, with 0.00001 to spare so that rounding
        // does not refuse a corner right on the edge.
        for (const auto& corner : *word.quad) {
            const auto unit = apply_inverse_homography(h, corner.x, corner.y);
            if (!unit || !std::isfinite(unit->u) || !std::isfinite(unit->v) || unit->u < -0.00001 ||
                unit->u > 1.00001 || unit->v < -0.00001 || unit->v > 1.00001)
                return Failure::GeometryInvalid;
        }
        // The word's own homography places its start, centre and end in the image, and the line's
        // inverse turns them into u. A start that does not come before the end means the word runs
        // against the line.
        const auto left = along(h, apply_homography(*own, 0, 0.5));
        const auto centre = along(h, apply_homography(*own, 0.5, 0.5));
        const auto right = along(h, apply_homography(*own, 1, 0.5));
        if (!left || !centre || !right || !(*left < *right)) return Failure::GeometryInvalid;
        // Only centres are compared, so neighbouring words may overlap, but each centre must
        // advance by more than the tolerance.
        if (previous_quad && (*previous_quad == *word.quad || !(*centre > previous_centre + tol)))
            return Failure::GeometryInvalid;
        previous_quad = *word.quad;
        previous_centre = *centre;
        // Only white space may be skipped between words. In "ab  cd" the search for "cd" starts at
        // 2 and finds 4, and the two spaces between pass; without the word "ab" the gap would hold
        // letters and be refused.
        const auto at = content.find(word.text, position);
        if (at == std::string_view::npos || !(at == position || is_white_space(content.substr(position, at - position))) ||
            !on_grapheme(bounds, at) || !on_grapheme(bounds, at + word.text.size()))
            return Failure::WordsInconsistent;
        position = at + word.text.size();
    }
    // A line without words fails, as does one with more than white space left after its last word.
    if (!any || !(position == content.size() || is_white_space(content.substr(position))))
        return Failure::WordsInconsistent;
    return std::nullopt;
}

// Tests the other lines and words against the padded crop. Quads are reduced to upright bounds, so
// a slanted neighbour can count as overlapping though its quad stays clear of the crop.
std::optional<Failure> check_isolation(const OcrResult& result, std::uint64_t k, const OcrBox& crop,
                                       std::uint32_t width, std::uint32_t height) {
    const OcrBox image{0, 0, width, height};
    for (std::size_t j = 0; j < result.lines.size(); ++j) {
        if (j == k) continue;
        const auto& line = result.lines[j];
        std::optional<OcrBox> rect;
        if (line.quad) {
            // A quad takes precedence over the box, and an invalid one fails the whole plan
            // because the extent of that line is then unknown.
            if (!quad_homography_within_rect(*line.quad, image)) return Failure::GeometryInvalid;
            rect = quad_pixel_bounds(*line.quad, width, height);
            if (!rect) return Failure::GeometryInvalid;
        } else if (line.box && box_fits_within(*line.box, width, height)) {
            rect = line.box;
        }
        if (rect && overlaps(*rect, crop)) return Failure::CropNotIsolated;
    }
    for (const auto& word : result.words) {
        if (word.line_index != k && box_fits_within(word.box, width, height) && overlaps(word.box, crop))
            return Failure::CropNotIsolated;
    }
    return std::nullopt;
}

// The index counts the line feeds before the piece and start is its byte offset in the whole text.
// The content is a view, valid only as long as that text.
struct TextLinePiece {
    std::uint64_t index, start;
    std::string_view content;
};

// The line feed–separated piece holding [start, end); a carriage return before the line feed is
// not part of the line.
std::optional<TextLinePiece> line_holding(std::string_view text, std::uint64_t start, std::uint64_t end) {
    std::uint64_t line_start = 0;
    for (std::uint64_t k = 0;; ++k) {
        const auto feed = text.find('\n', line_start);
        const bool last = feed == std::string_view::npos;
        auto content = text.substr(line_start, last ? std::string_view::npos : feed - line_start);
        if (!last && content.ends_with('\r')) content.remove_suffix(1);
        if (start >= line_start && end <= line_start + content.size()) return TextLinePiece{k, line_start, content};
        if (last) return std::nullopt;
        line_start = feed + 1;
    }
}

}  // namespace

// The order of checks matters: offsets are verified before they cut the text, the line index
// before it reads result.lines, and the line's quad before words are measured against it. Both
// offsets are bytes in result.text.
std::expected<LocalLinePlan, LocalRetryFailure> plan_local_line_retry(const OcrResult& result, std::uint64_t start,
                                                                      std::uint64_t end, const RetryImageRect& image,
                                                                      std::uint32_t padding) {
    const std::uint32_t width = image.width, height = image.height;
    // The far edges must also fit a signed 32-bit integer; they are summed in 64 bits so that the
    // test itself cannot overflow.
    if (width < 1 || width > 65535 || height < 1 || height > 65535 || std::uint64_t{width} * height > 32'000'000 ||
        std::int64_t{image.x} + width > std::numeric_limits<std::int32_t>::max() ||
        std::int64_t{image.y} + height > std::numeric_limits<std::int32_t>::max())
        return fail(Failure::RectInvalid);
    if (padding > kMaxRetryPadding || !ocr_result_within_budgets(result)) return fail(Failure::OverLimit);
    const std::string_view text = result.text;
    // Lines number one more than line feeds, so 4095 feeds pass and 4096 do not.
    if (std::ranges::count(text, '\n') + 1 > static_cast<std::ptrdiff_t>(kMaxLines)) return fail(Failure::OverLimit);
    if (!(start < end) || end > text.size() || !core::is_utf8_boundary(text, start) || !core::is_utf8_boundary(text, end))
        return fail(Failure::SelectionInvalid);
    const auto piece = line_holding(text, start, end);
    if (!piece) return fail(Failure::LineNotFound);
    const auto bounds = grapheme_boundaries(piece->content);
    // The offsets are made relative to the line, and a selection that cuts through a grapheme is
    // refused.
    if (!on_grapheme(bounds, start - piece->start) || !on_grapheme(bounds, end - piece->start))
        return fail(Failure::SelectionInvalid);
    const std::uint64_t k = piece->index;
    if (k >= result.lines.size()) return fail(Failure::LineMissing);
    const OcrLine& line = result.lines[k];
    // Line k of the text must still equal recognised line k, since the geometry used from here on
    // belongs to the recognised one.
    if (line.text != piece->content || blank(piece->content)) return fail(Failure::LineTextMismatch);
    if (!line.box || !box_fits_within(*line.box, width, height) || !line.quad) return fail(Failure::GeometryInvalid);
    const auto h = quad_homography_within_rect(*line.quad, OcrBox{0, 0, width, height});
    if (!h) return fail(Failure::GeometryInvalid);
    const auto quad_bounds = quad_pixel_bounds(*line.quad, width, height);
    if (!quad_bounds) return fail(Failure::GeometryInvalid);
    if (const auto refused = check_words(result, k, piece->content, bounds, *line.box, *h, width, height))
        return fail(*refused);

    // Comparing first keeps the unsigned subtraction from wrapping: a quad at 3 with padding 8
    // starts the crop at 0.
    const std::uint32_t x0 = quad_bounds->x > padding ? quad_bounds->x - padding : 0;
    const std::uint32_t y0 = quad_bounds->y > padding ? quad_bounds->y - padding : 0;
    // Stops the padded far edge at the image border: 90 + 8 + 8 with a limit of 100 gives 100.
    const auto far = [&](std::uint32_t at, std::uint32_t size, std::uint32_t limit) {
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(limit, std::uint64_t{at} + size + padding));
    };
    const std::uint32_t x1 = far(quad_bounds->x, quad_bounds->width, width);
    const std::uint32_t y1 = far(quad_bounds->y, quad_bounds->height, height);
    const OcrBox crop{x0, y0, x1 - x0, y1 - y0};
    if (crop.width > kMaxCropSide || crop.height > kMaxCropSide || std::uint64_t{crop.width} * crop.height > kMaxCropPixels)
        return fail(Failure::OverLimit);
    // The crop already includes the padding, so a larger padding can make a closely set line fail
    // here.
    if (const auto refused = check_isolation(result, k, crop, width, height)) return fail(*refused);
    OcrQuad moved = *line.quad;
    // Shifts the quad into crop coordinates, where a corner at 120.5 with x0 = 112 lands at 8.5.
    // The moved quad serves only the check below.
    for (auto& p : moved) p = {p.x - float(x0), p.y - float(y0)};
    if (!quad_homography_within_rect(moved, OcrBox{0, 0, crop.width, crop.height})) return fail(Failure::GeometryInvalid);
    return LocalLinePlan{image, start, end, crop, k};
}

std::expected<image::BgraImage, LocalRetryFailure> crop_line_for_retry(const LocalLinePlan& plan,
                                                                       const image::BgraImage& source) {
    // The crop was bounded by the planned image size, so a source of another size could put the
    // row copies out of range.
    if (source.width != plan.image.width || source.height != plan.image.height || !source.has_consistent_size())
        return fail(Failure::ImageSizeChanged);
    image::BgraImage out;
    out.width = plan.crop.width;
    out.height = plan.crop.height;
    out.pixels.resize(std::size_t{out.width} * out.height * 4);
    for (std::uint32_t row = 0; row < out.height; ++row) {
        // Rows are packed at four bytes a pixel. For a crop at x 10, y 2 in an image 100 wide, the
        // first row starts at byte (2 * 100 + 10) * 4 = 840.
        const std::size_t from = (std::size_t{plan.crop.y + row} * source.width + plan.crop.x) * 4;
        std::memcpy(out.pixels.data() + std::size_t{row} * out.width * 4, source.pixels.data() + from,
                    std::size_t{out.width} * 4);
    }
    return out;
}

}  // namespace brivanta::ocr
