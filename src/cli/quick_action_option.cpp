/*
 * Loads the stored quick actions, resolves the one the id names and encodes it as a 32-bit code,
 * turning a failure of either step into a bad-input error.
 */
#include "cli/cli.hpp"
#include "settings/quick_action_recipe.hpp"
#include "settings/quick_action_store.hpp"

namespace brivanta::cli {

core::Result<std::uint32_t> resolve_quick_action_code(const std::string& id) {
    const auto recipe = quick_action::resolve_quick_action(quick_action_store::load_quick_actions(), id);
    if (!recipe) return core::Error::bad_input(recipe.error().text());
    const auto code = quick_action_recipe::encode_quick_action_code(*recipe);
    if (!code) {
        const std::string text(quick_action_recipe::quick_action_recipe_error_text(code.error()));
        // The encoder's error has one text, which fills both language slots.
        return core::Error::bad_input({text, text});
    }
    return *code;
}

}  // namespace brivanta::cli
