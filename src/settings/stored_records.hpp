#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/environment.hpp"
#include "core/json/description.hpp"
#include "core/json/tagged.hpp"
#include "core/json/tree_writer.hpp"

// The stored JSON records of the settings files, each described once beside its struct: readers
// and writers come from the description (core/json/description.hpp), so a key cannot be read
// without being written. Values are checked only for kind and range here; what a name or number
// means is decided by the owners of each file. All records are open: unknown keys are skipped
// when read, and the stores keep them in the file (a save merges over the stored value).
namespace brivanta::settings {

using Json = core::json::Tree;
using core::json::Presence;
using core::json::UnknownKeys;
using core::json::Write;

namespace records {
// Keys that may be absent: absent keeps the record default, and each is always written.
template <class Owner, class Member>
constexpr auto kept(std::string_view name, Member Owner::*member) {
    return core::json::field(name, member, Presence::defaulted);
}
template <class C, class Owner, class Member>
constexpr auto kept(std::string_view name, Member Owner::*member) {
    return core::json::field<C>(name, member, Presence::defaulted);
}
// Optional keys: absent or null is none, and none is left out when written.
template <class Owner, class Member>
constexpr auto maybe(std::string_view name, Member Owner::*member) {
    return core::json::field(name, member, Presence::optional, Write::unless_empty);
}
template <class C, class Owner, class Member>
constexpr auto maybe(std::string_view name, Member Owner::*member) {
    return core::json::field<C>(name, member, Presence::optional, Write::unless_empty);
}
}  // namespace records

// One command binding inside "command_hotkeys". Also read in the positional form: an array of the
// values in key order, trailing ones missing.
struct CommandHotkeyFile {
    std::uint8_t mode = 0;
    std::uint32_t modifiers = 0;
    std::uint32_t key = 0;
    std::string trigger;
    friend bool operator==(const CommandHotkeyFile&, const CommandHotkeyFile&) = default;
};
constexpr auto describe(core::json::Type<CommandHotkeyFile>) {
    using F = CommandHotkeyFile;
    using records::kept;
    return core::json::record("CommandHotkeyFile", UnknownKeys::skip, kept("mode", &F::mode),
                              kept("modifiers", &F::modifiers), kept("key", &F::key), kept("trigger", &F::trigger));
}
using CommandHotkeyCodec = core::json::RecordOrSequence<CommandHotkeyFile>;

// One translation service profile inside "service_profiles".
struct ServiceProfileFile {
    std::string id;
    std::string name;
    std::string endpoint;
    std::string model;
    std::string api_key_encrypted;
    bool vision = false;
    friend bool operator==(const ServiceProfileFile&, const ServiceProfileFile&) = default;
};
constexpr auto describe(core::json::Type<ServiceProfileFile>) {
    using F = ServiceProfileFile;
    using records::kept;
    return core::json::record("ServiceProfileFile", UnknownKeys::skip, kept("id", &F::id), kept("name", &F::name),
                              kept("endpoint", &F::endpoint), kept("model", &F::model),
                              kept("api_key_encrypted", &F::api_key_encrypted), kept("vision", &F::vision));
}

// The switches of settings.json that the program holds as they are stored: one struct, a part of
// both the stored record and the settings record. The older settings.ini names them in
// `kLegacyToggleNames`.
struct SettingsToggles {
    bool history = false;
    bool restore_closed_pins = true;
    bool magnifier = true;
    bool guides = false;
    bool auto_adsorb = true;
    bool text_capture_copy_only = false;
    bool translation_show_source = true;
    bool translation_notice_shown = false;
    bool capture_key_hints = true;
    bool include_cursor = false;
    friend bool operator==(const SettingsToggles&, const SettingsToggles&) = default;
};

// The INI name of each switch that settings.ini stored. A switch reads as its default unless the
// value names the other state ("true" for one that is off by default, "false" for one that is on).
struct LegacyToggleName {
    std::string_view ini_name;
    bool SettingsToggles::*member;
};
inline constexpr LegacyToggleName kLegacyToggleNames[] = {
    {"history", &SettingsToggles::history},
    {"restoreClosedPins", &SettingsToggles::restore_closed_pins},
    {"magnifier", &SettingsToggles::magnifier},
    {"guides", &SettingsToggles::guides},
    {"autoAdsorb", &SettingsToggles::auto_adsorb},
    {"textCaptureCopyOnly", &SettingsToggles::text_capture_copy_only},
    {"translationShowSource", &SettingsToggles::translation_show_source},
    {"captureKeyHints", &SettingsToggles::capture_key_hints},
    {"includeCursor", &SettingsToggles::include_cursor},
};

// settings.json. Member initialisers are the stored form of the default settings, except
// `quick_directory`, whose default the caller passes (`default_quick_directory`).
struct SettingsFile : SettingsToggles {
    std::string theme = "system";
    std::string language = "system";
    std::string ocr_profile = "tiny";
    std::string ocr_warmup = "standby";
    std::string pin_zoom_anchor = "pointer";
    std::string pin_title_position = "bottom";
    std::string remote_display = "auto";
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
    friend bool operator==(const SettingsFile&, const SettingsFile&) = default;
};
constexpr auto describe(core::json::Type<SettingsFile>) {
    using F = SettingsFile;
    using records::kept;
    using records::maybe;
    return core::json::record(
        "SettingsFile", UnknownKeys::skip, kept("theme", &F::theme), kept("language", &F::language),
        kept("ocr_profile", &F::ocr_profile), kept("ocr_warmup", &F::ocr_warmup), kept("history", &F::history),
        kept("restore_closed_pins", &F::restore_closed_pins), kept("pin_zoom_anchor", &F::pin_zoom_anchor),
        kept("pin_title_position", &F::pin_title_position), kept("remote_display", &F::remote_display),
        kept("magnifier", &F::magnifier), kept("guides", &F::guides), kept("auto_adsorb", &F::auto_adsorb),
        kept("text_capture_copy_only", &F::text_capture_copy_only),
        kept("translation_show_source", &F::translation_show_source),
        kept("translation_notice_shown", &F::translation_notice_shown),
        kept("capture_key_hints", &F::capture_key_hints), kept("include_cursor", &F::include_cursor),
        kept("quick_directory", &F::quick_directory), kept("hotkey", &F::hotkey),
        kept("hotkey_modifiers", &F::hotkey_modifiers), kept("hotkey_key", &F::hotkey_key),
        kept("capture_trigger", &F::capture_trigger), kept("pin_hotkey", &F::pin_hotkey),
        kept("pin_hotkey_modifiers", &F::pin_hotkey_modifiers), kept("pin_hotkey_key", &F::pin_hotkey_key),
        kept("pin_trigger", &F::pin_trigger), kept<core::json::TreeObject>("command_hotkeys", &F::command_hotkeys),
        maybe("translate_endpoint", &F::translate_endpoint), maybe("translate_model", &F::translate_model),
        maybe("translate_api_key_encrypted", &F::translate_api_key_encrypted),
        maybe("service_profiles", &F::service_profiles), kept("translate_profile", &F::translate_profile),
        kept("formula_profile", &F::formula_profile), kept("translate_target", &F::translate_target),
        kept("image_translate_engine", &F::image_translate_engine), kept("baidu_app_id", &F::baidu_app_id),
        kept("baidu_api_key", &F::baidu_api_key));
}

// The quick-save folder of new settings: ~/Pictures/Lumetra under the environment's HOME
// ("Pictures/Lumetra", relative, when HOME is unset or empty).
std::filesystem::path default_quick_directory(const core::Environment& environment);

// The record default of the settings reader: the stored form of the default settings without
// service profiles, with `quick_directory` as the default quick-save folder.
SettingsFile settings_file_record_default(const std::filesystem::path& quick_directory);
core::json::ReadResult<SettingsFile>
read_settings_file(const Json& value, const std::filesystem::path& quick_directory);

// quick_actions.json: the entries stay raw and are read one by one as `ActionEntry`.
struct ActionsFile {
    std::vector<Json> actions;
    friend bool operator==(const ActionsFile&, const ActionsFile&) = default;
};
constexpr auto describe(core::json::Type<ActionsFile>) {
    return core::json::record("ActionsFile", UnknownKeys::skip,
                              records::kept<core::json::ListOf<core::json::TreeValue>>("actions", &ActionsFile::actions));
}

struct ActionEntry {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> recipe;
    std::optional<std::string> hotkey;
    std::optional<bool> tray;
    std::optional<bool> enabled;
    friend bool operator==(const ActionEntry&, const ActionEntry&) = default;
};
constexpr auto describe(core::json::Type<ActionEntry>) {
    using E = ActionEntry;
    using records::maybe;
    return core::json::record("ActionEntry", UnknownKeys::skip, records::kept("id", &E::id), maybe("name", &E::name),
                              maybe("recipe", &E::recipe), maybe("hotkey", &E::hotkey), maybe("tray", &E::tray),
                              maybe("enabled", &E::enabled));
}

// toolbar.json.
struct ToolbarFile {
    std::vector<std::string> tools{"rectangle", "arrow", "pen", "text", "ellipse", "mosaic", "pixelEraser"};
    bool grouped = true;
    friend bool operator==(const ToolbarFile&, const ToolbarFile&) = default;
};
constexpr auto describe(core::json::Type<ToolbarFile>) {
    using records::kept;
    return core::json::record("ToolbarFile", UnknownKeys::skip, kept("tools", &ToolbarFile::tools),
                              kept("grouped", &ToolbarFile::grouped));
}

// selection-style.json: `current` and the looks stay raw and are read as `StyleFields` later.
struct SelectionFile {
    std::string preset;
    Json current = Json::object();
    std::optional<Json> looks;
    friend bool operator==(const SelectionFile&, const SelectionFile&) = default;
};
constexpr auto describe(core::json::Type<SelectionFile>) {
    using F = SelectionFile;
    using core::json::TreeObject;
    return core::json::record("SelectionFile", UnknownKeys::skip, records::kept("preset", &F::preset),
                              records::kept<TreeObject>("current", &F::current),
                              records::maybe<core::json::OptionalOf<TreeObject>>("looks", &F::looks));
}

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
    friend bool operator==(const StyleFields&, const StyleFields&) = default;
};
constexpr auto describe(core::json::Type<StyleFields>) {
    using S = StyleFields;
    using records::kept;
    return core::json::record(
        "StyleFields", UnknownKeys::skip, kept("corner_enabled", &S::corner_enabled),
        kept("corner_radius", &S::corner_radius), kept("shadow_enabled", &S::shadow_enabled),
        kept("shadow_color", &S::shadow_color), kept("shadow_blur", &S::shadow_blur),
        kept("shadow_opacity", &S::shadow_opacity), kept("border_enabled", &S::border_enabled),
        kept("border_color", &S::border_color), kept("border_thickness", &S::border_thickness),
        kept("border_inside", &S::border_inside), kept("remember_enabled", &S::remember_enabled));
}

