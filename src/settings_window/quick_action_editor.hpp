#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "settings_window/quick_action_card.hpp"
#include "settings_window/quick_actions_list.hpp"
#include "settings_window/settings_widgets.hpp"
#include "toolbar/text_field.hpp"

// The Edit quick action card as the Hotkeys tab draws it: the card's working copy with its two
// inputs (name and command-line id), the source chips, the step drop-downs, the history choice and
// Apply / Revert. Every result shows in the quick actions list's status.
namespace brivanta::settings_window {

class QuickActionEditor {
public:
    explicit QuickActionEditor(QuickActionsList& list);

    // True while either input holds an open input-method composition.
    bool composing() const;
    const QuickActionCard& card() const { return card_; }

    // Edit (an id) or Add (none): the card opens on the file as it is now.
    void begin(std::optional<std::string> id);
    // Apply, or Enter in either input.
    void apply();
    void revert() { card_.revert(); }
    // A reset or deletion of the action the card edits closes it.
    void closed(std::string_view id);

    // None while no action is being edited. `guarded` runs the card's commands that the
    // input-method guard covers; `changed` follows everything else.
    std::optional<ui::Element> render(ui::Window& window, const WidgetContext& widgets,
                                      const std::function<void(ui::Window&, std::function<void()>)>& guarded,
                                      const ControlAction& changed);

private:
    QuickActionsList& list_;
    QuickActionCard card_;
    std::shared_ptr<toolbar::TextField> name_;
    std::shared_ptr<toolbar::TextField> id_;
    // Enter and edits in the inputs; set while the card is drawn.
    std::function<void(toolbar::TextFieldEvent)> field_event_;
};

}  // namespace brivanta::settings_window
