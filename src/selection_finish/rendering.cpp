/*
 * Plans the size of a framed image and draws its shadow, content and border, either as a whole or
 * as one rectangle for a preview. A plan clamps the style, derives margins and corner shape, and
 * places the content in output coordinates; the painters then work from that plan and the clamped
 * style. Both painters visit just the pixels near the content edge and turn a distance or coverage
 * into an alpha. The order is fixed: the shadow overwrites pixels, so it goes first, then the
 * content, and the border is blended on top.
 */
#include "selection_finish/rendering.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "selection_finish/rounded_shape.hpp"

namespace brivanta::selection_finish {
namespace {

core::Error finish_error(const char* text) { return core::Error::untranslated(core::ErrorKind::bad_input, text); }

Result<void> check_finish_size(std::uint32_t width, std::uint32_t height) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
    // Below this bound the byte count, four times the pixels, still fits in 64 bits.
    if (pixels >= (std::uint64_t{1} << 62)) return finish_error("选区外观图片尺寸溢出");
    // The limit itself is allowed: 8192 × 8192 passes, 8192 × 8193 fails.
    if (width == 0 || height == 0 || pixels > kMaxFinishPixels)
        return finish_error("选区外观图片为空或超过 256 MiB 输出上限");
    return core::ok();
}

// Calls `visit(x, y)` (output coordinates) for the pixels of `rectangle` that may lie within
// `reach` of the content edge: whole rows near the top and bottom edges (corners included), and
// near the left and right edges in the rows between.
template <class Visit>
void for_each_edge_pixel(const SelectionFinishPlan& plan, const Region& rectangle, double reach, Visit visit) {
    // Rows this close to the top or bottom can hold curved corners, where the side columns alone
    // would miss pixels. With radius 8 and reach 5, these are the rows whose centre lies less than
    // 13 from either edge, margin rows included.
    const double band = plan.shape.radius + reach;
    const auto near = ceil_saturated(reach);
    const std::uint64_t right_end = std::min<std::uint64_t>(std::uint64_t{rectangle.x} + rectangle.width, plan.output_width);
    // The left run starts at the rectangle's own edge and so includes the margin. With the content
    // at 20, 100 wide, and a reach of 5, the runs are the columns up to 24 and those from 115 on.
    // The sums are 64-bit so that they cannot wrap.
    const std::uint64_t left_stop = std::min<std::uint64_t>(std::uint64_t{plan.content.x} + near, right_end);
    const std::uint64_t content_right = std::uint64_t{plan.content.x} + plan.content.width;
    // The inner minimum stops the subtraction from going below zero, and the outer maximum keeps
    // the run inside the rectangle.
    const std::uint64_t right_start = std::max<std::uint64_t>(content_right - std::min<std::uint64_t>(near, content_right),
                                                              rectangle.x);
    for (std::uint64_t y = rectangle.y; y < std::uint64_t{rectangle.y} + rectangle.height; ++y) {
        const double centre = static_cast<double>(y) + 0.5 - plan.content.y;
        const bool whole_row = centre < band || centre > plan.content.height - band;
        // When the two runs meet or overlap, the row is walked once as a whole. Visiting a pixel
        // twice would blend the border over itself and make it too strong.
        if (whole_row || left_stop >= right_start) {
            for (std::uint64_t x = rectangle.x; x < right_end; ++x) visit(x, y);
            continue;
        }
        for (std::uint64_t x = rectangle.x; x < left_stop; ++x) visit(x, y);
        for (std::uint64_t x = right_start; x < right_end; ++x) visit(x, y);
    }
}

// Turns output coordinates into an address in a target that holds just `rectangle`. The row stride
// is target.width, so it must equal the rectangle's width, and (x, y) must lie inside the
// rectangle.
std::uint8_t* pixel_at(image::BgraImage& target, const Region& rectangle, std::uint64_t x, std::uint64_t y) {
    return target.pixels.data() + ((y - rectangle.y) * target.width + (x - rectangle.x)) * 4;
}

// Scales the alpha of the corner pixels by their coverage; a pixel that ends transparent is
// cleared completely, the others keep their colour bytes (no dark fringe).
void mask_corners(image::BgraImage& image, const RoundedContentShape& shape) {
    // Only the top-left corner square is measured; the shape is symmetric, so its coverage also
    // serves the three mirrored pixels.
    const std::uint32_t n = ceil_saturated(shape.radius);
    const std::uint32_t w = image.width;
    const std::uint32_t h = image.height;
    for (std::uint32_t j = 0; j < std::min(n, h); ++j) {
        for (std::uint32_t i = 0; i < std::min(n, w); ++i) {
            const double c = rounded_corner_coverage(shape, i + 0.5, j + 0.5);
            if (c >= 1) continue;
            // In an image 5 wide, i = 2 mirrors onto itself; scaling that pixel twice at coverage
            // 0.5 would leave a quarter of its alpha.
            const std::pair<std::uint32_t, std::uint32_t> corners[4] = {
                {i, j}, {w - 1 - i, j}, {i, h - 1 - j}, {w - 1 - i, h - 1 - j}};
            for (std::size_t k = 0; k < 4; ++k) {
                // Each pixel once, also where two mirrored positions coincide.
                if (std::find(corners, corners + k, corners[k]) != corners + k) continue;
                std::uint8_t* p = image.pixels.data() + (std::uint64_t{corners[k].second} * w + corners[k].first) * 4;
                const std::uint8_t alpha = round_alpha(p[3] * c);
                if (alpha == 0) std::memset(p, 0, 4);
                else p[3] = alpha;
            }
        }
    }
}

// Copies the input into the output at the content rectangle. Over a painted shadow, the pixels of
// the corner bands outside the straight middle are laid over it; every other row is one copy.
void copy_content(image::BgraImage& output, const image::BgraImage& input, const SelectionFinishPlan& plan,
                  bool over_shadow) {
    const std::uint32_t w = input.width;
    const double radius = plan.shape.radius;
    const std::uint32_t k = ceil_saturated(radius);
    const std::uint32_t middle_begin = std::min(k, w);
    // Columns from middle_begin to middle_end lie clear of the corners: width 100 and radius 8.5
    // give 9 to 91. In a narrow image the end is raised to the beginning, so the middle is empty
    // and the two side loops still take each column once.
    const std::uint32_t middle_end = std::min(w, std::max(k > w ? 0 : w - k, middle_begin));
    for (std::uint32_t j = 0; j < input.height; ++j) {
        const std::uint8_t* source = input.pixels.data() + std::uint64_t{j} * w * 4;
        std::uint8_t* target =
            output.pixels.data() + ((std::uint64_t{plan.content.y} + j) * output.width + plan.content.x) * 4;
        // For height 100 and radius 8.5 this picks rows 0 to 8 and 91 to 99.
        const bool corner_band = over_shadow && (j < radius || j + 1.0 > input.height - radius);
        if (!corner_band) {
            std::memcpy(target, source, std::size_t{w} * 4);
            continue;
        }
        // A plain copy loses no shadow here, because the falloff is 0 at distances of 0 or less
        // and these pixels lie inside the outline.
        std::memcpy(target + std::size_t{middle_begin} * 4, source + std::size_t{middle_begin} * 4,
                    std::size_t{middle_end - middle_begin} * 4);
        const auto lay = [&](std::uint32_t i) {
            const std::uint8_t* s = source + std::size_t{i} * 4;
            std::uint8_t* d = target + std::size_t{i} * 4;
            // Pixels that mask_corners cleared are skipped, which lets the shadow show through the
            // cut corners.
            if (s[3] == 0) return;
            if (s[3] == 255 || d[3] == 0) std::memcpy(d, s, 4);
            else composite_straight_over(d, s);
        };
        for (std::uint32_t i = 0; i < middle_begin; ++i) lay(i);
        for (std::uint32_t i = middle_end; i < w; ++i) lay(i);
    }
}

}  // namespace