// tool-presets.json: one raw entry per tool; the entry is the style's record
// (annotation/style_presets).
struct PresetsFile {
    Json tools = Json::object();
    friend bool operator==(const PresetsFile&, const PresetsFile&) = default;
};
constexpr auto describe(core::json::Type<PresetsFile>) {
    return core::json::record("PresetsFile", UnknownKeys::skip,
                              records::kept<core::json::TreeObject>("tools", &PresetsFile::tools));
}

// The save rules inside save.json.
struct SaveRules {
    std::filesystem::path directory;
    std::string format = "png";
    std::uint8_t jpeg_quality = 90;
    std::string png_compression = "fast";
    std::string filename_template;
    std::string date_format = "yyyyMMdd";
    friend bool operator==(const SaveRules&, const SaveRules&) = default;
};
constexpr auto describe(core::json::Type<SaveRules>) {
    using R = SaveRules;
    using records::kept;
    return core::json::record("SaveRules", UnknownKeys::skip, kept("directory", &R::directory),
                              kept("format", &R::format), kept("jpeg_quality", &R::jpeg_quality),
                              kept("png_compression", &R::png_compression),
                              kept("filename_template", &R::filename_template), kept("date_format", &R::date_format));
}

// The record default of the save rules depends on the settings (the quick-save folder) and the
// interface language. The caller loads the settings before it takes save.json's lock and passes
// the folder in, so the two store locks are never held together.
SaveRules default_save_rules(const std::filesystem::path& quick_directory);
// The file-name template of new save rules, in the interface language.
std::string default_file_name_template();

