#pragma once

#include <memory>
#include <optional>

#include "core/bilingual_text.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

namespace brivanta::toolbar {
class TextField;
}

// The pin's title editor: a one-line input over the pin (F2, "Set title…"). Enter commits the
// title, Escape closes the editor without saving, and a press anywhere else on the pin commits it.
namespace brivanta::pin_window {

class PinView;

// The input's place inside a pin of `width` × `height` (logical pixels): a band at most 320 wide,
// centred, 6 from the top edge (`top`) or from the bottom edge.
struct PinTitleEditorRect {
    float left = 0;
    float top = 0;
    float width = 1;
    float height = 0;
};
PinTitleEditorRect pin_title_editor_rect(float width, float height, float editor_height, bool top);

// "贴图标题（留空则不显示）"
core::BilingualText pin_title_placeholder();

// Opens the input with the pin's title in its editable form (the default title shows as empty)
// and gives it the keyboard; an open input only takes the keyboard again.
void begin_pin_title_edit(PinView& view, ui::Window& window);

// Stores the input's text as the pin's title (control characters become spaces, surrounding white
// space goes): in the pin's record, whose other windows are asked to reload it, and on the pin.
// A refused store leaves the input open with the reason on the pin.
void commit_pin_title(PinView& view, ui::Window& window);

// Closes the input; nothing is stored.
void close_pin_title_edit(PinView& view, ui::Window& window);

// The input over the pin while it is open; none otherwise.
std::optional<ui::Element> render_pin_title_editor(PinView& view, ui::Window& window);

// Whether a press at `at` (logical pixels of the pin) falls outside the open input.
bool press_outside_pin_title_editor(const PinView& view, ui::Point at);

}  // namespace brivanta::pin_window
