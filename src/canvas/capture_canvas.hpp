#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas_units.hpp"
#include "canvas/editing_overlays.hpp"
#include "canvas/finish_preview.hpp"
#include "canvas/magnifier_panel.hpp"
#include "canvas/probes.hpp"
#include "canvas/selection_extras.hpp"
#include "image/pixel_rect.hpp"
#include "settings/selection_style_store.hpp"
#include "ui/element.hpp"
#include "ui/render_image.hpp"

// The capture window's canvas: the frozen image, the annotations, the dimming, the finish preview,
// the selection frame with its handles, the radius handles, the guides and the hover frame, built
// as one piece container for the capture view's root. The capture view owns every piece of state;
// it hands this module what one frame needs as `CaptureCanvasInput`.
namespace brivanta::canvas {

// One image of the frozen canvas at its place, image pixels.
struct FrozenTile {
    ui::RenderImage image{};
    core::RectF rect{};
};

// An image shown over the canvas at a rectangle of image pixels (the captured cursor, the rendered
// annotations).
struct PlacedImage {
    ui::RenderImage image{};
    image::PixelRect rect{};
};

// What a click would select before an area is chosen: a screen, a window or a control.
struct HoverTarget {
    std::string label{};
    image::PixelRect rect{};
};

struct RadiusHandles {
    std::optional<std::uint8_t> dragged{};  // the corner being dragged
    std::function<void(std::uint8_t corner, ui::Point pointer)> on_handle_down{};
    std::function<void(ui::Point pointer)> on_drag_move{};
    std::function<void(ui::Point pointer)> on_drag_up{};
};

// The magnifier, given only while hovering is allowed and a colour was sampled.
struct MagnifierState {
    std::shared_ptr<const render::MagnifierPatch> patch{};
    ColourFormat format = ColourFormat::hex;
    CoordinateMode mode = CoordinateMode::desktop;
    image::PixelRect screen{};  // the screen under the pointer, image pixels
};

struct CaptureCanvasInput {
    CanvasMode mode = CanvasMode::plain_capture;
    float scale_factor = 1;  // device pixels per logical pixel
    ui::Size window_size{};    // logical pixels
    ImageTransform transform{};
    std::uint32_t canvas_width = 0;  // image pixels
    std::uint32_t canvas_height = 0;
    bool light_theme = true;
    std::int32_t desktop_origin_x = 0;  // the canvas's top-left on the desktop
    std::int32_t desktop_origin_y = 0;

    // L1-L4: the canvas's own pixels and the annotations.
    std::optional<std::uint32_t> solid_colour{};  // 0xAARRGGBB, shown opaque under everything
    std::vector<FrozenTile> tiles{};
    bool desktop_tiles = false;  // one tile per screen, never culled
    std::optional<PlacedImage> cursor{};  // set only while the cursor overlay is on
    std::vector<PlacedImage> scene{};     // the rendered annotations (`SceneLayerPainter`)

    // L5-L8: the chosen area.
    std::optional<image::PixelRect> selection{};
    bool selection_adjusting = false;  // being drawn, moved or resized
    std::optional<settings::SelectionFinishStyle> finish_style{};  // the preview style
    std::optional<FinishPreview> finish_preview{};  // the view's cache (`refresh_finish_preview`)
    bool crop_tool = true;
    // The radius handles show when set (the view decides: Crop tool, nothing open, editor idle).
    std::optional<RadiusHandles> radius_handles{};
    ui::Point pointer_logical{};  // window, logical pixels

    // L10: a lasso path of the editor, with the committed (or whole-pin) mask; no mask while a
    // lasso is being drawn.
    std::vector<core::PointF> lasso_path{};
    std::optional<annotation::LassoMask> lasso_mask{};
    bool lasso_drawing = false;
    // L11: given with the SmartMosaic tool while detection is on (the view decides).
    std::optional<SmartMosaicInput> smart_mosaic{};

    // L12-L14.
    bool guides = false;
    ui::Point pointer_image{};  // image pixels
    std::optional<HoverTarget> hover{};
    // L14.
    std::optional<MagnifierState> magnifier{};
    // L15: given outside pin editing, and in pin editing while editing is on there.
    std::optional<EditingOverlayInput> editing{};

    SharedProbeMap probes{};
};

// The piece container with layers L1-L15, placed at the image layer origin.
ui::Element render_capture_canvas(const CaptureCanvasInput& input);
// The same piece container with layers L6-L15 alone, for a window that draws the canvas's pixels,
// the annotations and the dimming (L1-L5) itself; the image and dimming fields are not read.
ui::Element render_capture_overlays(const CaptureCanvasInput& input);

// The root the capture view puts the canvas and its panels in: full size, relative, clipped, the
// window's font, and the background of the mode (none in pin editing).
ui::Element capture_root(CanvasMode mode, bool light_theme);

// Whether a tile of the image sources lies off the window (left edge at or past the right edge,
// top at or past the bottom, or right or bottom edge at or before 0); logical pixels.
bool tile_outside_window(const ui::Bounds& tile, ui::Size window);

}  // namespace brivanta::canvas
