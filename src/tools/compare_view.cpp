/*
 * Works out what a pane shows from one zoom and pan held by the caller. The layout step turns that
 * state, an image size and a pane into the displayed rectangle. Panning, zooming and actual size
 * take this rectangle and change the state, so it has to be laid out from the same state just
 * before. For drawing, the pane's device size is capped first, then the sampler lays the view out
 * again and copies image pixels into a buffer of that size.
 */
#include "tools/compare_view.hpp"

#include <algorithm>
#include <cmath>

#include <filesystem>

#include "core/utf8.hpp"
#include "image/image_limits.hpp"
#include "tools/tool_services.hpp"

namespace brivanta::tools {

namespace {

constexpr double kMaxSampleSide = 8192;
constexpr double kMaxSamplePixels = 2'000'000;

bool finite(std::initializer_list<double> values) {
    return std::ranges::all_of(values, [](double v) { return std::isfinite(v); });
}

}  // namespace

std::optional<CompareImageRect> compare_viewport_layout(const CompareViewState& view, std::uint32_t image_width,
                                                        std::uint32_t image_height, const ComparePane& pane) {
    // Finiteness comes first because a NaN would slip through the range comparisons below.
    if (!finite({view.zoom, view.pan_x, view.pan_y, pane.x, pane.y, pane.width, pane.height})) return std::nullopt;
    if (view.zoom < kCompareMinZoom || view.zoom > kCompareMaxZoom) return std::nullopt;
    if (image_width == 0 || image_height == 0 || pane.width <= 0 || pane.height <= 0) return std::nullopt;
    // The smaller ratio makes the whole image fit. A 400 × 200 image in a 200 × 200 pane at the
    // origin gets fit 0.5, and at zoom 1 with pan 0.5 a 200 × 100 rectangle at left 0, top 50.
    const double fit = std::min(pane.width / image_width, pane.height / image_height);
    const double width = image_width * fit * view.zoom;
    const double height = image_height * fit * view.zoom;
    const CompareImageRect rect{pane.x + pane.width / 2 - view.pan_x * width,
                                pane.y + pane.height / 2 - view.pan_y * height, width, height, fit};
    // The rectangle's width and height are used as divisors later, so a product that underflowed
    // to zero is refused too.
    if (!finite({rect.left, rect.top, rect.width, rect.height}) || width <= 0 || height <= 0) return std::nullopt;
    return rect;
}

bool compare_pan_by(CompareViewState& view, const CompareImageRect& shown, double dx, double dy) {
    if (!finite({dx, dy}) || shown.width <= 0 || shown.height <= 0) return false;
    const CompareViewState before = view;
    // Dragging right moves the pan point left: 50 units over an image shown 200 wide take pan_x
    // from 0.5 to 0.25. The clamp keeps the pane's centre on the image.
    view.pan_x = std::clamp(view.pan_x - dx / shown.width, 0.0, 1.0);
    view.pan_y = std::clamp(view.pan_y - dy / shown.height, 0.0, 1.0);
    return view != before;
}

bool compare_zoom_at(CompareViewState& view, const ComparePane& pane, const CompareImageRect& shown,
                     double factor, double point_x, double point_y) {
    if (!finite({factor, point_x, point_y}) || factor <= 0) return false;
    if (point_x < pane.x || point_y < pane.y || point_x >= pane.x + pane.width || point_y >= pane.y + pane.height) {
        return false;
    }
    const double zoom = std::clamp(view.zoom * factor, kCompareMinZoom, kCompareMaxZoom);
    if (zoom == view.zoom) {
        // At a limit the view only takes its centre back into the image.
        const CompareViewState clamped{view.zoom, std::clamp(view.pan_x, 0.0, 1.0), std::clamp(view.pan_y, 0.0, 1.0)};
        const bool changed = clamped != view;
        view = clamped;
        return changed;
    }
    // Dividing out the old zoom leaves the fitted size, so `shown` must belong to the zoom still
    // in `view`.
    const double width = shown.width / view.zoom * zoom;
    const double height = shown.height / view.zoom * zoom;
    const double ex = point_x - (pane.x + pane.width / 2);
    const double ey = point_y - (pane.y + pane.height / 2);
    const CompareViewState before = view;
    // The image point under the pointer stays there: its old offset from the centre is added as a
    // fraction and its new one taken off. At 50 units right of centre, width 200 and a doubled
    // zoom, pan 0.5 becomes 0.5 + 0.25 − 0.125 = 0.625. Near an edge the clamp wins and the point
    // shifts.
    view.pan_x = std::clamp(view.pan_x + ex / shown.width - ex / width, 0.0, 1.0);
    view.pan_y = std::clamp(view.pan_y + ey / shown.height - ey / height, 0.0, 1.0);
    view.zoom = zoom;
    return view != before;
}

bool compare_actual_size(CompareViewState& view, const CompareImageRect& shown, double scale) {
    // A fit of 0.25 at scale 2 gives zoom 2. A result out of range is refused, not clamped,
    // because a clamped zoom would not be actual size.
    const double zoom = 1.0 / (scale * shown.fit);
    if (!std::isfinite(zoom) || zoom < kCompareMinZoom || zoom > kCompareMaxZoom) return false;
    const bool changed = zoom != view.zoom;
    view.zoom = zoom;
    return changed;
}

double compare_wheel_factor(double delta_units) { return std::exp(std::clamp(delta_units, -1000.0, 1000.0) / 400.0); }

core::Result<SampleSize> compare_sampling_size(double pane_width, double pane_height, double scale) {
    const core::Error invalid = core::Error::bad_input({"对照采样尺寸无效", "Invalid comparison sampling size"});
    if (!finite({pane_width, pane_height, scale}) || pane_width <= 0 || pane_height <= 0 || scale <= 0) return invalid;
    const double device_width = std::max(1.0, std::ceil(pane_width * scale));
    const double device_height = std::max(1.0, std::ceil(pane_height * scale));
    if (!finite({device_width, device_height})) return invalid;
    // First within the side cap, then within the pixel cap, each step floored.
    const double f = std::min({kMaxSampleSide / device_width, kMaxSampleSide / device_height, 1.0});
    const double w1 = std::clamp(std::floor(device_width * f), 1.0, 4294967295.0);
    const double h1 = std::clamp(std::floor(device_height * f), 1.0, 4294967295.0);
    // For 3000 × 2000 device pixels the factor is about 0.577, which gives 1732 × 1154, or
    // 1,998,728 pixels.
    const double g = std::min(1.0, std::sqrt(kMaxSamplePixels / (w1 * h1)));
    const double width = std::max(1.0, std::floor(w1 * g));
    const double height = std::max(1.0, std::floor(h1 * g));
    if (width > kMaxSampleSide || height > kMaxSampleSide || width * height > kMaxSamplePixels) return invalid;
    return SampleSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                      device_width > width || device_height > height};
}

