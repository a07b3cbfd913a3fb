/*
 * Turns the cells marked for translation into JSON objects in their given order, skipping the
 * others; `ordered_json` keeps insertion order, so "id" comes before "text" in each object.
 */
#include "translate/translate.hpp"

#include <nlohmann/json.hpp>

namespace brivanta::translate {

std::vector<nlohmann::ordered_json>
translation_cell_objects(std::span<const TranslationCell> cells) {
    std::vector<nlohmann::ordered_json> objects;
    for (const auto& cell : cells) {
        if (!cell.translate) continue;
        nlohmann::ordered_json object;
        object["id"] = cell.id;
        object["text"] = cell.text;
        objects.push_back(std::move(object));
    }
    return objects;
}

}  // namespace brivanta::translate