struct SaveFile {
    SaveRules save;
    std::vector<std::filesystem::path> recent_directories;
    friend bool operator==(const SaveFile&, const SaveFile&) = default;
};
constexpr auto describe(core::json::Type<SaveFile>) {
    using records::kept;
    // The stored rules are read over the default rules the whole file is read over.
    return core::json::record("SaveFile", UnknownKeys::skip,
                              kept<core::json::OverCurrent<core::json::Codec<SaveRules>>>("save", &SaveFile::save),
                              kept("recent_directories", &SaveFile::recent_directories));
}
core::json::ReadResult<SaveFile> read_save_file(const Json& value, const SaveRules& default_rules);

// The initial audio mix of a recording.
struct MixLevels {
    std::uint32_t system = 100;
    std::uint32_t microphone = 200;
    friend bool operator==(const MixLevels&, const MixLevels&) = default;
};
constexpr auto describe(core::json::Type<MixLevels>) {
    using records::kept;
    return core::json::record("MixLevels", UnknownKeys::skip, kept("system", &MixLevels::system),
                              kept("microphone", &MixLevels::microphone));
}

// Which audio endpoint a recording uses: the default one, or a fixed one by id.
struct DefaultEndpoint {
    friend bool operator==(const DefaultEndpoint&, const DefaultEndpoint&) = default;
};
constexpr auto describe(core::json::Type<DefaultEndpoint>) {
    return core::json::record("EndpointSelection::Default", UnknownKeys::skip);
}
struct FixedEndpoint {
    std::string id;
    friend bool operator==(const FixedEndpoint&, const FixedEndpoint&) = default;
};
constexpr auto describe(core::json::Type<FixedEndpoint>) {
    return core::json::record("EndpointSelection::Fixed", UnknownKeys::skip, core::json::field("id", &FixedEndpoint::id));
}
using EndpointSelection = std::variant<DefaultEndpoint, FixedEndpoint>;

// The stored form of an endpoint selection: tagged by `mode`, in an object beside its fields or
// as the first element of an array followed by them.
struct EndpointSelectionRecord {
    EndpointSelection selection;
};
inline constexpr std::string_view kEndpointModes[] = {"default", "fixed"};
constexpr auto describe(core::json::Type<EndpointSelectionRecord>) {
    return core::json::tagged("EndpointSelection", "mode", &EndpointSelectionRecord::selection, kEndpointModes);
}
core::json::ReadResult<EndpointSelection> read_endpoint_selection(const Json& value);

}  // namespace brivanta::settings
