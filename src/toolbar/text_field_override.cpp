/*
 * Builds an override that owns its text, so the passed view may expire.
 */
#include "toolbar/text_field_override.hpp"

namespace brivanta::toolbar {

TextFieldOverride new_text_field_override(std::string_view text) {
    return {.text = std::string(text), .saved_selection = std::nullopt, .active = false};
}

}  // namespace brivanta::toolbar
