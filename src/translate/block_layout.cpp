/*
 * Derives from the recogniser's quadrilaterals where a translated block goes, and from the picture
 * which colours it gets. build_translation_block reduces each line to an upright box, merges the
 * boxes and judges line height, centring and rotation. estimate_block_colors then takes that
 * block, shifts it into the picture's pixel grid and samples the pixels around and inside it.
 */
#include "translate/block_layout.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "translate/text_characters.hpp"
#include "translate/translation_screening.hpp"

namespace brivanta::translate {

namespace {

struct LineBox {
    float x = 0, y = 0, width = 0, height = 0;
    bool rotated = false;
};

std::optional<LineBox> line_box(const RecognisedLine& line) {
    if (line.empty()) return std::nullopt;
    float left = std::numeric_limits<float>::max(), top = left;
    // lowest() is the most negative float; min() would be the smallest positive one and would hide
    // negative coordinates.
    float right = std::numeric_limits<float>::lowest(), bottom = right;
    bool rotated = false;
    for (const auto& quad : line) {
        for (const auto& point : quad) {
            left = std::min(left, point.x);
            top = std::min(top, point.y);
            right = std::max(right, point.x);
            bottom = std::max(bottom, point.y);
        }
        // One skewed quadrilateral is enough to mark the whole line as rotated.
        rotated = rotated || quad_is_skewed(quad);
    }
    return LineBox{left, top, right - left, bottom - top, rotated};
}

// Needs at least one value, as minmax is undefined on an empty range; the caller asks only with
// two or more boxes.
float spread(const std::vector<float>& values) {
    const auto [low, high] = std::ranges::minmax(values);
    return high - low;
}

using Rgb = std::array<int, 3>;

// Reads BGRA bytes and returns them as red, green, blue. There is no bounds check, so the caller
// must test the position first.
Rgb rgb_at(const image::BgraImage& picture, std::int64_t column, std::int64_t row) {
    const std::size_t at = (static_cast<std::size_t>(row) * picture.width + static_cast<std::size_t>(column)) * 4;
    return {picture.pixels[at + 2], picture.pixels[at + 1], picture.pixels[at]};
}

// Per channel, the smallest value that at least half of the samples do not exceed.
Rgb median(const std::vector<Rgb>& samples) {
    // The channels are handled separately, so the result can be a colour no sample has. For the
    // values 10, 20, 30 and 40 it picks 20, where 2 × 2 reaches 4.
    Rgb out{};
    for (std::size_t channel = 0; channel < 3; ++channel) {
        std::array<std::size_t, 256> histogram{};
        for (const auto& sample : samples) ++histogram[static_cast<std::size_t>(sample[channel])];
        std::size_t seen = 0;
        for (int value = 0; value < 256; ++value) {
            seen += histogram[static_cast<std::size_t>(value)];
            if (2 * seen >= samples.size()) {
                out[channel] = value;
                break;
            }
        }
    }
    return out;
}

std::uint32_t packed(const Rgb& colour) {
    return static_cast<std::uint32_t>(colour[0] << 16 | colour[1] << 8 | colour[2]);
}

int squared_distance(const Rgb& a, const Rgb& b) {
    int sum = 0;
    for (std::size_t channel = 0; channel < 3; ++channel) sum += (a[channel] - b[channel]) * (a[channel] - b[channel]);
    return sum;
}

}  // namespace

std::optional<ImageTextBlock> build_translation_block(std::span<const RecognisedLine> lines, std::size_t first,
                                                      std::size_t end, std::string_view text) {
    const std::string_view trimmed = trim_white_space(text);
    if (trimmed.empty() || first > end || end > lines.size()) return std::nullopt;
    std::vector<LineBox> boxes;
    for (std::size_t i = first; i < end; ++i) {
        // Lines without quadrilaterals are left out, so boxes[0] is the first line that has any.
        if (auto box = line_box(lines[i])) boxes.push_back(*box);
    }
    if (boxes.empty()) return std::nullopt;
    float left = boxes[0].x, top = boxes[0].y, right = left + boxes[0].width, bottom = top + boxes[0].height;
    std::vector<float> heights, centres, lefts;
    ImageTextBlock block;
    for (const auto& box : boxes) {
        left = std::min(left, box.x);
        top = std::min(top, box.y);
        right = std::max(right, box.x + box.width);
        bottom = std::max(bottom, box.y + box.height);
        heights.push_back(box.height);
        centres.push_back(box.x + box.width / 2);
        lefts.push_back(box.x);
        block.rotated = block.rotated || box.rotated;
    }
    // Written as negated comparisons so that NaN is refused along with zero.
    if (!(right - left > 0) || !(bottom - top > 0)) return std::nullopt;
    std::ranges::sort(heights);
    block.text = std::string(trimmed);
    block.x = left;
    block.y = top;
    block.width = right - left;
    block.height = bottom - top;
    // With an even number of lines this is the upper middle one: 10, 12, 20 and 22 give 20.
    block.line_height = heights[heights.size() / 2];
    if (boxes.size() >= 2) {
        const float tolerance = 0.4f * std::max(boxes[0].height, 1.0f);
        block.centred = spread(centres) <= tolerance && spread(lefts) > tolerance;
    }
    return block;
}

BlockColors estimate_block_colors(const image::BgraImage& picture, float origin_x, float origin_y,
                                  const ImageTextBlock& block) {
    // Rounded outwards, so pixels the block only partly covers belong to it; x1 and y1 are one
    // past the last pixel.
    const auto x0 = static_cast<std::int64_t>(std::floor(block.x - origin_x));
    const auto y0 = static_cast<std::int64_t>(std::floor(block.y - origin_y));
    const auto x1 = static_cast<std::int64_t>(std::ceil(block.x + block.width - origin_x));
    const auto y1 = static_cast<std::int64_t>(std::ceil(block.y + block.height - origin_y));
    const auto inside = [&picture](std::int64_t c, std::int64_t r) {
        return c >= 0 && r >= 0 && c < std::int64_t{picture.width} && r < std::int64_t{picture.height};
    };
    std::vector<Rgb> ring, inner;
    for (std::int64_t r = y0 - 3; r <= y1 + 2; ++r) {
        for (std::int64_t c = x0 - 3; c <= x1 + 2; ++c) {
            if (!inside(c, r)) continue;
            if (c >= x0 && c <= x1 - 1 && r >= y0 && r <= y1 - 1) inner.push_back(rgb_at(picture, c, r));
            // With x0 = 10 and x1 = 20 the inside is columns 10 to 19, columns 9 and 20 are
            // skipped, and the ring takes 7, 8, 21 and 22. The gap keeps glyph edges that spill
            // over the box out of the background.
            if (!(c >= x0 - 1 && c <= x1 && r >= y0 - 1 && r <= y1)) ring.push_back(rgb_at(picture, c, r));
        }
    }
    // The ring is empty when the block fills the picture; the block's own median then stands in,
    // and white if no pixel lies in the picture.
    const Rgb background = !ring.empty() ? median(ring) : !inner.empty() ? median(inner) : Rgb{255, 255, 255};
    int largest = 0;
    for (const auto& pixel : inner) largest = std::max(largest, squared_distance(pixel, background));
    BlockColors colors{packed(background), 0};
    // 1600 is a distance of 40 squared. Below it nothing inside stands out enough to be taken for
    // text.
    if (largest >= 1600) {
        std::array<long, 3> sum{};
        long count = 0;
        for (const auto& pixel : inner) {
            // Distances are squared, so 9/25 keeps pixels at three fifths of the largest distance
            // or more: for 10,000 the limit is 3,600, that is 60 out of 100. This leaves out
            // blended glyph edges. The farthest pixel passes its own test, so `count` is never
            // zero.
            if (squared_distance(pixel, background) < largest * 9 / 25) continue;
            for (std::size_t channel = 0; channel < 3; ++channel) sum[channel] += pixel[channel];
            ++count;
        }
        colors.text = packed({static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count),
                              static_cast<int>(sum[2] / count)});
    } else {
        // No text colour was found, so a dark or light one is chosen by the background's
        // brightness, with green weighing most.
        const double luma = 0.2126 * background[0] + 0.7152 * background[1] + 0.0722 * background[2];
        colors.text = luma > 140 ? 0x1F2328 : 0xF2F4F6;
    }
    return colors;
}

}  // namespace brivanta::translate
