#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "annotation/editor/capture_glue.hpp"

namespace brivanta::annotation {

// The adapter between a recording's drawing layer and its editor: window points become canvas
// points, presses are limited to the drawable area and drags follow its border, and the layer's
// small property control changes colour, width and opacity.

struct MarkupLayerState {
    bool enabled = false;
    bool pointer_pressed = false;
    bool property_change_pending = false;
    std::uint64_t edit_serial = 0;       // +1 on every press and every abandoned gesture
    PixelPoint origin;                   // subtracted from window points
    EditorRect area;                     // the drawable area in canvas pixels (x, y ≥ 0)
    bool shared_flag = false;            // shared with the window; cleared by presses, deletes and changes
};

bool markup_pointer_down(MarkupLayerState& layer, AnnotationEditor& editor, Point window,
                         float tolerance, const PointerModifiers& modifiers);
bool markup_pointer_move(MarkupLayerState& layer, AnnotationEditor& editor, Point window);
// False (and the gesture abandoned) for a non-finite point.
bool markup_pointer_up(MarkupLayerState& layer, AnnotationEditor& editor, Point window);
void markup_delete(MarkupLayerState& layer, AnnotationEditor& editor);
bool markup_has_selection(const AnnotationEditor& editor);

// The tool and style the property control edits: the focused object's, else the current tool's,
// for Rectangle, Arrow, Pen and Highlighter (and Edit with a selection).
std::optional<std::pair<Tool, AnnotationStyle>> markup_style_source(const MarkupLayerState& layer,
                                                                    const AnnotationEditor& editor);

// The width range of a style source's slider.
struct MarkupWidthRange {
    float min = 1.0F;
    float max = 50.0F;
};
MarkupWidthRange markup_width_range(Tool tool);

struct MarkupPropertyRequest {
    std::optional<std::uint32_t> color;
    std::optional<float> width;
    std::optional<float> opacity;
};
// Applies the requested values (width clamped to the source's range, opacity to 0-1); a
// Highlighter source draws with Alpha blending afterwards. False for an invalid request or
// without a style source.
bool markup_apply_properties(MarkupLayerState& layer, AnnotationEditor& editor,
                             const MarkupPropertyRequest& request);

} // namespace brivanta::annotation
