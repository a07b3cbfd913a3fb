#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "annotation/editor/editor.hpp"

namespace brivanta::annotation {

// The editor's side of typing a watermark: the input is identified by the layer, the input
// instance and the token (`WatermarkInputIdentity`); every resynchronisation renews them, so
// text typed for an older target changes nothing.

// Resynchronises the input when the document changed since it was last synchronised.
void editor_resync_watermark_if_stale(AnnotationEditor& editor);
// The targeted layer is still in the document.
bool editor_watermark_target_exists(const AnnotationEditor& editor);

// Typed text for `identity`: kept as the pending text (`store`), else the pending text is
// finished. True when the input changed; a stale identity changes nothing.
bool editor_watermark_text_input(AnnotationEditor& editor, const WatermarkInputIdentity& identity,
                                 std::string_view text, bool store);

// Submits the text: the targeted layer takes it, or a new layer is inserted one above the lowest
// spotlight (at the bottom without one), as one history step. A change of the layer's text made at
// `now` within `kWatermarkMergeWindow` of the previous one joins that step; creating the layer is
// always a step of its own. Unchanged text, blank text for a new layer or a stale identity commit
// nothing (false).
bool editor_watermark_submit(AnnotationEditor& editor, const WatermarkInputIdentity& identity,
                             std::string_view text,
                             std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

// Where a new watermark layer goes: one past the lowest Spotlight, else 0.
std::size_t watermark_insertion_index(const AnnotationDocument& document);

} // namespace brivanta::annotation
