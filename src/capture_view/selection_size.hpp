#pragma once

#include <cstdint>
#include <optional>

#include "capture_view/capture_view.hpp"
#include "core/bilingual_text.hpp"

// The capture view's half of the selection size input popup: whether the popup may open, and
// applying a typed rectangle as one step of the editor.
namespace brivanta::capture_view {

// Opens the size input popup and records its origin in the selection part (status cleared); true when it
// opened. Refused without a selection, while a save, job, refresh, hand-over or pointer drag runs
// (silently), and while the editor has an edit pending (its refusal becomes the status line).
bool open_selection_size(CaptureView& view);

// Applies `rect` (canvas pixels) to the selection opened at `origin`: none on success (transient
// interactions cancelled, popup closed), else the refusal for the popup's error line.
std::optional<core::BilingualText> apply_selection_size(CaptureView& view, const SelectionSizeOrigin& origin,
                                                        const PixelRect& rect);

// Closes popup kind 12 when it is the open popup, and forgets its origin.
void close_selection_size(CaptureView& view);

}  // namespace brivanta::capture_view
