#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "settings/hotkey.hpp"
#include "settings/quick_action_recipe.hpp"

// Named quick actions: the thirteen built-in ones and the user's own, with the rules for ids,
// names and whole lists.
namespace brivanta::settings {

struct QuickAction {
    std::string id;
    std::string name;
    std::optional<settings::Hotkey> hotkey;
    QuickActionRecipe recipe;
    bool tray = true;
    bool enabled = true;
    friend bool operator==(const QuickAction&, const QuickAction&) = default;
};

inline constexpr std::size_t kMaxQuickActions = 64;
inline constexpr std::size_t kMaxQuickActionHotkeys = 16;

// Why an entry or list is refused; `text()` is the message a refusal carries.
struct QuickActionError {
    enum class Kind : std::uint8_t {
        invalid_id, invalid_name, unknown, disabled, duplicate_id, too_many_actions, too_many_hotkeys,
        invalid_hotkey, recipe,
    };
    Kind kind;
    std::string id;  // unknown, disabled, duplicate_id
    settings::BindingError hotkey_error{};
    settings::RecipeError recipe_error{};

    core::BilingualText text() const;
};

// 1 to 64 bytes of ASCII letters, digits, "_" and "-".
bool is_valid_quick_action_id(std::string_view id);
// At most 256 bytes, not blank, no control character.
bool is_valid_quick_action_name(std::string_view name);

std::vector<QuickAction> default_quick_actions();
std::optional<QuickAction> default_quick_action(std::string_view id);
// The name an action shows: a built-in action whose stored name is still its Chinese default is
// shown by its name in the interface language (the stored name stays); any other name as stored.
std::string find_quick_action_template(std::string_view id, std::string_view stored_name);
const QuickAction* find_quick_action(const std::vector<QuickAction>& list, std::string_view id);

std::optional<QuickActionError> check_quick_action_entry(const QuickAction& entry);
std::optional<QuickActionError> validate_quick_actions(const std::vector<QuickAction>& list);
// The recipe of an enabled, valid entry; a refusal carries `QuickActionError::text()`.
core::Result<QuickActionRecipe> resolve_quick_action(const std::vector<QuickAction>& list, std::string_view id);

// "none", "disabled" or "" mean no hotkey (an empty optional inside); "modifiers,key" a valid one;
// anything else is invalid (none at all).
std::optional<std::optional<settings::Hotkey>> parse_stored_hotkey(std::string_view text);
std::string stored_hotkey_text(const std::optional<settings::Hotkey>& hotkey);

// The working copy of a new action: the built-in "copy" action with the smallest free
// "custom-N" id and the default name.
QuickAction new_custom_quick_action(const std::vector<QuickAction>& list);
// A built-in id goes back to its built-in entry; any other id is removed.
std::vector<QuickAction> remove_or_reset(std::vector<QuickAction> list, std::string_view id);

}  // namespace brivanta::settings
