#pragma once

#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace brivanta::translate {

// One text cell of a translation request. Cells without text to translate stay in the layout
// but are not sent.
struct TranslationCell {
    std::string id;
    std::string text;
    bool translate = false;
};


// The request objects {"id", "text"} of the cells flagged for translation, in cell order.
std::vector<nlohmann::ordered_json>
translation_cell_objects(std::span<const TranslationCell> cells);

} // namespace brivanta::translate
