#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "annotation/editor/edit_geometry.hpp"

namespace brivanta::annotation {

// Selection queries and selection-wide commands seen through the group scope. Selecting,
// widening and revalidating are in `editor` (`editor_select_in_scope`, `editor_selection_ids`,
// `editor_revalidate_scope`, `editor_sync_selection_state`).

// The box of the selected objects' turned bounds; none with nothing selected.
std::optional<Rect> editor_selection_bounds(const AnnotationEditor& editor);

// The redaction style in focus: the smart-mosaic effect with that tool, a focused Mosaic, Blur,
// brush or LocalFill object's tool and style, else the current tool and working style.
EffectChoice editor_effect_style(const AnnotationEditor& editor);

// Whether the object lies in the scope inside a group of it.
bool editor_object_is_grouped(const AnnotationEditor& editor, ObjectId id);
// The one group of the scope that the whole selection is.
std::optional<GroupId> editor_selection_group(const AnnotationEditor& editor);
bool editor_can_group(const AnnotationEditor& editor);
bool editor_can_ungroup(const AnnotationEditor& editor);

// Starts transforming the selection from `press` (the primary object's style becomes the working
// style); returns how many objects take part.
std::size_t editor_begin_selection_transform(AnnotationEditor& editor, Point press,
                                             SelectionTransform transform);
// A move of the selection, or a scale when it began on a handle of the selection box.
std::size_t editor_begin_move_selection(AnnotationEditor& editor, Point press,
                                        const std::optional<TransformOrigin>& origin);

// Turns every selected object upright about its own centre as one step (the edited watermark
// layer with the Watermark tool).
void editor_reset_selection_rotation(AnnotationEditor& editor);

// Whether a selected object is hit at the point (interior counting).
bool selection_hit(const AnnotationEditor& editor, Point point, float tolerance);

} // namespace brivanta::annotation
