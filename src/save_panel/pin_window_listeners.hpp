#pragma once

#include <memory>

#include "save_panel/text_field_port.hpp"
#include "ui/input.hpp"
#include "ui/window.hpp"

// Small pieces the pin windows and the main window's pins page build on: the window-wide input
// listeners of a pin view, and the pins page's search field.
namespace brivanta::save_panel {

// The handlers of a pin view that receive input from anywhere in its window.
class PinViewInput {
public:
    virtual ~PinViewInput() = default;
    virtual void on_modifiers_changed(const ui::ModifiersChangedEvent& event, ui::Window& window) = 0;
    virtual void on_wheel(const ui::ScrollWheelEvent& event, ui::Window& window) = 0;
    virtual void on_pointer_move(const ui::MouseMoveEvent& event, ui::Window& window) = 0;
    virtual void on_pointer_up(const ui::MouseUpEvent& event, ui::Window& window) = 0;
};

// The paint step of the pin view's canvas: registers, for this frame, listeners that pass wheel
// turns, pointer moves and button releases anywhere in the window to the view. A view that is
// gone drops the events silently.
void register_pin_window_listeners(const std::weak_ptr<PinViewInput>& view, ui::Window& window);
// Modifier changes travel along the focus path, which always starts at the root: the pin view's
// root element takes them in the capture phase, so they reach the view whatever holds the focus.
ui::Element with_pin_modifier_listener(ui::Element root, const std::weak_ptr<PinViewInput>& view);

// The pins page's search field: empty, placeholder "搜索标题、尺寸" / "Search title, size".
std::shared_ptr<TextFieldPort> new_pins_search_field(const TextFieldFactory& make_field,
                                                     std::function<void(FieldEvent)> on_event);

}  // namespace brivanta::save_panel
