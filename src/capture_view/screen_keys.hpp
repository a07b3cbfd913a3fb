#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "ui/input.hpp"

// The whole-screen keys of a multi-screen capture: Alt+A selects the screen under the pointer,
// Ctrl+Shift+A the screen the capture started on; A alone is swallowed while a selection exists.
namespace brivanta::capture_view {

enum class ScreenKeyKind : std::uint8_t { UnderPointer = 0, StartScreen = 1, Swallowed = 2, None = 3 };

ScreenKeyKind select_screen_key_kind(const ui::KeyDownEvent& key, bool plain_desktop_capture, bool selection_present);

// The screen a key selects: the start screen, or the first screen holding the pointer (left and
// top edges inclusive); only screens that lie inside the canvas count.
std::optional<std::size_t> find_screen_selection_target(ScreenKeyKind kind, std::span<const PixelRect> screens,
                                                        std::size_t start_screen, const PixelRect& canvas,
                                                        core::Point<std::int32_t> pointer);

// Performs the selection once the window is ready for it: focused and on top with no button
// held and nothing holding the pointer, its frame on screen showing the canvas (and the
// selection, when one exists), nothing busy, typed or composed, no popup, no replayed key being
// dispatched, and the editor idle. True when the key was a screen key (consumed), whether or not
// the selection changed.
bool select_screen_by_key(CaptureView& view, const ui::KeyDownEvent& key, CaptureHost& host);

}  // namespace brivanta::capture_view
