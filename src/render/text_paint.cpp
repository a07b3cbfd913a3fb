/*
 * Colours a glyph coverage mask into a BGRA image by stacking background box, outline and glyphs,
 * then scaling the alpha of the whole stack by the object's opacity. The outline comes from a
 * distance field: outline_coverage seeds it from the mask, runs squared_distance_pass down the
 * columns and then along the rows, and disc_coverage_bytes turns the distances into coverage. Text
 * with neither box nor outline takes a shorter path through a lookup table.
 */
#include "render/text_paint.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "annotation/object_geometry.hpp"

namespace brivanta::render {

namespace {

// Must equal the default `empty` of squared_distance_pass, which outline_coverage relies on to
// have uninked pixels skipped.
constexpr float kEmpty = 1e12F;

std::uint8_t to_byte(float value) { return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0F, 255.0F)); }

void multiply_alpha(std::uint8_t* pixel, float opacity) { pixel[3] = to_byte(static_cast<float>(pixel[3]) * opacity); }

void paint_background_box(const annotation::AnnotationObject& object, const PixelRect& region, image::BgraImage& image) {
    const annotation::TextStyle& t = object.style.text;
    const annotation::Rect b = annotation::annotation_bounds(object);
    // Limits the corner radius to half the shorter side: a radius of 15 on a 40 × 20 box becomes
    // 10.
    const float r = std::max(std::min(t.background_radius, std::min(b.width, b.height) / 2), 0.0F);
    for (std::uint32_t i = 0; i < region.height; ++i) {
        for (std::uint32_t j = 0; j < region.width; ++j) {
            const float px = static_cast<float>(region.x + j) + 0.5F;
            const float py = static_cast<float>(region.y + i) + 0.5F;
            const float u = std::fabs(px - b.x - b.width / 2) - b.width / 2 + r;
            const float v = std::fabs(py - b.y - b.height / 2) - b.height / 2 + r;
            // Distance to the box shrunk by r on each side, negative inside it, so the rounded
            // border lies where distance equals r. Coverage there is 0.5, reaching 1 half a pixel
            // inside and 0 half a pixel outside.
            const float distance = std::hypot(std::max(u, 0.0F), std::max(v, 0.0F)) + std::min(std::max(u, v), 0.0F);
            const float factor = std::clamp(r - distance + 0.5F, 0.0F, 1.0F) * t.background_opacity;
            blend_colour_over(&image.pixels[(static_cast<std::size_t>(i) * region.width + j) * 4], t.background_color, factor);
        }
    }
}

// Outline coverage: full within `width` pixels of the ink, fading over one more pixel.
std::vector<std::uint8_t> outline_coverage(std::span<const std::uint8_t> coverage, std::uint32_t w, std::uint32_t h,
                                           float width) {
    if (width <= 0.0F) return {coverage.begin(), coverage.end()};
    std::vector<float> field(coverage.size());
    for (std::size_t k = 0; k < coverage.size(); ++k) {
        const float c = static_cast<float>(coverage[k]) / 255.0F;
        // A partly inked pixel starts at the distance its ink falls short of full, which keeps the
        // glyph's soft edge: coverage 128 gives about 0.498² = 0.248, full coverage gives 0.
        field[k] = coverage[k] > 0 ? (1.0F - c) * (1.0F - c) : kEmpty;
    }
    std::vector<float> line(std::max(w, h));
    std::vector<float> out(std::max(w, h));
    // Squared distance splits by axis, so the row pass takes the column results as its samples.
    // Each pass writes to `out` and is copied back, because it still reads its samples while it
    // writes.
    for (std::uint32_t x = 0; x < w; ++x) {
        for (std::uint32_t y = 0; y < h; ++y) line[y] = field[static_cast<std::size_t>(y) * w + x];
        squared_distance_pass(std::span(line).first(h), std::span(out).first(h));
        for (std::uint32_t y = 0; y < h; ++y) field[static_cast<std::size_t>(y) * w + x] = out[y];
    }
    for (std::uint32_t y = 0; y < h; ++y) {
        const auto row = std::span(field).subspan(static_cast<std::size_t>(y) * w, w);
        squared_distance_pass(row, std::span(out).first(w));
        std::copy_n(out.begin(), w, row.begin());
    }
    return disc_coverage_bytes(field, width);
}

}  // namespace

std::vector<std::uint8_t> disc_coverage_bytes(std::span<const float> squared_distances, float radius) {
    std::vector<std::uint8_t> out(squared_distances.size());
    for (std::size_t k = 0; k < squared_distances.size(); ++k) {
        // fmax/fmin rather than clamp: a distance that is not a number covers nothing.
        const float cover = std::fmin(std::fmax(radius + 1.0F - std::sqrt(squared_distances[k]), 0.0F), 1.0F);
        // With radius 3 and a squared distance of 12.25, the distance is 3.5, the cover 0.5 and
        // the byte 128.
        out[k] = to_byte(cover * 255.0F);
    }
    return out;
}

