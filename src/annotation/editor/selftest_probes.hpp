#pragma once

#include <optional>
#include <string>
#include <vector>

#include "annotation/editor/editor.hpp"

namespace brivanta::annotation {

// Steps and probes the capture-session self-test runs against the capture view's editor, and the
// small callbacks of the window's controls. A probe gives nothing on success or its Chinese
// failure text.

// The built-in default the "default style" step applies; the previous working style is returned.
AnnotationStyle selftest_apply_default_style(AnnotationEditor& editor);
// The "large parameters" step: width 48, block 32, opacity 1, corner radius 20, font size 56 and
// the dashed flag.
void selftest_apply_large_parameters(AnnotationEditor& editor);

// After undoing everything a scenario drew: no object and an empty undo stack.
std::optional<std::string> probe_history_emptied(const AnnotationEditor& editor, const std::string& failure);

// The document as it stood before the scenario switched to its next stroke: the objects, the
// revision (which every new or merged step moves) and the number of undo steps.
struct StrokeRecord {
    std::vector<AnnotationObject> objects;
    std::uint64_t revision = 0;
    std::size_t steps = 0;
};
StrokeRecord record_strokes(const AnnotationEditor& editor);
// Switching to the next stroke changed no object and no history, and left the highlighter
// drawing freehand.
std::optional<std::string> probe_next_stroke(const AnnotationEditor& editor, const StrokeRecord& before);

// A recorded member of a group and its turned bounds before the group was moved.
struct RecordedBounds {
    ObjectId id = 0;
    Rect bounds;
};
// A click on a group member selected both members and the move kept their spacing: each moved
// by (dx, dy) within 0.01.
std::optional<std::string> probe_group_click_move(const AnnotationEditor& editor,
                                                  const std::vector<RecordedBounds>& before, float dx,
                                                  float dy);
// A copied group: four objects, two selected, and the copies outside the original group.
std::optional<std::string> probe_group_copy(const AnnotationEditor& editor, GroupId original);

// No radius handle at 6 × scale (÷ zoom when the view is zoomed).
bool probe_radius_handles_hidden(const AnnotationEditor& editor, float scale, std::optional<float> zoom);
// After undoing a radius edit: idle (or a point-by-point gesture), the recorded revision,
// something to redo, and the focused object's corner radius 0.
bool probe_radius_undone(const AnnotationEditor& editor, std::uint64_t revision);

// The arrow kind item: the head, and for the dart the end head alone without dashes.
void apply_arrow_kind(AnnotationEditor& editor, ArrowHead head);
// The flag pair and toggle items: the text outline (`outline`) or background flips.
void toggle_text_decoration(AnnotationEditor& editor, bool outline);

// The Clear control: the editor starts over empty (objects, history, mask and groups) with the
// Text tool and the text test style.
void selftest_clear_for_text(AnnotationEditor& editor);

} // namespace brivanta::annotation
