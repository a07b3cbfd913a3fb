/*
 * Turns a selection style record into an ordered JSON object, refusing members of the wrong kind
 * and converting exceptions from the JSON library into error results.
 */
#include "render/selection_style_record.hpp"

namespace brivanta::selection_style_record {

core::Result<Json> selection_file_to_json(const SelectionFile& file) {
    // An absent looks passes this check.
    if (!file.current.is_object() || (file.looks && !file.looks->is_object()))
        return core::Error::internal("选区样式记录的成员不是 JSON 对象");
    try {
        Json out = Json::object();
        out["preset"] = file.preset;
        out["current"] = file.current;
        if (file.looks) out["looks"] = *file.looks;
        return out;
    } catch (const nlohmann::json::exception& e) {
        return core::Error::internal(std::string("选区样式记录无法写成 JSON：") + e.what());
    }
}

}  // namespace brivanta::selection_style_record
