#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "annotation/editor/editor.hpp"
#include "core/error.hpp"
#include "long_clip/long_clip_edit.hpp"

// The edits of a long image's clip as annotation document changes: the document keeps the whole
// stitched image as its canvas and the clip beside its objects, and every edit after the first
// is one undo step of the same history as the annotations. Each command answers whether it
// changed anything; a refusal leaves document, history and counters as they were.
namespace brivanta::long_clip {

// Gives a fresh document its clip, without an undo step (so no undo can take it away).
core::Result<bool> init_document_long_clip(annotation::AnnotationEditor& editor, LongClip clip);
// The one road of a clip change into the history.
core::Result<bool> apply_long_clip_command(annotation::AnnotationEditor& editor, std::optional<LongClip> clip);
core::Result<bool> cut_long_clip_band(annotation::AnnotationEditor& editor, std::uint32_t start, std::uint32_t end);
// Cuts everything before `start` and from `end` on.
core::Result<bool> keep_long_clip_band(annotation::AnnotationEditor& editor, std::uint32_t start, std::uint32_t end);
// An index past the cuts changes nothing.
core::Result<bool> restore_long_clip_cut_at(annotation::AnnotationEditor& editor, std::size_t index);
// Replaces the edge cuts and the cross range; interior cuts stay (merged into a touching trim).
core::Result<bool> set_long_clip_edges(annotation::AnnotationEditor& editor, std::uint32_t keep_start, std::uint32_t keep_end,
                                       std::uint32_t cross_start, std::uint32_t cross_end);
// No cuts and the whole cross range again.
core::Result<bool> reset_long_clip(annotation::AnnotationEditor& editor);

}  // namespace brivanta::long_clip
