#pragma once

#include <optional>

#include "annotation/tool.hpp"
#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "ui/input.hpp"

// The one key-down handler of the capture window: decides, in a fixed order, which part of the
// window owns a key and turns it into an action of the dispatcher, a call into the feature that
// owns it, or nothing.
namespace brivanta::capture_view {

struct KeyOutcome {
    bool consumed = false;  // no other key handler of the window sees the key
    bool redraw = false;
};

KeyOutcome capture_view_key_down(CaptureView& view, const ui::KeyDownEvent& key, CaptureHost& host);
void capture_view_key_up(CaptureView& view, const ui::KeyUpEvent& key);

// The tool shortcuts of the capture window: "v" Edit, "m" Mosaic, "h" Highlighter, "n" Serial,
// "x" Text, "b" Blur, "p" Polyline, "e" PixelEraser, Shift+"e" Eraser, "o" Lasso and "s"
// Spotlight (these two only with the flag); none for anything else.
std::optional<annotation::Tool> tool_for_shortcut_key(const ui::KeyDownEvent& key, bool lasso_and_spotlight);

}  // namespace brivanta::capture_view
