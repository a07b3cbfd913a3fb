#pragma once

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "core/bilingual_text.hpp"

// What the capture window's keyboard help knows of the moment: the shortcut card's process-wide
// switch and the line that says what the user can do now.
namespace brivanta::capture_view {

// The shortcut card's switch, one for every capture window of the process. Its first use reads
// `stored_setting` (the settings' `capture_key_hints`); later calls ignore it.
bool shortcut_hints_visible(bool stored_setting);

// Flips the card's switch and stores it in settings.json when the stored value differs; a failed
// save keeps the new value for this process and says so in the status line. Redraws.
void toggle_shortcut_hints(CaptureView& view, CaptureHost& host);

// The help overlay's state line: busy first, then a running gesture, then an area, else how to
// begin.
core::BilingualText capture_help_state_line(const CaptureView& view);

}  // namespace brivanta::capture_view
