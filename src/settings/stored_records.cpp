#include "settings/stored_records.hpp"

#include <cstdlib>

#include "settings/ui_language.hpp"

namespace brivanta::settings {

std::filesystem::path default_quick_directory() {
    const char* home = std::getenv("HOME");
    const std::filesystem::path tail = std::filesystem::path("Pictures") / "Lumetra";
    if (home == nullptr || *home == '\0') return tail;
    return std::filesystem::path(home) / tail;
}

SettingsFile settings_file_record_default() {
    SettingsFile file;
    file.quick_directory = default_quick_directory();
    return file;
}

core::json::ReadResult<SettingsFile> read_settings_file(const Json& value) {
    return core::json::read_tree_value(value, settings_file_record_default());
}

SaveRules default_save_rules(const std::filesystem::path& quick_directory) {
    SaveRules rules;
    rules.directory = quick_directory;
    rules.filename_template = std::string(
        settings::pick_ui_text("截图_{date}_{time}_{width}x{height}", "Screenshot_{date}_{time}_{width}x{height}"));
    return rules;
}

core::json::ReadResult<SaveFile> read_save_file(const Json& value, const SaveRules& default_rules) {
    return core::json::read_tree_value(value, SaveFile{default_rules, {}});
}

core::json::ReadResult<EndpointSelection> read_endpoint_selection(const Json& value) {
    BRIVANTA_TRY(auto record, core::json::read_tree_value<EndpointSelectionRecord>(value));
    return std::move(record.selection);
}

}  // namespace brivanta::settings