void blend_colour_over(std::uint8_t* pixel, std::uint32_t colour, float t) {
    blend_colour_into_pixel(pixel, colour, t);
}

void squared_distance_pass(std::span<const float> samples, std::span<float> output, float weight, float empty) {
    const std::size_t n = samples.size();
    const double w = weight;
    // Felzenszwalb–Huttenlocher lower envelope over the non-empty samples only.
    std::vector<std::size_t> sites;
    // starts[k] is the position from which the parabola of sites[k] is the lowest; both vectors
    // grow and shrink together.
    std::vector<float> starts;
    // Position where the parabolas of p and q meet; needs p ≠ q and a non-zero weight. With weight
    // 1, samples of 0 at 0 and 8 at 4 meet at (24 − 0) / 8 = 3.
    const auto intersection = [&](std::size_t p, std::size_t q) {
        const double dp = static_cast<double>(p);
        const double dq = static_cast<double>(q);
        const double fp = static_cast<double>(samples[p]) + w * dp * dp;
        const double fq = static_cast<double>(samples[q]) + w * dq * dq;
        return static_cast<float>((fq - fp) / (2.0 * w * (dq - dp)));
    };
    for (std::size_t q = 0; q < n; ++q) {
        // Written as a negated comparison so that a sample that is not a number is skipped as
        // well.
        if (!(samples[q] < empty)) continue;
        float start = -INFINITY;
        // If q's parabola takes over no later than the last site's own start, that site is nowhere
        // the lowest and is dropped; q is then compared with the one before.
        while (!sites.empty()) {
            start = intersection(sites.back(), q);
            if (start > starts.back()) break;
            sites.pop_back();
            starts.pop_back();
            start = -INFINITY;
        }
        sites.push_back(q);
        starts.push_back(sites.size() == 1 ? -INFINITY : start);
    }
    if (sites.empty()) {
        std::fill(output.begin(), output.end(), empty);
        return;
    }
    // Both q and the starts increase, so k moves forward only and the whole line takes linear
    // time.
    std::size_t k = 0;
    for (std::size_t q = 0; q < n; ++q) {
        while (k + 1 < sites.size() && starts[k + 1] <= static_cast<float>(q)) ++k;
        const auto d = static_cast<float>(q) - static_cast<float>(sites[k]);
        output[q] = weight * d * d + samples[sites[k]];
    }
}

image::BgraImage paint_text_coverage(const annotation::AnnotationObject& object, const PixelRect& region,
                                     std::span<const std::uint8_t> coverage) {
    image::BgraImage image = new_bgra_image(region);
    const annotation::AnnotationStyle& s = object.style;
    const bool box = s.text.background && object.tool == annotation::Tool::Text;
    const std::size_t count = static_cast<std::size_t>(region.width) * region.height;
    if (box) paint_background_box(object, region, image);
    if (!box && !s.text.outline) {
        // Plain text: one lookup per coverage level instead of a blend per pixel.
        std::array<std::array<std::uint8_t, 4>, 256> table{};
        // With nothing painted beneath, a pixel's result depends on its coverage alone. Entry 0 is
        // left out because uncovered pixels are skipped below.
        for (std::size_t c = 1; c < 256; ++c) {
            blend_colour_over(table[c].data(), s.color, static_cast<float>(c) / 255.0F);
            multiply_alpha(table[c].data(), s.opacity);
        }
        for (std::size_t k = 0; k < count; ++k) {
            if (coverage[k] != 0) std::copy_n(table[coverage[k]].data(), 4, &image.pixels[k * 4]);
        }
        return image;
    }
    if (s.text.outline) {
        const auto outline = outline_coverage(coverage, region.width, region.height, s.text.outline_width);
        for (std::size_t k = 0; k < count; ++k) {
            blend_colour_over(&image.pixels[k * 4], s.text.outline_color, static_cast<float>(outline[k]) / 255.0F);
        }
    }
    // Opacity is applied once, after the last layer, and to uncovered pixels too, so box and
    // outline fade with the glyphs. Applying it per layer would let the lower layers show through
    // the upper ones.
    for (std::size_t k = 0; k < count; ++k) {
        blend_colour_over(&image.pixels[k * 4], s.color, static_cast<float>(coverage[k]) / 255.0F);
        multiply_alpha(&image.pixels[k * 4], s.opacity);
    }
    return image;
}

}  // namespace brivanta::render
