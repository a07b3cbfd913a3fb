#pragma once

#include <optional>
#include <vector>

#include "annotation/editor/editor.hpp"

namespace brivanta::annotation {

// What a host draws for the editor, bottom first: the document with whatever is pending shown in
// place (drawn and dragged objects, the open text edit, the watermark being typed).
std::vector<AnnotationObject> editor_render_objects(const AnnotationEditor& editor);

// The watermark layer the active input shows: a copy of the edited layer, or a new layer over the
// capture area with the working style, carrying the text typed so far.
AnnotationObject editor_watermark_layer_object(const AnnotationEditor& editor);

// All spotlights of a document share one look (colour, width, opacity). Extends `replacements`
// so that every Spotlight takes the look of `style`; unchanged without a style.
std::vector<ObjectReplacement>
collect_spotlight_look_updates(const AnnotationEditor& editor,
                               std::vector<ObjectReplacement> replacements,
                               const std::optional<AnnotationStyle>& style);

// After undo, redo and Esc: the tools pick their look up from what the document now holds.
void editor_adopt_spotlight_look(AnnotationEditor& editor);
void editor_adopt_smart_mosaic_look(AnnotationEditor& editor);

// A finished smart-mosaic job, valid only for the document it started from.
struct SmartMosaicResult {
    std::uint64_t change_stamp = 0;
    std::vector<ObjectReplacement> expected; // objects the job found and expects unchanged
    bool replace = false;                    // replace `id` (true) or add a new object
    ObjectId id = 0;
    std::optional<AnnotationObject> object;
    EffectChoice effect; // the tool and style to remember
};

// Applies the result as one step; false (and nothing changes) when the document moved on.
bool editor_apply_smart_mosaic_result(AnnotationEditor& editor, const SmartMosaicResult& result);

} // namespace brivanta::annotation
