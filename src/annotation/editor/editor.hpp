#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "annotation/document.hpp"
#include "annotation/lasso_mask.hpp"
#include "annotation/object_groups.hpp"
#include "annotation/selection_transform.hpp"
#include "annotation/tool_styles.hpp"
#include "area_selection/drag.hpp"
#include "area_selection/edges.hpp"
#include "core/error.hpp"
#include "image/pixel_rect.hpp"

namespace brivanta::annotation {

// The canvas in document pixels, and the capture area inside it (x and y may be negative while an
// area is dragged past the canvas; such an area is not usable).
using EditorRect = core::DesktopRect;

// The pending pointer gestures. Pointer handling builds them; the operations here read, commit
// or abandon what they hold.

// A new object being drawn by dragging; its tool is the object's. `straight` marks a Pen line
// drawn with Shift, whose end always snaps to 22.5° and a whole length.
struct DrawGesture {
    AnnotationObject object;
    bool straight = false;
    // A LocalFill commits only once its fill has been computed over the committed objects.
    bool fill_ready = false;
};
// An arrow whose drag was too short: it waits, open, for a second click that places its end.
struct ArrowSecondClickGesture {
    AnnotationObject object;
};
// A polyline being placed node by node; the last point floats with the pointer.
struct PolylineGesture {
    AnnotationObject object;
};
// The capture area's gestures are those of the area selection model (`area_selection/`), named
// here as the editor's hosts know them. Sides of the area are one `AreaEdges` bit set.
inline constexpr std::uint8_t kAreaEdgeLeft = area_selection::kEdgeLeft;
inline constexpr std::uint8_t kAreaEdgeRight = area_selection::kEdgeRight;
inline constexpr std::uint8_t kAreaEdgeTop = area_selection::kEdgeTop;
inline constexpr std::uint8_t kAreaEdgeBottom = area_selection::kEdgeBottom;

using AreaDragMode = area_selection::DragMode;

// Whole document pixels, as area gestures count them.
using PixelPoint = area_selection::Pixel;

// The capture area being dragged; the editor's area is the live one, `start_area` is where it
// began (and what a drag that ends unusable restores).
using AreaDragGesture = area_selection::AreaDrag;
// The lasso outline so far, bounded by the area it began in.
struct LassoGesture {
    std::vector<Point> points;
    EditorRect area;
};

// What a press on one object took hold of: its body, one of its handles or nodes, or the handle
// of one of its corner radii.
struct ObjectMove {};
struct ObjectHandleDrag {
    std::uint64_t handle = 0;
};
struct ObjectRadiusDrag {
    std::uint64_t corner = 0;
    Point handle_point;         // where the handle sat at the press
    std::optional<float> value; // the radius the drag set, once it moved
};
using ObjectGrip = std::variant<ObjectMove, ObjectHandleDrag, ObjectRadiusDrag>;

// Moving one object, dragging one of its handles or one of its corner radii, on a working copy.
struct ObjectGesture {
    ObjectGrip grip;
    AnnotationObject working;
    AnnotationStyle start_style;
    AnnotationObject start_object; // never changed: Esc and style memory read the press state
    ObjectId id = 0;
    Point start;
};

// Moving, resizing or turning the selected objects together.
struct TransformGesture {
    std::vector<SelectionItem> start;
    std::vector<SelectionItem> copies;
    Point press;
    Point current;
    SelectionTransform transform;
};
// Eraser strokes mark objects; they go on release as one step.
struct EraseGesture {
    std::vector<ObjectId> marked;
};
struct MarqueeGesture {
    Point start;
    Point current;
};
// A press with the Text tool right after a new text edit opened: dragging sets the box width.
struct TextBoxDragGesture {
    Point press;
    bool placed = false; // the box was put at the press once while the drag stayed short
};

using PendingGesture =
    std::variant<std::monostate, DrawGesture, ArrowSecondClickGesture, PolylineGesture,
                 AreaDragGesture, LassoGesture, ObjectGesture, TransformGesture, EraseGesture,
                 MarqueeGesture, TextBoxDragGesture>;

// An open text edit: a working copy of a new object, or of the stored object `id`.
struct TextEdit {
    bool existing = false;
    ObjectId id = 0;
    AnnotationObject object;
    bool changed = false;
};

// The watermark text input over one layer (`layer` none: a new layer). `input_token` renews on
// every reset so that a late input event of an old session cannot close the new one.
struct WatermarkEditState {
    std::optional<ObjectId> layer;
    std::uint64_t instance = 0;
    std::uint64_t input_token = 0;
    std::optional<std::string> input_text; // present while an input is active
    // The history key of the last text commit into the layer and when it landed: commits that
    // follow within `kWatermarkMergeWindow` join its undo step. Every reset forgets both, and
    // `merge_serial` only grows, so a key once forgotten never matches again.
    std::optional<std::array<std::uint64_t, 4>> merge_key;
    std::optional<std::chrono::steady_clock::time_point> last_commit;
    std::uint64_t merge_serial = 0;
};

// Typing into a watermark commits every keystroke; commits at most this far apart are one undo step.
inline constexpr std::chrono::seconds kWatermarkMergeWindow{2};

struct WatermarkInputIdentity {
    std::optional<ObjectId> layer;
    std::uint64_t instance = 0;
    std::uint64_t input_token = 0;
    friend bool operator==(const WatermarkInputIdentity&, const WatermarkInputIdentity&) = default;
};

struct EffectChoice {
    Tool tool = Tool::Mosaic;
    AnnotationStyle style;
};

// The editing state over one document, owned by its host on the UI thread.
struct AnnotationEditor {
    AnnotationDocument document;
    EditorRect canvas;
    std::optional<EditorRect> area;
    std::optional<image::PixelRect> crop_rect;
    Tool tool = Tool::Crop;
    AnnotationStyle working_style;
    std::map<Tool, AnnotationStyle> tool_styles; // what tool-presets.json remembers
    EffectChoice smart_mosaic_effect;
    // The selection: `multi_selection` when it holds two or more ids, else `selected`.
    std::optional<ObjectId> selected;
    std::vector<ObjectId> multi_selection;
    std::optional<std::pair<ObjectId, std::uint64_t>> selected_node;
    std::optional<ObjectId> hovered;
    GroupPath group_path;
    std::uint64_t scope_generation = 0;
    PendingGesture gesture;
    std::optional<TextEdit> text_edit;
    bool auto_width = false;
    std::optional<LassoMask> lasso_result;
    WatermarkEditState watermark;
    bool effect_brush = false;
    bool pointer_moved = false;
    std::uint64_t watermark_synced_stamp = 0;
    std::uint64_t change_counter = 0; // hosts redraw when it moves
    std::optional<std::uint64_t> style_merge_token;
};

// Whether an area lies inside the canvas with a positive size.
bool area_fits_canvas(const EditorRect& area, const EditorRect& canvas);

AnnotationEditor new_annotation_editor(const EditorRect& canvas, std::optional<EditorRect> area);

// No gesture, no text edit, no lasso outline and no active watermark input.
bool editor_is_calm(const AnnotationEditor& editor);

// The working style of the current tool as it would be remembered.
AnnotationStyle editor_tool_style(const AnnotationEditor& editor);

// Puts the object's corner or effect radii into `style`, the way the working style remembers the
// radii of the object last handled.
void style_take_object_radii(AnnotationStyle& style, const AnnotationObject& object);

// Rectangles, highlight boxes and spotlights have a corner radius; Mosaic and Blur areas too,
// unless they are composite effects.
bool annotation_supports_radius(const AnnotationObject& object);

// Crop, Edit, Lasso and SmartMosaic keep no style of their own.
bool tool_remembers_style(Tool tool);

// Selection through the group scope: every id widens to its whole unit of the current scope.
std::vector<ObjectId> selection_ids_in_scope(const AnnotationEditor& editor,
                                             const std::vector<ObjectId>& ids);
std::vector<ObjectId> editor_selection_ids(const AnnotationEditor& editor);
std::vector<SelectionItem> editor_selected_objects(const AnnotationEditor& editor);
// The sub-group the whole selection forms at the current scope, if it forms one.
std::optional<GroupId> editor_enter_target(const AnnotationEditor& editor);
// Selects the unit of `id`; true when the id itself lies in the scope.
bool editor_select_in_scope(AnnotationEditor& editor, ObjectId id);
void editor_clear_selection(AnnotationEditor& editor);

// A copy of the LocalFill object being drawn while its fill waits to be computed; it may not be
// committed before.
std::optional<AnnotationObject> editor_pending_local_fill(const AnnotationEditor& editor);
// Hands the computed LocalFill back: `filled` replaces the pending object, which may then be
// committed. False, changing nothing, when the pending object is no longer `copied` (the drawing
// went on, or another gesture began, while the fill was computed).
bool editor_replace_pending_local_fill(AnnotationEditor& editor, const AnnotationObject& copied, AnnotationObject filled);

// The new object a drawing gesture (free, straight, click-placed arrow or polyline) holds.
const AnnotationObject* gesture_new_object(const PendingGesture& gesture);
AnnotationObject* gesture_new_object(PendingGesture& gesture);

// The colour, width and opacity that all spotlights of a document share.
bool spotlight_looks_equal(const AnnotationStyle& a, const AnnotationStyle& b);
void style_take_spotlight_look(AnnotationStyle& target, const AnnotationStyle& look);

// The object the property controls work on: the text edit's, else the single selected one (its
// working copy while a gesture holds it).
const AnnotationObject* editor_focused_object(const AnnotationEditor& editor);

// Inserts a drawn object on top, inside the current scope, as one step; returns its id.
ObjectId editor_insert_object(AnnotationEditor& editor, AnnotationObject object);

// Brings the entered path and the selection back in line with the document after it changed.
void editor_revalidate_scope(AnnotationEditor& editor);
// After a selection change: drops a stale node and shows the primary object's style.
void editor_sync_selection_state(AnnotationEditor& editor);

void editor_arrange(AnnotationEditor& editor, bool to_front);
bool editor_group(AnnotationEditor& editor, bool group);
std::vector<ObjectId> editor_duplicate(AnnotationEditor& editor);

// Turns the selection about its centre as one step, or the watermark layer with that tool.
void editor_rotate_selection(AnnotationEditor& editor, float degrees);
// Turns the edited watermark layer about its centre; `relative` false makes it upright.
void rotate_watermark_object(AnnotationEditor& editor, bool relative, float degrees);

// Gives a Mosaic or Blur object the composite areas `regions`.
core::Result<void> editor_set_composite_effect(AnnotationObject& object,
                                               std::vector<RegionRect> regions, bool managed);

// Watermark input state.
WatermarkInputIdentity watermark_input_identity(const WatermarkEditState& state);
void reset_watermark_edit_state(WatermarkEditState& state);
void editor_sync_watermark_state(AnnotationEditor& editor, std::optional<ObjectId> selected);
// Discards typed text of the input `identity`; true when it named the current input.
bool close_watermark_input(WatermarkEditState& state, const WatermarkInputIdentity& identity);
// Closes the editor's own input (revision up when one was active) and renews its token.
void editor_close_watermark_input(AnnotationEditor& editor);

} // namespace brivanta::annotation
