#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "settings/record_reader.hpp"

// The stored JSON records of the settings files, each with its reader (by the record reading
// discipline) and, where this program writes it, its writer. Values are checked only for kind and
// range here; what a name or number means is decided by the owners of each file.
namespace brivanta::settings {

// One command binding inside "command_hotkeys".
struct CommandHotkeyFile {
    std::uint8_t mode = 0;
    std::uint32_t modifiers = 0;
    std::uint32_t key = 0;
    std::string trigger;
};
// Also accepts the positional form: an array of the values in key order, trailing ones missing.
ReadResult<CommandHotkeyFile> read_command_hotkey_file(const Json& value);
Json command_hotkey_file_to_json(const CommandHotkeyFile& file);

// One translation service profile inside "service_profiles".
struct ServiceProfileFile {
    std::string id;
    std::string name;
    std::string endpoint;
    std::string model;
    std::string api_key_encrypted;
    bool vision = false;
};
ReadResult<ServiceProfileFile> read_service_profile_file(const Json& value);
Json service_profile_file_to_json(const ServiceProfileFile& file);

// settings.json. Member initialisers are the stored form of the default settings, except
// `quick_directory`, whose default comes from `default_quick_directory`.
struct SettingsFile {
    std::string theme = "system";
    std::string language = "system";
    std::string ocr_profile = "tiny";
    std::string ocr_warmup = "standby";
    bool history = false;
    bool restore_closed_pins = true;
    std::string pin_zoom_anchor = "pointer";
    std::string pin_title_position = "bottom";
    std::string remote_display = "auto";
    bool magnifier = true;
    bool guides = false;
    bool auto_adsorb = true;
    bool text_capture_copy_only = false;
    bool translation_show_source = true;
    bool translation_notice_shown = false;
    bool capture_key_hints = true;
    bool include_cursor = false;
    std::filesystem::path quick_directory;
    std::uint8_t hotkey = 5;
    std::uint32_t hotkey_modifiers = 1;
    std::uint32_t hotkey_key = 49;
    std::string capture_trigger;
    std::uint8_t pin_hotkey = 0;
    std::uint32_t pin_hotkey_modifiers = 1;
    std::uint32_t pin_hotkey_key = 50;
    std::string pin_trigger;
    Json command_hotkeys = Json::object();
    std::optional<std::string> translate_endpoint;
    std::optional<std::string> translate_model;
    std::optional<std::string> translate_api_key_encrypted;
    std::optional<std::vector<ServiceProfileFile>> service_profiles;
    std::string translate_profile = "index";
    std::string formula_profile = "deepseek";
    std::string translate_target = "auto";
    std::string image_translate_engine = "auto";
    std::string baidu_app_id;
    std::string baidu_api_key;
};

// The quick-save folder of new settings: ~/Pictures/Lumetra ("Pictures/Lumetra", relative, when
// HOME is unset).
std::filesystem::path default_quick_directory();

// The record default of the settings reader: the stored form of the default settings without
// service profiles.
SettingsFile settings_file_record_default();

ReadResult<SettingsFile> read_settings_file(const Json& value);
// Keys in stored order; the four optional keys only when they hold a value.
Json settings_file_to_json(const SettingsFile& file);

// quick_actions.json: the entries stay raw and are read one by one as `ActionEntry`.
struct ActionsFile {
    std::vector<Json> actions;
};
ReadResult<ActionsFile> read_actions_file(const Json& value);

struct ActionEntry {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> recipe;
    std::optional<std::string> hotkey;
    std::optional<bool> tray;
    std::optional<bool> enabled;
};
ReadResult<ActionEntry> read_action_entry(const Json& value);
Json action_entry_to_json(const ActionEntry& entry);

// toolbar.json.
struct ToolbarFile {
    std::vector<std::string> tools{"rectangle", "arrow", "pen", "text", "ellipse", "mosaic", "pixelEraser"};
    bool grouped = true;
};
ReadResult<ToolbarFile> read_toolbar_file(const Json& value);
Json toolbar_file_to_json(const ToolbarFile& file);

// selection-style.json: `current` and the looks stay raw and are read as `StyleFields` later.
struct SelectionFile {
    std::string preset;
    Json current = Json::object();
    std::optional<Json> looks;
};
ReadResult<SelectionFile> read_selection_file(const Json& value);
Json selection_file_to_json(const SelectionFile& file);

// One selection finish look.
struct StyleFields {
    bool corner_enabled = false;
    float corner_radius = 12;
    bool shadow_enabled = false;
    std::string shadow_color = "ff000000";
    float shadow_blur = 10;
    float shadow_opacity = 0.36f;
    bool border_enabled = false;
    std::string border_color = "ffffffff";
    float border_thickness = 2;
    bool border_inside = false;
    bool remember_enabled = false;
};
ReadResult<StyleFields> read_style_fields(const Json& value, const StyleFields& record_default = {});
Json style_fields_to_json(const StyleFields& fields);

// tool-presets.json: one raw entry per tool.
struct PresetsFile {
    Json tools = Json::object();
};
ReadResult<PresetsFile> read_presets_file(const Json& value);

// One tool's stored style. The record default is the Pen tool's built-in style.
struct PresetFields {
    std::string color = "ff4b5c";
    float width = 4;
    std::uint32_t block_size = 16;
    float opacity = 1;
    std::optional<std::string> highlighter_blend;
    std::optional<std::string> highlighter_shape;
    bool filled = false;
    float radius = 0;
    std::optional<std::vector<float>> rectangle_radii;  // exactly four when present
    std::optional<float> effect_radius;
    float font_size = 28;
    bool bold = false;
    std::string font_family = "Microsoft YaHei UI";
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::string text_alignment = "left";
    bool text_outline = false;
    std::string text_outline_color = "ffffff";
    float text_outline_width = 3;
    bool text_background = false;
    std::string text_background_color = "ffffff";
    float text_background_opacity = 0.85f;
    float text_background_radius = 4;
    std::string arrow_head = "open";
    bool arrow_start = false;
    bool arrow_end = true;
    bool dashed = false;
    bool pencil_smooth = true;
    bool polyline_smooth = false;
};
ReadResult<PresetFields> read_preset_fields(const Json& value);
Json preset_fields_to_json(const PresetFields& fields);

// The save rules inside save.json.
struct SaveRules {
    std::filesystem::path directory;
    std::string format = "png";
    std::uint8_t jpeg_quality = 90;
    std::string png_compression = "fast";
    std::string filename_template;
    std::string date_format = "yyyyMMdd";
};

// The record default of the save rules depends on the settings (the quick-save folder) and the
// interface language. The caller loads the settings before it takes save.json's lock and passes
// the folder in, so the two store locks are never held together.
SaveRules default_save_rules(const std::filesystem::path& quick_directory);
ReadResult<SaveRules> read_save_rules(const Json& value, const SaveRules& record_default);

struct SaveFile {
    SaveRules save;
    std::vector<std::filesystem::path> recent_directories;
};
ReadResult<SaveFile> read_save_file(const Json& value, const SaveRules& default_rules);

// The initial audio mix of a recording.
struct MixLevels {
    std::uint32_t system = 100;
    std::uint32_t microphone = 200;
};
ReadResult<MixLevels> read_mix_levels(const Json& value);

// Which audio endpoint a recording uses: the default one, or a fixed one by id.
struct DefaultEndpoint {
    friend bool operator==(const DefaultEndpoint&, const DefaultEndpoint&) = default;
};
struct FixedEndpoint {
    std::string id;
    friend bool operator==(const FixedEndpoint&, const FixedEndpoint&) = default;
};
using EndpointSelection = std::variant<DefaultEndpoint, FixedEndpoint>;
ReadResult<EndpointSelection> read_endpoint_selection(const Json& value);

}  // namespace brivanta::settings
