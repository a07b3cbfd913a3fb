#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"

// The compare tool's shared view: one zoom and one pan that both panes apply to their own image,
// so the two always show the same relative region whatever their sizes. The zoom is relative to
// fit (1 = the whole image fits the pane); the pan is the point of the displayed image at the
// pane's centre, as fractions of the displayed size.
namespace brivanta::tools {

inline constexpr double kCompareMinZoom = 1.0 / 65536.0;
inline constexpr double kCompareMaxZoom = 65536.0;

struct CompareViewState {
    double zoom = 1.0;
    double pan_x = 0.5;
    double pan_y = 0.5;
    friend bool operator==(const CompareViewState&, const CompareViewState&) = default;
};

struct ComparePane {
    double x = 0, y = 0, width = 0, height = 0;
};

// The displayed image's rectangle in the pane, and the fit factor it was scaled by.
struct CompareImageRect {
    double left = 0, top = 0, width = 0, height = 0;
    double fit = 0;
};

// None for non-finite values, a zoom out of range, an empty image or an empty pane.
std::optional<CompareImageRect> compare_viewport_layout(const CompareViewState& view, std::uint32_t image_width,
                                                        std::uint32_t image_height, const ComparePane& pane);

// Each returns whether the view changed; a view it cannot apply to stays as it was.
bool compare_pan_by(CompareViewState& view, const CompareImageRect& shown, double dx, double dy);
bool compare_zoom_at(CompareViewState& view, const ComparePane& pane, const CompareImageRect& shown,
                     double factor, double point_x, double point_y);
// One image pixel on one device pixel of a window with `scale` device pixels per unit.
bool compare_actual_size(CompareViewState& view, const CompareImageRect& shown, double scale);

// e^(delta ÷ 400) for a wheel delta in window units (a line is 48), clamped to ±1000.
double compare_wheel_factor(double delta_units);

struct SampleSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool downsampled = false;
};

// The device size of a pane, shrunk to at most 8192 a side and 2,000,000 pixels.
core::Result<SampleSize> compare_sampling_size(double pane_width, double pane_height, double scale);

// The visible region of `image` at `size`: each pixel, nearest-neighbour, the image pixel under
// its centre when that centre lies in the pane and on the image, transparent elsewhere.
core::Result<image::BgraImage> sample_compare_viewport(const image::BgraImage& image, const CompareViewState& view,
                                                       const ComparePane& pane, const SampleSize& size,
                                                       const core::CancelToken& cancel);

// A pane's header label: the last component of the label read as a path (the whole label when it
// has none), with more than 110 characters cut to the first 40, "…" and the last 68.
std::string compare_label_for_path(std::string_view label);

}  // namespace brivanta::tools
