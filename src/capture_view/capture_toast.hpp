#pragma once

#include <string_view>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "core/geometry.hpp"

// The short notice a finished capture leaves behind once its window has gone (where a quick save
// put the file): the resident program shows it as a toast on the capture's screen.
namespace brivanta::capture_view {

// The capture's current screen on the desktop (global pixels): its top-left corner moved by the
// desktop origin, each coordinate saturating at the 32-bit limits.
core::DesktopRect capture_toast_screen(const CaptureView& view);

// Asks the resident program to show `text` on that screen; when it cannot be asked, the text and a
// line feed go to standard error. Nothing happens for an empty text.
void show_capture_quick_toast(const CaptureView& view, CaptureHost& host, std::string_view text);

}  // namespace brivanta::capture_view
