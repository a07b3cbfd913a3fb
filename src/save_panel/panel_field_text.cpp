/*
 * Translates between field enumerators and element ids through one table, so the two directions
 * can't disagree. The name reader goes through its id as well, rather than indexing the panel
 * directly.
 */
#include "save_panel/panel_field_text.hpp"

#include <array>
#include <utility>

namespace brivanta::save_panel {

namespace {

using Field = SavePanel::Field;

// One row per field, in the order the ids are compared.
constexpr std::array<std::pair<Field, std::string_view>, 4> kFieldIds{{
    {Field::name, "save-name"},
    {Field::folder, "save-directory"},
    {Field::name_template, "save-template"},
    {Field::date_format, "save-date-format"},
}};

}  // namespace

std::string_view save_panel_field_id(Field field) {
    for (const auto& [which, id] : kFieldIds) {
        if (which == field) return id;
    }
    // Reached for an enumerator without a row; the empty id then matches no row in the reader
    // below.
    return {};
}

std::string read_save_panel_field_text(const SavePanel& panel, std::string_view element_id) {
    for (const auto& [which, id] : kFieldIds) {
        if (id == element_id) return panel.field(which).text();
    }
    return {};
}

std::string read_save_name_text(const SavePanel& panel) {
    return read_save_panel_field_text(panel, save_panel_field_id(Field::name));
}

}  // namespace brivanta::save_panel