// A half coverage of a full alpha, 127.5, becomes 128. The clamp comes before the cast because a
// value outside a byte's range must not reach it.
std::uint8_t round_alpha(double value) { return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 255.0)); }

void composite_straight_over(std::uint8_t* destination, const std::uint8_t* source) {
    const std::uint32_t a = source[3];
    // Both weights are scaled by 255 to stay in integers, and their sum is 255 times the resulting
    // alpha. White at alpha 128 over opaque black gives 32640 and 32385, total 65025, so colour
    // 128 and alpha 255.
    const std::uint32_t ws = 255 * a;
    const std::uint32_t wd = (255 - a) * destination[3];
    const std::uint32_t total = ws + wd;
    // Both pixels are fully transparent; the destination stays as it is and the division by zero
    // is avoided.
    if (total == 0) return;
    for (int c = 0; c < 3; ++c) {
        destination[c] = static_cast<std::uint8_t>((source[c] * ws + destination[c] * wd + total / 2) / total);
    }
    destination[3] = static_cast<std::uint8_t>((total + 127) / 255);
}

Result<SelectionFinishPlan> plan_selection_finish_output(SelectionFinishStyle& style, std::uint32_t width,
                                                         std::uint32_t height) {
    BRIVANTA_TRY_VOID(check_finish_size(width, height));
    // Clamps the caller's own style, so callers can go on to paint with the same object.
    clamp_selection_finish_style(style);
    // The margins are computed from a copy, so nothing that call may do to its argument reaches
    // the caller's style.
    SelectionFinishStyle copy = style;
    const Margins margins = compute_selection_finish_margins(copy);
    // Added in 64 bits so that a sum beyond 32 bits is detected rather than wrapped.
    const std::uint64_t output_width = std::uint64_t{width} + margins.left + margins.right;
    if (output_width > std::numeric_limits<std::uint32_t>::max()) return finish_error("选区外观输出宽度溢出");
    const std::uint64_t output_height = std::uint64_t{height} + margins.top + margins.bottom;
    if (output_height > std::numeric_limits<std::uint32_t>::max()) return finish_error("选区外观输出高度溢出");
    // The limit applies again with the margins: a content of 8192 × 8192 passes alone but fails
    // once any margin is added.
    BRIVANTA_TRY_VOID(check_finish_size(static_cast<std::uint32_t>(output_width), static_cast<std::uint32_t>(output_height)));
    // The values follow the member order of SelectionFinishPlan. Swapping the two output sizes
    // would still compile.
    return SelectionFinishPlan{{margins.left, margins.top, width, height},
                               margins,
                               compute_selection_finish_corner_radius(style, width, height),
                               static_cast<std::uint32_t>(output_width),
                               static_cast<std::uint32_t>(output_height)};
}

