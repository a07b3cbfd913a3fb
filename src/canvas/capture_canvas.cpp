/*
 * Assembles the capture window's canvas as one tree of elements from a read-only input. frame_of
 * first derives the ratio, origin and canvas size, which every layer function shares;
 * piece_container then makes a box at the image's origin, and the layer functions append their
 * children to it. The order of appending is the stacking order, with pixels first, then dimming,
 * then overlays. render_capture_overlays builds the last group alone in an equal box, so it lines
 * up with a full render.
 */
#include "canvas/capture_canvas.hpp"

#include <algorithm>
#include <cmath>

#include "canvas/canvas_elements.hpp"
#include "canvas/dimming.hpp"
#include "canvas/radius_zone.hpp"
#include "canvas/selection_frame.hpp"
#include "selection_finish/style.hpp"

namespace brivanta::canvas {

namespace {

constexpr ui::Rgba kGuideColour = ui::rgba(0xFFFFFF60);

// Holds the input by reference, so a Frame must not outlive the input it was made from. The origin
// is where image pixel (0, 0) sits in the window, in logical pixels.
struct Frame {
    const CaptureCanvasInput& in;
    float ratio;
    ui::Point origin;
    ui::Size canvas;  // logical pixels
};

// At a ratio of 2, a rectangle at (10, 20) of 100 by 50 image pixels comes out at (5, 10) with 50
// by 25 logical pixels.
ui::Bounds logical_rect(const image::PixelRect& rect, float ratio) {
    return to_logical(core::RectF{static_cast<float>(rect.x), static_cast<float>(rect.y),
                                  static_cast<float>(rect.width), static_cast<float>(rect.height)},
                      ratio);
}

// Left and top count from the parent, so bounds for a child of the piece leave out the frame's
// origin; adding it would shift the child twice.
ui::Element placed(ui::Element e, const ui::Bounds& bounds) {
    return std::move(e).absolute().left(bounds.left()).top(bounds.top()).size(bounds.size.width,
                                                                              bounds.size.height);
}

// Long-clip and pin editing show no finish preview, selection frame or radius handles, even when a
// selection is set.
bool shows_selection_chrome(CanvasMode mode) {
    return mode != CanvasMode::pin_editing && mode != CanvasMode::long_clip;
}

// The radius is worked out from the given rectangle, so a hover target gets the corners it would
// have as a selection. Without a style the corners are square.
float preview_corner_radius(const CaptureCanvasInput& in, const image::PixelRect& rect) {
    if (!in.finish_style) return 0;
    auto style = *in.finish_style;
    return static_cast<float>(selection_finish::compute_selection_finish_corner_radius(style, rect.width, rect.height)
                                  .radius);
}

bool style_has_effect(const CaptureCanvasInput& in) {
    if (!in.finish_style) return false;
    auto style = *in.finish_style;
    return selection_finish::selection_finish_has_effect(style);
}

// L1-L4: the solid colour, the frozen tiles, the cursor and the rendered annotations.
void add_image_layers(ui::Element& piece, const Frame& f) {
    if (f.in.solid_colour) {
        // The mask drops the top byte and leaves the 24 colour bits that ui::rgb is given.
        const std::uint32_t c = *f.in.solid_colour;
        piece.children.push_back(full_size_layer().bg(ui::rgb(c & 0xFFFFFF)));
    }
    for (const FrozenTile& tile : f.in.tiles) {
        const ui::Bounds bounds = to_logical(tile.rect, f.ratio);
        // The bounds are relative to the piece while the window size is not, so the origin is
        // added for this test only. Desktop tiles skip the test and are always added.
        if (!f.in.desktop_tiles && tile_outside_window(bounds.offset(f.origin.x, f.origin.y), f.in.window_size))
            continue;
        piece.children.push_back(placed(ui::img(tile.image), bounds));
    }
    if (f.in.cursor) piece.children.push_back(placed(ui::img(f.in.cursor->image), logical_rect(f.in.cursor->rect, f.ratio)));
    // The annotations get a layer of their own that cuts them off at the canvas edge. It is
    // appended after the cursor, so they cover it.
    ui::Element scene = full_size_layer().overflow_hidden();
    for (const PlacedImage& part : f.in.scene)
        scene.children.push_back(placed(ui::img(part.image), logical_rect(part.rect, f.ratio)));
    piece.children.push_back(std::move(scene));
}

// L5: everything outside the selection (or the hover target) darkened.
void add_dimming(ui::Element& piece, const Frame& f) {
    if (f.in.mode != CanvasMode::plain_capture && f.in.mode != CanvasMode::image_editor) return;
    std::optional<ui::Bounds> area;
    // A selection takes precedence over the hover target; with neither, dimming_boxes receives no
    // area.
    if (f.in.selection) area = logical_rect(*f.in.selection, f.ratio);
    else if (f.in.hover) area = logical_rect(f.in.hover->rect, f.ratio);
    for (const ui::Bounds& box : dimming_boxes(f.canvas, area))
        piece.children.push_back(placed(ui::div().bg(kDimColour), box));
}

// L6-L8: the finish preview, the frame and the radius handles.
void add_selection_layers(ui::Element& piece, const Frame& f) {
    if (!f.in.selection || !shows_selection_chrome(f.in.mode)) return;
    const image::PixelRect& sel = *f.in.selection;
    const float radius = preview_corner_radius(f.in, sel);
    // Becomes true only when a border tile is really placed, which later decides whether the plain
    // frame can be left out.
    bool border_tiles = false;
    if (style_has_effect(f.in)) {
        ui::Element preview = full_size_layer();
        // Appended ahead of the finish tiles so that they lie on top of it. The later frame call
        // turns corner dimming off, so the corners are not darkened a second time.
        if (radius > 0)
            preview.children.push_back(selection_frame_canvas(
                sel, f.in.scale_factor, f.in.transform,
                {.draw_frame = false, .handles = false, .corner_radius = radius, .dim_corners = true}));
        if (const auto& cache = f.in.finish_preview) {
            // With the selection at x = 100 and a left margin of 20, a tile at x = 0 lands at 80,
            // outside the selection, where an outer effect belongs. The sums are made in 64 bits
            // before they become floats.
            for (const FinishTile& tile : cache->tiles) {
                border_tiles = border_tiles || tile.kind == FinishTileKind::border_ring;
                // Tiles sit relative to the output, whose top-left lies the margins before the area.
                const core::RectF at{static_cast<float>(std::int64_t{sel.x} + tile.rect.x - cache->margin_left),
                                     static_cast<float>(std::int64_t{sel.y} + tile.rect.y - cache->margin_top),
                                     static_cast<float>(tile.rect.width), static_cast<float>(tile.rect.height)};
                preview.children.push_back(placed(ui::img(tile.image), to_logical(at, f.ratio)));
            }
        }
        piece.children.push_back(std::move(preview));
    }
    const auto& style = f.in.finish_style;
    // The finish border replaces the frame only if the style has a border with some thickness, a
    // colour whose top byte is not 0, and tiles that show it. While the preview has no border tile
    // yet, the plain frame is drawn, so the selection never loses its outline.
    const bool border_stands_for_frame = style && style->border != 0 && style->border_thickness > 0 &&
                                         (style->border_color >> 24) > 0 && border_tiles;
    // During a radius drag the frame's own handles are switched off, and radius_drag tells the
    // frame about the drag.
    const bool dragging_radius = f.in.radius_handles && f.in.radius_handles->dragged;
    piece.children.push_back(selection_frame_canvas(sel, f.in.scale_factor, f.in.transform,
                                                          {.draw_frame = !border_stands_for_frame,
                                                           .handles = f.in.crop_tool && !dragging_radius,
                                                           .corner_radius = radius,
                                                           .dim_corners = false,
                                                           .radius_drag = dragging_radius}));
    // The radius handles need the crop tool and a selection large enough on screen to hold them.
    // They are appended after the frame and so lie above it.
    if (f.in.radius_handles && f.in.crop_tool && radius_zone_fits(sel, f.in.transform, f.in.scale_factor)) {
        const RadiusHandles& handles = *f.in.radius_handles;
        piece.children.push_back(radius_zone_layer({.selection = sel,
                                                          .transform = f.in.transform,
                                                          .scale_factor = f.in.scale_factor,
                                                          .layer_origin = f.origin,
                                                          .radius = radius,
                                                          .dragged = handles.dragged,
                                                          .pointer = f.in.pointer_logical,
                                                          .palette = canvas_palette(f.in.light_theme),
                                                          .probes = f.in.probes,
                                                          .on_handle_down = handles.on_handle_down,
                                                          .on_drag_move = handles.on_drag_move,
                                                          .on_drag_up = handles.on_drag_up}));
    }
}

// L9-L11: the size label of the image editor, the lasso crop layer and the smart-mosaic regions.
void add_selection_extras(ui::Element& piece, const Frame& f) {
    // Only the image editor adds its size label here, and selection_label may return none, in
    // which case nothing is appended.
    if (f.in.mode == CanvasMode::image_editor && f.in.selection) {
        auto label = selection_label({.selection = *f.in.selection,
                                      .transform = f.in.transform,
                                      .scale_factor = f.in.scale_factor,
                                      .layer_origin = f.origin,
                                      .window = f.in.window_size,
                                      .text = selection_label_text(*f.in.selection, f.in.desktop_origin_x,
                                                                   f.in.desktop_origin_y, f.in.finish_style),
                                      .palette = canvas_palette(f.in.light_theme)});
        if (label) piece.children.push_back(std::move(*label));
    }
    // While the lasso is still being drawn its mask is held back and only the path is passed on.
    if (f.in.selection && !f.in.lasso_path.empty())
        piece.children.push_back(lasso_crop_layer({.selection = *f.in.selection,
                                                   .ratio = f.ratio,
                                                   .path = f.in.lasso_path,
                                                   .mask = f.in.lasso_drawing ? std::nullopt : f.in.lasso_mask,
                                                   .drawing = f.in.lasso_drawing}));
    if (f.in.smart_mosaic) {
        // The input is const, so a copy is filled in. Ratio, selection and palette are overwritten
        // with this frame's values, whatever the caller had set in them.
        SmartMosaicInput candidates = *f.in.smart_mosaic;
        candidates.ratio = f.ratio;
        candidates.selection = f.in.selection;
        candidates.palette = canvas_palette(f.in.light_theme);
        piece.children.push_back(smart_mosaic_candidates(candidates));
    }
}

// L12-L13: the crosshair guides and the hover frame.
void add_pointer_layers(ui::Element& piece, const Frame& f) {
    if (f.in.guides) {
        // The pointer comes in image pixels: at a ratio of 2, x = 300 puts the vertical guide at
        // 150. The guides stay 1 logical pixel thick at any zoom and span the canvas, not the
        // window.
        const float x = f.in.pointer_image.x / f.ratio, y = f.in.pointer_image.y / f.ratio;
        piece = std::move(piece)
                    .child(placed(ui::div().bg(kGuideColour), {{x, 0}, {1, f.canvas.height}}))
                    .child(placed(ui::div().bg(kGuideColour), {{0, y}, {f.canvas.width, 1}}));
    }
    // The hover frame gives way to a selection, so the two are not drawn together.
    if (!f.in.selection && f.in.hover) {
        const image::PixelRect& rect = f.in.hover->rect;
        piece.children.push_back(selection_frame_canvas(
            rect, f.in.scale_factor, f.in.transform,
            {.draw_frame = true, .handles = false, .corner_radius = preview_corner_radius(f.in, rect),
             .dim_corners = true}));
    }
}

// L14: the magnifier beside the pointer.
void add_magnifier(ui::Element& piece, const Frame& f) {
    // Without a patch there is no colour to read out, so the panel waits until one is there.
    if (!f.in.magnifier || !f.in.magnifier->patch) return;
    const MagnifierState& m = *f.in.magnifier;
    // Rounding down rather than cutting off the fraction keeps a pointer just left of the canvas
    // outside it: -0.5 becomes -1, while a plain cast would give column 0.
    const auto readout = magnifier_readout({.pointer_x = static_cast<std::int64_t>(std::floor(f.in.pointer_image.x)),
                                            .pointer_y = static_cast<std::int64_t>(std::floor(f.in.pointer_image.y)),
                                            .canvas_width = f.in.canvas_width,
                                            .canvas_height = f.in.canvas_height,
                                            .canvas_origin_x = f.in.desktop_origin_x,
                                            .canvas_origin_y = f.in.desktop_origin_y,
                                            .colour = m.patch->colour,
                                            .format = m.format,
                                            .mode = m.mode,
                                            .selection = f.in.selection});
    // No readout for this position means no panel either.
    if (!readout) return;
    // The pointer and screen bounds are both in the piece's logical pixels, so the panel can be
    // placed against them without the origin.
    piece.children.push_back(magnifier_panel({.patch = m.patch,
                                              .readout = *readout,
                                              .pointer = {f.in.pointer_image.x / f.ratio, f.in.pointer_image.y / f.ratio},
                                              .screen = logical_rect(m.screen, f.ratio),
                                              .hover_label = f.in.hover ? std::optional(f.in.hover->label) : std::nullopt,
                                              .palette = canvas_palette(f.in.light_theme)}));
}

// L6-L15, over the piece's pixels and its dimming.
void add_overlay_layers(ui::Element& piece, const Frame& f) {
    // Each call appends above the one before, which puts the magnifier over frames and guides, and
    // the editing overlays over everything else.
    add_selection_layers(piece, f);
    add_selection_extras(piece, f);
    add_pointer_layers(piece, f);
    add_magnifier(piece, f);
    if (f.in.editing) piece.children.push_back(editing_overlays(*f.in.editing));
}

// Both scales are made usable before the division, and negative canvas sizes become 0. The input
// is bound by reference here, so callers must pass one that lives as long as the result.
Frame frame_of(const CaptureCanvasInput& input) {
    const float ratio = image_pixels_per_logical(input.scale_factor, input.transform);
    const ui::Size canvas{std::max(static_cast<float>(input.canvas_width) / ratio, 0.0f),
                          std::max(static_cast<float>(input.canvas_height) / ratio, 0.0f)};
    return {input, ratio, image_layer_origin(input.scale_factor, input.transform), canvas};
}

ui::Element piece_container(const Frame& f) {
    return ui::div().absolute().left(f.origin.x).top(f.origin.y).size(f.canvas.width, f.canvas.height);
}

}  // namespace

// A tile that only touches the window's edge counts as outside: in a window 800 wide, a tile
// starting at 800 is dropped and one starting at 799.5 is kept.
bool tile_outside_window(const ui::Bounds& tile, ui::Size window) {
    return tile.left() >= window.width || tile.top() >= window.height || tile.right() <= 0 || tile.bottom() <= 0;
}

ui::Element render_capture_canvas(const CaptureCanvasInput& input) {
    const Frame f = frame_of(input);
    ui::Element piece = piece_container(f);
    add_image_layers(piece, f);
    add_dimming(piece, f);
    add_overlay_layers(piece, f);
    return piece;
}

// Leaves out the image layers and the dimming, so whatever shows those has to lie beneath at the
// same origin and scale.
ui::Element render_capture_overlays(const CaptureCanvasInput& input) {
    const Frame f = frame_of(input);
    ui::Element piece = piece_container(f);
    add_overlay_layers(piece, f);
    return piece;
}

// Makes the outermost element, whose font and text colour are set once here, and picks the
// background by mode. Only long-clip mode has a background that changes with the theme.
ui::Element capture_root(CanvasMode mode, bool light_theme) {
    const CanvasPalette palette = canvas_palette(light_theme);
    ui::Element root = ui::div()
                           .w(ui::Length::full())
                           .h(ui::Length::full())
                           .overflow_hidden()
                           .font_family("Microsoft YaHei UI")
                           .font_size(12)
                           .text_color(palette.text);
    switch (mode) {
    case CanvasMode::long_clip:
        return std::move(root).bg(light_theme ? ui::rgb(0xDCE2E7) : ui::rgb(0x101419));
    case CanvasMode::image_editor:
        return std::move(root).bg(ui::rgb(0x30343A));
    case CanvasMode::plain_capture:
        return std::move(root).bg(ui::rgb(0x000000));
    // Leaves the root without a background of its own.
    case CanvasMode::pin_editing:
        break;
    }
    return root;
}

}  // namespace brivanta::canvas
