#pragma once

#include <optional>
#include <vector>

#include "ui/element.hpp"

namespace brivanta::ui {
class Window;
}

// What a pin draws over its image besides its recognised text: the button bar ("pin-copy",
// "pin-edit", "pin-save", "pin-close", "pin-more") and the zoom label while the pointer is in
// their hover zones, the status detail and the status bubble with its fade, and the cursor.
namespace brivanta::pin_window {

class PinView;

// The hover chrome is held back while the pin annotates, selects text, picks colours, exports or
// is dragged.
bool pin_chrome_suppressed(const PinView& view);

// The hover flags for the pointer at `at` (none: outside the window); true when one changed, so
// the caller redraws only then.
bool refresh_pin_hover_flags(PinView& view, const ui::Window& window, std::optional<ui::Point> at);

// The root's cursor for the pointer where the window saw it last.
ui::CursorKind pin_view_cursor(const PinView& view, const ui::Window& window);

// The elements in drawing order. Brings the status timing up to date on the way: a new message
// starts its time, the wake-up for the next change of what shows is scheduled, and a fade asks
// for the next frame.
std::vector<ui::Element> render_pin_view_chrome(PinView& view, ui::Window& window);

}  // namespace brivanta::pin_window