Result<image::BgraImage> new_selection_finish_canvas(std::uint32_t width, std::uint32_t height, std::uint64_t extra) {
    BRIVANTA_TRY_VOID(check_finish_size(width, height));
    image::BgraImage canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.extra = extra;
    // The zero fill matters: the painters skip pixels of alpha 0 and rely on them being
    // transparent already.
    canvas.pixels.assign(std::uint64_t{width} * height * 4, 0);
    return canvas;
}

double selection_finish_shadow_falloff(const SelectionFinishStyle& clamped, double distance) {
    const double blur = clamped.shadow_blur;
    const double border = outside_border_thickness(clamped);
    // The negated comparison also catches a distance that is not a number.
    if (!(distance > 0) || blur <= 0 || distance >= blur + border) return 0;
    // t runs from 0 at the border's outer edge to 1 at the end of the blur. With border 4 and blur
    // 20, distance 14 gives t = 0.5 and a strength of 2 × 0.125 = 0.25.
    const double t = std::min(std::max(distance - border, 0.0) / blur, 1.0);
    return (1 + 2 * t) * (1 - t) * (1 - t) * (1 - t);
}

void paint_selection_finish_shadow(image::BgraImage& target, const SelectionFinishPlan& plan, const Region& rectangle,
                                   const SelectionFinishStyle& clamped) {
    const double colour_alpha = clamped.shadow_color >> 24;
    const double opacity = clamped.shadow_opacity;
    const auto blue = static_cast<std::uint8_t>(clamped.shadow_color);
    const auto green = static_cast<std::uint8_t>(clamped.shadow_color >> 8);
    const auto red = static_cast<std::uint8_t>(clamped.shadow_color >> 16);
    // The same sum at which the falloff reaches 0, so no pixel with visible shadow is left
    // unvisited.
    const double reach = static_cast<double>(clamped.shadow_blur) + outside_border_thickness(clamped);
    for_each_edge_pixel(plan, rectangle, reach, [&](std::uint64_t x, std::uint64_t y) {
        const double d = rounded_rect_signed_distance(plan.shape, static_cast<double>(x) + 0.5 - plan.content.x,
                                                      static_cast<double>(y) + 0.5 - plan.content.y);
        // Falloff 0.25, colour alpha 255 and opacity 0.5 give 31.875, stored as 32.
        const std::uint8_t alpha = round_alpha(selection_finish_shadow_falloff(clamped, d) * colour_alpha * opacity);
        if (alpha == 0) return;
        std::uint8_t* p = pixel_at(target, rectangle, x, y);
        p[0] = blue;
        p[1] = green;
        p[2] = red;
        p[3] = alpha;
    });
}

