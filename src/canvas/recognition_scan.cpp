/*
 * Turns one snapshot of scan state into an element tree: a canvas that paints the outline, band
 * and centre line, with the label pill as a later sibling on top when it fits. The band position
 * comes from the input and nothing here advances it, so a moving band needs the overlay rebuilt
 * with a new centre. Input positions are in window coordinates and are made relative to the frame
 * before they are drawn. No state is kept between calls.
 */
#include "canvas/recognition_scan.hpp"

#include <algorithm>
#include <cmath>

#include "toolbar/theme.hpp"
#include "ui/painter.hpp"

namespace brivanta::canvas {

namespace {

constexpr int kBandStripes = 12;

// The finite tests are needed beside the size tests because positive infinity would pass `> 0`.
// Far edges are not checked, so a sum of origin and size may still overflow.
bool finite_positive(const ui::Bounds& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height) && r.size.width > 0 && r.size.height > 0;
}

ui::Rgba with_alpha(std::uint32_t hex, std::uint8_t alpha) {
    auto colour = ui::rgb(hex);
    colour.a = alpha;
    return colour;
}

// The band's stripes fade in towards its middle: 2, 7, 12, …, 27, 27, …, 2 from top to bottom.
std::uint8_t stripe_alpha(int stripe) {
    // 6 is half of kBandStripes, so the two must change together. Stripe 0 has its centre at 0.5 /
    // 6 = 0.083, which gives 0.083 * 30 = 2.5, cut to 2; stripes 5 and 6 both lie 0.083 from the
    // middle and give 27.5, cut to 27.
    return static_cast<std::uint8_t>(std::trunc((1.0f - std::fabs((static_cast<float>(stripe) + 0.5f) / 6.0f - 1.0f)) * 30.0f));
}

}  // namespace

std::optional<ui::Bounds> fit_ocr_progress_label(const ui::Bounds& container, float text_width) {
    if (!finite_positive(container) || !std::isfinite(text_width) || text_width <= 0) return std::nullopt;
    const float width = text_width + 28;
    // Text 60 wide makes a pill 88 wide, so the container must be at least 104 across. In a 200 by
    // 100 container at the origin that pill lands at (56, 37).
    if (width + 16 > container.size.width || container.size.height < 42) return std::nullopt;
    const ui::Bounds label{{container.origin.x + (container.size.width - width) * 0.5f,
                            container.origin.y + (container.size.height - 26) * 0.5f},
                           {width, 26}};
    // Finite inputs can still overflow in the additions above, so the result is tested again.
    if (!finite_positive(label)) return std::nullopt;
    return label;
}

std::optional<ui::Element> recognition_scan_overlay(const RecognitionScanInput& in) {
    if (!finite_positive(in.frame)) return std::nullopt;
    const theme::ThemePalette palette = theme::palette_for(in.light);
    const ui::Bounds frame = in.frame;
    // Captures copies, because the callback runs at paint time, when the caller's input may be
    // gone.
    auto shapes = ui::canvas([in, frame, palette](const ui::Bounds& placed, ui::Painter& painter) {
        // The element covers the frame: its own origin stands for the frame's.
        const ui::Bounds local{placed.origin, frame.size};
        // The band may reach past the frame's top or bottom while it sweeps; the clip cuts off
        // those stripes.
        painter.with_clip(local, {}, [&] {
            // A quarter of each side caps the inset, so the outline keeps at least half the
            // frame's width and height. A frame 4 wide gets an inset of 1 instead of 1.5.
            const float inset = std::min({frame.size.width * 0.25f, 1.5f, frame.size.height * 0.25f});
            const ui::Bounds outline{{local.origin.x + inset, local.origin.y + inset},
                                     {local.size.width - 2 * inset, local.size.height - 2 * inset}};
            // The surface-coloured line goes first, under the accent line, so it still shows
            // through when frame_alpha is low.
            painter.paint_quad(outline, std::nullopt, ui::Corners::all(2), ui::Edges::all(1), with_alpha(palette.surface, 176));
            painter.paint_quad(outline, std::nullopt, {}, ui::Edges::all(1), with_alpha(palette.accent, in.frame_alpha));
            // With the frame at y 100, a centre of 150 and a band 48 high, the band starts 26
            // below the element's top and each stripe is 4 high.
            const float band_top = local.origin.y + (in.band_centre - frame.origin.y) - in.band_height / 2;
            const float stripe = in.band_height / kBandStripes;
            for (int i = 0; i < kBandStripes; ++i) {
                painter.paint_quad({{local.origin.x, band_top + static_cast<float>(i) * stripe}, {local.size.width, stripe}},
                                   with_alpha(palette.accent, stripe_alpha(i)));
            }
            painter.paint_quad({{local.origin.x, local.origin.y + (in.band_centre - frame.origin.y)}, {local.size.width, 1}},
                               with_alpha(palette.accent, 128));
        });
    });
    ui::Element layer = ui::div()
                            .absolute()
                            .left(frame.origin.x)
                            .top(frame.origin.y)
                            .w(ui::Length::px(frame.size.width))
                            .h(ui::Length::px(frame.size.height))
                            .overflow_hidden()
                            .pointer_through()
                            .child(std::move(shapes).absolute().left(0).top(0).w(ui::Length::full()).h(ui::Length::full()));
    // The container starts at zero because the pill is a child of the layer, which already sits at
    // the frame's origin.
    const auto label = fit_ocr_progress_label({{0, 0}, frame.size}, in.label_width);
    if (!label) return layer;
    // The offsets inside follow from the pill's 26 height and the 28 added to the text width: the
    // dot has 11 above and below its 4, and text starting at 18 leaves 10 on its right.
    layer.children.push_back(ui::div()
                                 .absolute()
                                 .left(label->origin.x)
                                 .top(label->origin.y)
                                 .w(ui::Length::px(label->size.width))
                                 .h(ui::Length::px(label->size.height))
                                 .rounded(ui::Corners::all(13))
                                 .bg(with_alpha(palette.surface, 232))
                                 .border(ui::Edges::all(1))
                                 .border_color(with_alpha(palette.accent, 96))
                                 .child(ui::div()
                                            .absolute()
                                            .left(8)
                                            .top(11)
                                            .w(ui::Length::px(4))
                                            .h(ui::Length::px(4))
                                            .rounded(ui::Corners::all(2))
                                            .bg(ui::rgb(palette.accent)))
                                 .child(ui::div()
                                            .absolute()
                                            .left(18)
                                            .top(0)
                                            .h(ui::Length::px(26))
                                            .no_wrap()
                                            .font_size(12)
                                            .line_height(26)
                                            .text_color(ui::rgb(palette.text_primary))
                                            .child(ui::text(in.label))));
    return layer;
}

}  // namespace brivanta::canvas
