#pragma once

#include <string>

#include "clipboard/clipboard_write.hpp"
#include "core/environment.hpp"
#include "core/geometry.hpp"
#include "platform/types.hpp"

namespace brivanta::studio {

// Posts "capture started" (wParam: our pid) to the resident program's window when one exists;
// nothing happens otherwise, and a failure is not reported: the GUI program may run alone.
void notify_resident_capture_started();

// The resident program as the keeper of this process's copies (one per process), through its
// mailbox in the runtime folder; none when the runtime folder cannot be resolved.
clipboard::ResidentClipboard* resident_clipboard(const core::Environment& environment);

// Asks the resident program to show a quick toast beside a screen (global pixels): true once it
// took it; false when no resident runs, it refused, or the text or screen cannot travel.
bool show_resident_quick_toast(const core::Environment& environment, const std::string& text, const core::DesktopRect& screen);

}  // namespace brivanta::studio