void paint_selection_finish_border(image::BgraImage& target, const SelectionFinishPlan& plan, const Region& rectangle,
                                   const SelectionFinishStyle& clamped) {
    const double colour_alpha = clamped.border_color >> 24;
    const double thickness = clamped.border_thickness;
    const bool inside = clamped.border_inside != 0;
    // Coverage can be above 0 for pixel centres up to half a pixel diagonal, about 0.71, beyond
    // the band, so the visited strip has to be wider than the thickness.
    for_each_edge_pixel(plan, rectangle, thickness + 1.25, [&](std::uint64_t x, std::uint64_t y) {
        const double c = rounded_band_coverage(plan.shape, static_cast<double>(x) + 0.5 - plan.content.x,
                                               static_cast<double>(y) + 0.5 - plan.content.y, inside, thickness, 1, 1);
        const std::uint8_t alpha = round_alpha(c * colour_alpha);
        if (alpha == 0) return;
        const std::uint8_t source[4] = {static_cast<std::uint8_t>(clamped.border_color),
                                        static_cast<std::uint8_t>(clamped.border_color >> 8),
                                        static_cast<std::uint8_t>(clamped.border_color >> 16), alpha};
        std::uint8_t* p = pixel_at(target, rectangle, x, y);
        if (alpha == 255 || p[3] == 0) std::memcpy(p, source, 4);
        else composite_straight_over(p, source);
    });
}

Result<image::BgraImage> apply_selection_finish(SelectionFinishStyle& style, image::BgraImage image) {
    BRIVANTA_TRY_VOID(check_finish_size(image.width, image.height));
    if (!image.has_consistent_size()) return finish_error("选区外观输入的 BGRA 长度与尺寸不一致");
    clamp_selection_finish_style(style);
    BRIVANTA_TRY(const auto plan, plan_selection_finish_output(style, image.width, image.height));
    // The corners are cut in the input before anything else, so that neither the returned image
    // nor the copy over the shadow brings back the square corners.
    if (plan.shape.radius > 0) mask_corners(image, plan.shape);
    const Region whole_output{0, 0, plan.output_width, plan.output_height};
    // Without margins the output has the input's size, so the border is painted straight into that
    // buffer and no second one is needed.
    if (plan.margins == Margins{}) {
        if (border_is_visible(style)) paint_selection_finish_border(image, plan, whole_output, style);
        return image;
    }
    BRIVANTA_TRY(auto output, new_selection_finish_canvas(plan.output_width, plan.output_height, image.extra));
    const bool shadow = shadow_is_visible(style);
    if (shadow) paint_selection_finish_shadow(output, plan, whole_output, style);
    // Must follow the shadow, which overwrites pixels without blending, and precede the border,
    // which may lie inside the content.
    copy_content(output, image, plan, shadow);
    // The input is given up as soon as it is copied; until here two images of up to 256 MiB each
    // are held.
    image = {};
    if (border_is_visible(style)) paint_selection_finish_border(output, plan, whole_output, style);
    return output;
}

Result<image::BgraImage> render_selection_finish_layer(SelectionFinishStyle& style, std::uint32_t content_width,
                                                       std::uint32_t content_height, const Region& rectangle,
                                                       bool with_shadow, bool with_border) {
    clamp_selection_finish_style(style);
    BRIVANTA_TRY(const auto plan, plan_selection_finish_output(style, content_width, content_height));
    // Checked against the planned output, so the plan has to come first. The painters index the
    // layer relative to this rectangle.
    if (!core::fits_within(rectangle, plan.output_width, plan.output_height))
        return finish_error("选区外观预览区域为空或超出输出范围");
    BRIVANTA_TRY(auto layer, new_selection_finish_canvas(rectangle.width, rectangle.height, 0));
    // Shadow before border, as in the full image, because the shadow would replace border pixels.
    if (with_shadow && shadow_is_visible(style)) paint_selection_finish_shadow(layer, plan, rectangle, style);
    if (with_border && border_is_visible(style)) paint_selection_finish_border(layer, plan, rectangle, style);
    return layer;
}

Result<image::BgraImage> render_selection_finish_shadow_layer(SelectionFinishStyle& style,
                                                              std::uint32_t content_width,
                                                              std::uint32_t content_height, const Region& rectangle) {
    // Leaving out the border does not move the shadow: the falloff still adds the outside border's
    // thickness from the style.
    return render_selection_finish_layer(style, content_width, content_height, rectangle, true, false);
}

}  // namespace brivanta::selection_finish
