/*
 * Connects window-wide input to a pin view and builds the pins page's search field. Wheel turns,
 * moves and releases come through a pointer listener on the window, modifier changes through a
 * capture listener on the root element. Both closures hold the view weakly, so a registered
 * listener doesn't keep it alive.
 */
#include "save_panel/pin_window_listeners.hpp"

#include <utility>
#include <variant>

#include "settings/ui_language.hpp"

namespace brivanta::save_panel {

void register_pin_window_listeners(const std::weak_ptr<PinViewInput>& view, ui::Window& window) {
    // The window's pointer listeners run once per event, before the elements' two phases, so each
    // event reaches the view once whatever element lies under the pointer.
    window.on_pointer_event([view](const ui::InputEvent& event, ui::EventContext& context) {
        // The lock holds a strong reference for the whole call, so the view can't be destroyed
        // while its own handler runs.
        const auto target = view.lock();
        if (!target) return;
        ui::Window& w = context.window();
        if (const auto* wheel = std::get_if<ui::ScrollWheelEvent>(&event)) {
            target->on_wheel(*wheel, w);
        } else if (const auto* move = std::get_if<ui::MouseMoveEvent>(&event)) {
            target->on_pointer_move(*move, w);
        } else if (const auto* up = std::get_if<ui::MouseUpEvent>(&event)) {
            target->on_pointer_up(*up, w);
        }
    });
}

ui::Element with_pin_modifier_listener(ui::Element root, const std::weak_ptr<PinViewInput>& view) {
    return std::move(root).capture(ui::EventType::modifiers_changed,
                                   [view](const ui::InputEvent& event, ui::EventContext& context) {
                                       if (const auto target = view.lock())
                                           target->on_modifiers_changed(std::get<ui::ModifiersChangedEvent>(event),
                                                                        context.window());
                                   });
}

std::shared_ptr<TextFieldPort> new_pins_search_field(const TextFieldFactory& make_field,
                                                     std::function<void(FieldEvent)> on_event) {
    // The placeholder's language is chosen at this moment and handed over as a string of its own.
    return make_field({"", std::string(settings::pick_ui_text("搜索标题、尺寸", "Search title, size"))}, std::move(on_event));
}

}  // namespace brivanta::save_panel
