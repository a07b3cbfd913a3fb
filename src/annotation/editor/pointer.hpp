#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "annotation/editor/hit_test.hpp"

namespace brivanta::annotation {

// The editor's pointer gestures: what a press of the primary button starts, how moves update the
// pending gesture and how a release ends it. The host converts window positions into document
// pixels, passes 6 view points in document pixels as the tolerance, runs every press and move
// point through `editor_constrain_point` with its Shift state first, tries the area starters
// before a plain press, and redraws whenever `change_counter` moves. Only Shift reaches the
// gestures: a Ctrl press with the Edit tool goes to `editor_toggle_object_at` instead.

// A press; `shift` makes a Pen stroke straight.
void editor_pointer_down(AnnotationEditor& editor, Point point, float tolerance, bool shift = false);
// Updates the pending gesture; nothing while none is pending.
void editor_pointer_move(AnnotationEditor& editor, Point point);
// The last move, then the end of the gesture: committed as one history step, or kept open (a
// click-placed arrow waiting for its end, a polyline being placed). False only while a LocalFill
// waits for its fill.
bool editor_pointer_up(AnnotationEditor& editor, Point point);

// The Shift rules of the pending gesture (squares, kept aspect ratios, 45°, 22.5° and 15° steps;
// a straight Pen stroke always snaps), rounded to whole pixels for the host.
Point editor_constrain_point_exact(const AnnotationEditor& editor, Point point, bool shift);
PixelPoint editor_constrain_point(const AnnotationEditor& editor, Point point, bool shift);

// A new object of the current tool at the point in the tool's style.
void editor_begin_drawing(AnnotationEditor& editor, Point point, bool shift);

// Area starters the host tries before a plain press: first the test, then the begin. The tests
// give the `AreaEdges` under the point (0: none).
// With the Edit, Lasso or SmartMosaic tool, a press outside the area resizes it.
std::uint8_t editor_area_resize_target(const AnnotationEditor& editor, PixelPoint point,
                                       float tolerance);
void editor_begin_area_resize(AnnotationEditor& editor, PixelPoint point, std::uint8_t edges);
// With the Edit tool on an empty document, a press on an edge inside the area drags it.
std::uint8_t editor_area_edge_target(const AnnotationEditor& editor, PixelPoint point,
                                     float tolerance);
void editor_begin_area_edge_drag(AnnotationEditor& editor, PixelPoint point, std::uint8_t edges);
// The same preconditions; a press inside the area off its edges moves it.
bool editor_area_move_target(const AnnotationEditor& editor, PixelPoint point, float tolerance);
void editor_begin_area_move(AnnotationEditor& editor, PixelPoint point);

// The lasso the canvas draws: the one being drawn, else the pending result, else the document's
// crop or lasso mask.
std::optional<std::vector<Point>> editor_lasso_outline(const AnnotationEditor& editor);

// Grabs an object found under a press: its whole group as a selection move, else a handle drag
// on `handle` or a move of the object.
void editor_grab_object(AnnotationEditor& editor, ObjectId id, Point point,
                        std::optional<std::size_t> handle);

} // namespace brivanta::annotation
