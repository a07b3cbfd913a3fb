/*
 * Checks a list of fields for unfinished input, skipping null entries; an empty list gives false.
 */
#include "save_panel/text_field_port.hpp"

#include <algorithm>

namespace brivanta::save_panel {

bool any_composing(const std::vector<std::shared_ptr<TextFieldPort>>& fields) {
    return std::ranges::any_of(fields, [](const auto& field) { return field && field->composing(); });
}

}  // namespace brivanta::save_panel
