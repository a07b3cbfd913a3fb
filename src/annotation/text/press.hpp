#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "annotation/document.hpp"
#include "annotation/editor/editor.hpp"
#include "annotation/text/edit_boundary.hpp"
#include "core/error.hpp"
#include "image/pixel_rect.hpp"

namespace brivanta::annotation {

// How a press of the Text tool enters an existing text object to place its caret, and how a press
// elsewhere ends the open text edit. Points are in document pixels.

// True when the region does not fit an image of the given size, or the rounded point lies outside it.
bool point_outside_region(Point point, const image::PixelRect& region, std::uint32_t image_width,
                          std::uint32_t image_height);
// The region fits the editor's canvas and the rounded point lies inside it.
bool point_in_fitting_region(const AnnotationEditor& editor, Point point, const EditorRect& region);
// Whether the point is within `tolerance` of one of the object's handle points.
bool point_near_object_points(Point point, float tolerance, const AnnotationObject& object);
// Whether a press lands in the body of a Text object (not on its corner handles): inside its box,
// shrunk by 4 × scale on each side when the box is large enough, in the object's own frame.
bool text_body_contains_point(const AnnotationObject& object, Point point, float tolerance, float scale);
// Whether another Text or Watermark object than `excluded` is hit at the point, fill counted.
bool any_text_object_hit(const std::vector<DocumentEntry>& entries, ObjectId excluded, Point point, float tolerance);

// A press on an existing text object, with what the editor looked like at the press, so that the
// caret placement that follows can tell whether the document or the scope moved meanwhile.
struct TextPress {
    AnnotationObject object;
    Point point;
    ObjectId id = 0;
    std::optional<EditorRect> area;
    GroupPath scope;
    std::uint64_t revision = 0;
    std::uint64_t change_counter = 0;
    bool drag = false; // set by the host once the pointer moves with the button held
};

struct TextPressOptions {
    bool restrict_to_area = false; // presses count only inside the capture area
    float tolerance = 0.0F;        // hit tolerance, document pixels
    float scale = 1.0F;            // document pixels per screen pixel, for the body margin
};

// A press of the Text tool that lands in the body of a text object of the current scope; none
// when the editor is busy, the press is outside where it may act, or it hits a handle.
std::optional<TextPress> begin_text_press(const AnnotationEditor& editor, Point point, const TextPressOptions& options);

// The capture window's side of a press outside the open text edit.
struct OutsidePress {
    EditorRect image;                     // the image the press must land in
    float tolerance = 0.0F;
    bool modifier_keys = false;           // any modifier key held
    bool interaction_in_progress = false; // another interaction of the window is running
};

// Commits the open text edit on a plain press outside every text object; true when the edit was
// closed and the editor is idle again.
bool commit_text_on_outside_press(AnnotationEditor& editor, Point point, const OutsidePress& press);

// The capture window's view state the pointer mapping reads.
struct TextPointerWindow {
    float scale_factor = 1.0F;      // physical pixels per logical pixel
    std::optional<float> view_zoom; // the capture view's zoom, when it has a view transform
};

// Anchor and caret of a pointer selection in the edited object: the anchor under the press
// point, the caret under `pointer` during a drag, else under the press point too.
core::Result<AnchorCaret> text_selection_from_pointer(const TextPointerWindow& window, const AnnotationObject& edited,
                                                      const TextPress& press, Point pointer);

}  // namespace brivanta::annotation
