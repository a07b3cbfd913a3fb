#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "canvas/source/raster_preview.hpp"
#include "core/error.hpp"
#include "grab/desktop.hpp"
#include "grab/fast_capture.hpp"
#include "pin/pin_capture_source.hpp"
#include "render/raster.hpp"
#include "ui/render_image.hpp"

namespace brivanta::canvas {

using image::BgraImage;
using core::DesktopRect;
using image::PixelRect;
using ui::RenderImage;

// Largest side of one render image; larger images become tiles or a raster preview.
inline constexpr std::uint32_t kMaxRenderImageSide = 16'384;
inline constexpr std::uint32_t kTileSide = 4096;
inline constexpr std::uint32_t kMaxSourceSide = 65'535;
// Largest composite range shown through one preview image.
inline constexpr std::uint64_t kMaxCompositePreviewPixels = 8'000'000;

struct CanvasTile {
    RenderImage exact;
    RenderImage preview;  // the exact image itself when every pixel is opaque
    PixelRect rect;
};

// A frozen desktop with one render image per screen, in screen order, over the frozen pixels.
struct FrozenScreensVariant {
    grab::FrozenScreens frozen;
    std::vector<RenderImage> screens;
};
// A desktop-duplication capture; each monitor frame's preview serves as its own exact image.
struct DesktopFramesVariant {
    grab::DesktopFrames frames;
    std::vector<RenderImage> previews;
};
struct ImageVariant { RenderImage exact; };             // previewed over the checkerboard
struct TransparentImageVariant { RenderImage exact; };  // previewed with its own alpha
struct TilesVariant { std::vector<CanvasTile> tiles; };  // row by row, left to right
struct ScaledImageVariant {
    bool keep_alpha = false;
    PixelRange visible;
    RasterPlan plan;
    RenderImage full;
};
struct SolidVariant { std::uint32_t colour = 0; };  // 0xAARRGGBB
// A pin re-edited from a capture: the visible range of the capture source behind the pin, shared.
struct CompositeVariant {
    PixelRange visible;
    std::shared_ptr<const pin::PinCaptureSource> source;
};

// The image under the annotations.
struct CanvasSource {
    std::variant<DesktopFramesVariant, FrozenScreensVariant, ImageVariant, TransparentImageVariant, TilesVariant,
                 ScaledImageVariant, SolidVariant, CompositeVariant>
        variant;
    core::DesktopRect bounds;
    std::uint64_t pointer_screen = 0;
    double capture_time_ms = 0.0;
};

// A source with the preview images the screen shows for its parts, in part order.
using SourceWithPreviews = std::pair<CanvasSource, std::vector<RenderImage>>;

// One frame of `pixels` under a new process-unique id, scale 1.
RenderImage render_image_from_bgra(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels);

core::Result<SourceWithPreviews> new_canvas_source(BgraImage image);
core::Result<SourceWithPreviews> new_editor_canvas_source(BgraImage image);
core::Result<SourceWithPreviews> canvas_source_from_render_image(const RenderImage& image, std::uint32_t width,
                                                                 std::uint32_t height, bool keep_alpha);
core::Result<SourceWithPreviews> canvas_source_from_render_image_unscaled(const RenderImage& image,
                                                                          std::uint32_t width, std::uint32_t height);
// Each screen's render image wraps its frozen pixels without copying them.
SourceWithPreviews canvas_source_from_frozen_screens(grab::FrozenScreens frozen);
// `previews` holds one render image per monitor frame, in frame order, made by the capture.
SourceWithPreviews canvas_source_from_desktop_frames(grab::DesktopFrames frames, std::vector<RenderImage> previews);
core::Result<SourceWithPreviews> new_solid_canvas_source(std::uint32_t colour, std::uint32_t width, std::uint32_t height);
bool set_canvas_source_solid_colour(CanvasSource& source, std::uint32_t colour);
// The one preview is the composed range, or a transparent pixel when the range is too large to show
// as one image.
core::Result<SourceWithPreviews> new_composite_canvas_source(std::shared_ptr<const pin::PinCaptureSource> source,
                                                             const PixelRange& visible);

// The rectangle of part `index` relative to the source's origin.
PixelRect capture_screen_rect(const CanvasSource& source, std::size_t index);

// Full-resolution pixels of a rectangle of the source.
core::Result<BgraImage> crop_canvas_source(const CanvasSource& source, const PixelRect& rect);

// The exact image behind one of the source's previews (tiles matched by identity).
RenderImage canvas_source_preview_image(const CanvasSource& source, const RenderImage& preview);

struct SourceLayer {
    RenderImage exact;
    PixelRect rect;
};
core::Result<std::vector<SourceLayer>> canvas_source_layers(const CanvasSource& source,
                                                            const std::vector<RenderImage>& previews);

// The pixels the screen shows for pixels cut from the source at `origin`.
std::vector<std::uint8_t> canvas_source_display_pixels(const CanvasSource& source, const BgraImage& image,
                                                       PixelOrigin origin);

// For a scaled image: a new raster for the visible range when the plan changed.
core::Result<std::optional<RenderImage>> refresh_raster_preview(CanvasSource& source, const PixelRange& visible,
                                                                float density);

}  // namespace brivanta::canvas
