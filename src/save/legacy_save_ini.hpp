#pragma once

#include <string_view>

#include "save/save_options.hpp"
#include "settings/stored_records.hpp"

// The INI form that earlier versions kept the save rules in ("save.ini"): imported once, by the
// store, when save.json does not exist yet.
namespace brivanta::save {

// "[save]" holds directory, format, jpegQuality, pngCompression, filenameTemplate and dateFormat;
// "[recent]" the slots directory0 to directory11. Values start from `defaults`, each replaced only
// when valid, and only the first line of a key in a section counts. A "version" line (before any
// header) other than 1 imports nothing: the defaults with no folders. Never fails.
settings::SaveFile import_legacy_save_ini(std::string_view text, const SaveRules& defaults);

}  // namespace brivanta::save
