#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/bilingual_text.hpp"
#include "settings/quick_action.hpp"
#include "settings_window/quick_actions_list.hpp"

// The Edit quick action card: the working copy of one action (or of a new one) with its source,
// steps, history choice and Edit first, kept until Apply saves it or Revert drops it. The name and
// the id are the card's two inputs, read only at Apply.
namespace brivanta::settings_window {

class QuickActionCard {
public:
    const std::optional<settings::QuickAction>& pending() const { return pending_; }
    const std::optional<std::string>& editing_id() const { return editing_id_; }
    // The slot whose step options are open.
    std::optional<std::size_t> picker() const { return picker_; }

    // Opens the card on the list as the file holds it now: the action `id`, or a new one without
    // an id. False (and no card) when `id` is no longer there.
    bool begin(QuickActionsList& list, std::optional<std::string_view> id);
    void revert();

    void set_source(std::uint8_t source);
    // Also closes the step options.
    void set_step(std::size_t slot, std::uint8_t step);
    // Opens the options of `slot`, or closes them when they are open for it.
    void toggle_picker(std::size_t slot);
    void set_skip_history(bool never);
    void flip_edit_first();

    // The step rule the working copy breaks, shown on the card before Apply.
    std::optional<core::BilingualText> recipe_error() const;

    // Saves the working copy with the inputs' name and (for a custom action) id, at its place in
    // the list the file holds now. A refusal keeps the card and says why in the list's status.
    bool apply(QuickActionsList& list, std::string_view name_text, std::string_view id_text);

private:
    std::optional<settings::QuickAction> pending_;
    std::optional<std::string> editing_id_;
    std::optional<std::size_t> picker_;
};

}  // namespace brivanta::settings_window
