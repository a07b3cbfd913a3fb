#pragma once

// Looking into a rendered element tree the way a user reads the window: its texts, and an
// element by its id.
#include <string>
#include <string_view>
#include <vector>

#include "ui/element.hpp"

namespace brivanta::ui::testing {

inline void collect_texts(const Element& element, std::vector<std::string>& out) {
    if (!element.text.empty()) out.push_back(element.text);
    for (const auto& child : element.children) collect_texts(child, out);
}

inline const Element* find_element(const Element& element, std::string_view id) {
    if (element.id && *element.id == id) return &element;
    for (const auto& child : element.children)
        if (const auto* found = find_element(child, id)) return found;
    return nullptr;
}

}  // namespace brivanta::ui::testing
