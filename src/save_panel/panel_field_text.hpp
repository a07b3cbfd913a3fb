#pragma once

#include <string>
#include <string_view>

#include "save_panel/save_panel.hpp"

// The element ids of the save panel's four text fields, and the readers the save panel self-test
// uses to see what a field holds.
namespace brivanta::save_panel {

// "save-name", "save-directory", "save-template" or "save-date-format".
std::string_view save_panel_field_id(SavePanel::Field field);

// A copy of the text of the field with this element id (compared as a whole, case and blanks
// included); an empty text, without reading any field, for any other id.
std::string read_save_panel_field_text(const SavePanel& panel, std::string_view element_id);
// The file-name field's text.
std::string read_save_name_text(const SavePanel& panel);

}  // namespace brivanta::save_panel
