#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/error.hpp"

namespace brivanta::selection_style_record {

// Members keep their insertion order; nothing is sorted.
using Json = nlohmann::ordered_json;

// The root record of "selection-style.json".
struct SelectionFile {
    std::string preset;
    Json current = Json::object();
    std::optional<Json> looks;
};

// {"preset", "current"[, "looks"]} in that order; "looks" only when present, never null.
core::Result<Json> selection_file_to_json(const SelectionFile& file);

}  // namespace brivanta::selection_style_record
