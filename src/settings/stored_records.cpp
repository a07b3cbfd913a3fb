#include "settings/stored_records.hpp"

#include "settings/ui_language.hpp"

namespace brivanta::settings {

std::filesystem::path default_quick_directory(const core::Environment& environment) {
    const std::filesystem::path tail = std::filesystem::path("Pictures") / "Lumetra";
    const auto& home = environment.home;
    if (!home || home->empty()) return tail;
    return std::filesystem::path(*home) / tail;
}

SettingsFile settings_file_record_default(const std::filesystem::path& quick_directory) {
    SettingsFile file;
    file.quick_directory = quick_directory;
    return file;
}

core::json::ReadResult<SettingsFile>
read_settings_file(const Json& value, const std::filesystem::path& quick_directory) {
    return core::json::read_tree_value(value, settings_file_record_default(quick_directory));
}

SaveRules default_save_rules(const std::filesystem::path& quick_directory) {
    SaveRules rules;
    rules.directory = quick_directory;
    rules.filename_template = default_file_name_template();
    return rules;
}

std::string default_file_name_template() {
    return std::string(
        settings::pick_ui_text("截图_{date}_{time}_{width}x{height}", "Screenshot_{date}_{time}_{width}x{height}"));
}

core::json::ReadResult<SaveFile> read_save_file(const Json& value, const SaveRules& default_rules) {
    return core::json::read_tree_value(value, SaveFile{default_rules, {}});
}

core::json::ReadResult<EndpointSelection> read_endpoint_selection(const Json& value) {
    BRIVANTA_TRY(auto record, core::json::read_tree_value<EndpointSelectionRecord>(value));
    return std::move(record.selection);
}

}  // namespace brivanta::settings