core::Result<image::BgraImage> sample_compare_viewport(const image::BgraImage& image, const CompareViewState& view,
                                                       const ComparePane& pane, const SampleSize& size,
                                                       const core::CancelToken& cancel) {
    if (!image.has_consistent_size()) {
        return core::Error::bad_input({"对比视口与源图不匹配", "Compare viewport does not match the source"});
    }
    const auto shown = compare_viewport_layout(view, image.width, image.height, pane);
    if (!shown) return core::Error::bad_input({"对照视口无效", "Invalid comparison viewport"});
    BRIVANTA_TRY(const std::uint64_t bytes, image::check_image_limits(size.width, size.height, 8192, 2'000'000));
    BRIVANTA_TRY(std::vector<std::uint8_t> pixels, image::try_allocate_pixel_buffer(bytes));
    const double unit_x = pane.width / size.width;
    const double unit_y = pane.height / size.height;
    for (std::uint32_t row = 0; row < size.height; ++row) {
        BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
        const double py = pane.y + (row + 0.5) * unit_y;
        const double v = (py - shown->top) / shown->height;
        // Tested before the cast, which would truncate a slightly negative value to row 0. Skipped
        // pixels are not written here, so their transparency rests on the buffer arriving zeroed.
        if (v < 0 || v >= 1) continue;
        // The product can round up to the full height even with v below 1, hence the cap at the
        // last row.
        const auto sy = std::min<std::size_t>(static_cast<std::size_t>(v * image.height), image.height - 1);
        for (std::uint32_t column = 0; column < size.width; ++column) {
            const double px = pane.x + (column + 0.5) * unit_x;
            const double u = (px - shown->left) / shown->width;
            if (u < 0 || u >= 1) continue;
            const auto sx = std::min<std::size_t>(static_cast<std::size_t>(u * image.width), image.width - 1);
            std::copy_n(image.pixels.data() + (sy * image.width + sx) * 4, 4,
                        pixels.data() + (std::size_t{row} * size.width + column) * 4);
        }
    }
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    image::BgraImage out;
    out.pixels = std::move(pixels);
    out.width = size.width;
    out.height = size.height;
    return out;
}

std::string compare_label_for_path(std::string_view label) {
    const std::string name = std::filesystem::path(label).filename().string();
    // A label ending in a separator has no filename and is shown whole.
    const std::string_view shown = name.empty() ? label : std::string_view(name);
    std::vector<std::size_t> starts;  // the byte offset of every character
    for (std::size_t at = 0; at < shown.size(); ++at) {
        if (!core::is_utf8_continuation(shown[at])) starts.push_back(at);
    }
    if (starts.size() <= 110) return std::string(shown);
    // Cutting at recorded character starts keeps multi-byte characters whole. A label of 111
    // characters loses 3 in the middle and comes out 109 long with the ellipsis.
    return std::string(shown.substr(0, starts[40])) + "…" + std::string(shown.substr(starts[starts.size() - 68]));
}

}  // namespace brivanta::tools
