#pragma once

#include <cstdint>
#include <vector>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"
#include "render/output_projection.hpp"
#include "render/zoomed_projection.hpp"
#include "selection_finish/style.hpp"

// Where a pin's content and its finish frame (rounded corners, shadow, border) land in device
// pixels: the projection of a region at a zoom, the framed content fitted into the pin's client
// area, the part visible on the desktop and the tiles that part is rendered in.
namespace brivanta::pin_window {

using core::DesktopRect;
using image::PixelRect;
using selection_finish::SelectionFinishStyle;

inline constexpr std::uint32_t kPreviewTileSide = 4096;
inline constexpr std::uint64_t kMaxPreviewPixels = 48'000'000;
inline constexpr std::uint32_t kMaxPinClientSide = 16384;

// One presented content; compared field by field, floats as numbers.
struct AppearanceGeometry {
    PixelRect content;          // source pixels
    DesktopRect device_content; // the content snapped outwards to whole device pixels
    double radius = 0;          // effective corner radius, source pixels
    std::uint32_t content_width = 0;
    std::uint32_t content_height = 0;
    double origin_x = 0;        // device position of the content's top-left source pixel
    double origin_y = 0;
    double scale_x = 1;         // device pixels per source pixel
    double scale_y = 1;
    SelectionFinishStyle style; // clamped

    friend bool operator==(const AppearanceGeometry&, const AppearanceGeometry&) = default;
};

// A rounded rectangle in device pixels.
struct RoundedDeviceRect {
    double x = 0, y = 0, width = 0, height = 0, radius_x = 0, radius_y = 0;
    friend bool operator==(const RoundedDeviceRect&, const RoundedDeviceRect&) = default;
};

struct BorderRing {
    RoundedDeviceRect outer;
    RoundedDeviceRect inner;
};

// The region at max(zoom, 1): a zoom below 1 projects at 1.
using render::zoomed_output_projection;

core::Result<DesktopRect> snap_preview_raster_rect(double x, double y, double width, double height);

core::Result<AppearanceGeometry> pin_presentation_preview_geometry(const PixelRect& content, SelectionFinishStyle style,
                                                                   double origin_x, double origin_y, double scale);

// The visible content (clipped to `visible`, the desktop) in source pixels, widened by 2 on every
// side and never empty. `content` must start at (0, 0).
core::Result<PixelRect> visible_preview_source_rect(const PixelRect& content, double position_x, double position_y,
                                                    double scale, const DesktopRect& client,
                                                    const DesktopRect& visible);

// A device rectangle cut into tiles of at most 4096 × 4096: rows from the top, each row's tiles
// from the left, the last row and column taking the remainder.
std::vector<DesktopRect> cut_preview_tiles(const DesktopRect& rect);

// The device tiles (at most 4096 × 4096, rows from the top) that cover the visible content.
core::Result<std::vector<DesktopRect>> plan_preview_target_tiles(const AppearanceGeometry& geometry,
                                                                 const PixelRect& visible);

// The framed output of w × h: w + 2 margin by h + 2 margin; the content alone without a style.
core::Result<core::Size<std::uint32_t>> finish_frame_output_size(std::uint32_t width, std::uint32_t height,
                                                                 const std::optional<SelectionFinishStyle>& style);

// Where the content sits when the framed output is fitted, centred, into a client area; with
// exact-capture sizing and a frame margin the scale never exceeds 1.
struct ClientFit {
    double position_x = 0;
    double position_y = 0;
    double scale = 1;
};
ClientFit fit_finish_frame_in_client(std::uint32_t width, std::uint32_t height,
                                     const std::optional<SelectionFinishStyle>& style, std::uint32_t client_width,
                                     std::uint32_t client_height, bool exact_capture);

// Whether a content of w × h can be presented in that client rectangle; the first failure.
core::Result<void> layout_pin_presentation(std::uint32_t width, std::uint32_t height,
                                           const std::optional<SelectionFinishStyle>& style, const DesktopRect& client,
                                           const DesktopRect& visible, bool exact_capture);

// The requested client, or the largest of the same aspect that the layout accepts.
core::Result<DesktopRect> fit_pin_client_to_presentation(std::uint32_t width, std::uint32_t height,
                                                         const std::optional<SelectionFinishStyle>& style,
                                                         const DesktopRect& client, const DesktopRect& visible,
                                                         bool exact_capture);

RoundedDeviceRect appearance_outer_shape(const AppearanceGeometry& geometry);
BorderRing appearance_border_ring(const AppearanceGeometry& geometry);

}  // namespace brivanta::pin_window
