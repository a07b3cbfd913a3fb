#include "settings/stored_records.hpp"

#include <cstdlib>

#include <fmt/format.h>

#include "settings/ui_language.hpp"

namespace brivanta::settings {
namespace {

constexpr auto read_u8 = read_integer<std::uint8_t>;
constexpr auto read_u32 = read_integer<std::uint32_t>;

// Reads `value` with the fields `describe` declares over `record`, answering the record only
// when the whole read succeeds.
template <class Record, class Describe>
ReadResult<Record> read_record(const Json& value, Record record, std::string_view type_name,
                               Describe describe) {
    RecordFields fields(type_name, Strictness::open);
    describe(fields, record);
    auto read = fields.read(value);
    if (!read) return std::unexpected(std::move(read).error());
    return record;
}

void describe_command_hotkey(RecordFields& fields, CommandHotkeyFile& file) {
    fields.defaulted("mode", file.mode, read_u8)
        .defaulted("modifiers", file.modifiers, read_u32)
        .defaulted("key", file.key, read_u32)
        .defaulted("trigger", file.trigger, read_string);
}

}  // namespace

ReadResult<CommandHotkeyFile> read_command_hotkey_file(const Json& value) {
    if (!value.is_array()) return read_record(value, CommandHotkeyFile{}, "CommandHotkeyFile", describe_command_hotkey);
    // The positional form: element i fills the i-th field; missing trailing values take defaults.
    constexpr std::size_t kFields = 4;
    if (value.size() > kFields) {
        return std::unexpected(ReadError{ReadErrorKind::invalid_length,
                                         fmt::format("invalid length {}, expected struct CommandHotkeyFile "
                                                     "with 4 elements", value.size())});
    }
    CommandHotkeyFile file;
    Json object = Json::object();
    constexpr const char* kKeys[kFields] = {"mode", "modifiers", "key", "trigger"};
    for (std::size_t i = 0; i < value.size(); ++i) object[kKeys[i]] = value[i];
    return read_record(object, file, "CommandHotkeyFile", describe_command_hotkey);
}

Json command_hotkey_file_to_json(const CommandHotkeyFile& file) {
    Json out = Json::object();
    out["mode"] = file.mode;
    out["modifiers"] = file.modifiers;
    out["key"] = file.key;
    out["trigger"] = file.trigger;
    return out;
}

ReadResult<ServiceProfileFile> read_service_profile_file(const Json& value) {
    return read_record(value, ServiceProfileFile{}, "ServiceProfileFile", [](RecordFields& fields, ServiceProfileFile& file) {
        fields.defaulted("id", file.id, read_string)
            .defaulted("name", file.name, read_string)
            .defaulted("endpoint", file.endpoint, read_string)
            .defaulted("model", file.model, read_string)
            .defaulted("api_key_encrypted", file.api_key_encrypted, read_string)
            .defaulted("vision", file.vision, read_bool);
    });
}

Json service_profile_file_to_json(const ServiceProfileFile& file) {
    Json out = Json::object();
    out["id"] = file.id;
    out["name"] = file.name;
    out["endpoint"] = file.endpoint;
    out["model"] = file.model;
    out["api_key_encrypted"] = file.api_key_encrypted;
    out["vision"] = file.vision;
    return out;
}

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

ReadResult<SettingsFile> read_settings_file(const Json& value) {
    return read_record(value, settings_file_record_default(), "SettingsFile", [](RecordFields& fields, SettingsFile& file) {
        const auto read_profiles = [](const Json& list) { return settings::read_list(list, read_service_profile_file); };
        fields.defaulted("theme", file.theme, read_string)
            .defaulted("language", file.language, read_string)
            .defaulted("ocr_profile", file.ocr_profile, read_string)
            .defaulted("ocr_warmup", file.ocr_warmup, read_string)
            .defaulted("history", file.history, read_bool)
            .defaulted("restore_closed_pins", file.restore_closed_pins, read_bool)
            .defaulted("pin_zoom_anchor", file.pin_zoom_anchor, read_string)
            .defaulted("pin_title_position", file.pin_title_position, read_string)
            .defaulted("remote_display", file.remote_display, read_string)
            .defaulted("magnifier", file.magnifier, read_bool)
            .defaulted("guides", file.guides, read_bool)
            .defaulted("auto_adsorb", file.auto_adsorb, read_bool)
            .defaulted("text_capture_copy_only", file.text_capture_copy_only, read_bool)
            .defaulted("translation_show_source", file.translation_show_source, read_bool)
            .defaulted("translation_notice_shown", file.translation_notice_shown, read_bool)
            .defaulted("capture_key_hints", file.capture_key_hints, read_bool)
            .defaulted("include_cursor", file.include_cursor, read_bool)
            .defaulted("quick_directory", file.quick_directory, read_path)
            .defaulted("hotkey", file.hotkey, read_u8)
            .defaulted("hotkey_modifiers", file.hotkey_modifiers, read_u32)
            .defaulted("hotkey_key", file.hotkey_key, read_u32)
            .defaulted("capture_trigger", file.capture_trigger, read_string)
            .defaulted("pin_hotkey", file.pin_hotkey, read_u8)
            .defaulted("pin_hotkey_modifiers", file.pin_hotkey_modifiers, read_u32)
            .defaulted("pin_hotkey_key", file.pin_hotkey_key, read_u32)
            .defaulted("pin_trigger", file.pin_trigger, read_string)
            .defaulted("command_hotkeys", file.command_hotkeys, read_raw_map)
            .optional("translate_endpoint", file.translate_endpoint, read_string)
            .optional("translate_model", file.translate_model, read_string)
            .optional("translate_api_key_encrypted", file.translate_api_key_encrypted, read_string)
            .optional("service_profiles", file.service_profiles, read_profiles)
            .defaulted("translate_profile", file.translate_profile, read_string)
            .defaulted("formula_profile", file.formula_profile, read_string)
            .defaulted("translate_target", file.translate_target, read_string)
            .defaulted("image_translate_engine", file.image_translate_engine, read_string)
            .defaulted("baidu_app_id", file.baidu_app_id, read_string)
            .defaulted("baidu_api_key", file.baidu_api_key, read_string);
    });
}

Json settings_file_to_json(const SettingsFile& file) {
    Json out = Json::object();
    out["theme"] = file.theme;
    out["language"] = file.language;
    out["ocr_profile"] = file.ocr_profile;
    out["ocr_warmup"] = file.ocr_warmup;
    out["history"] = file.history;
    out["restore_closed_pins"] = file.restore_closed_pins;
    out["pin_zoom_anchor"] = file.pin_zoom_anchor;
    out["pin_title_position"] = file.pin_title_position;
    out["remote_display"] = file.remote_display;
    out["magnifier"] = file.magnifier;
    out["guides"] = file.guides;
    out["auto_adsorb"] = file.auto_adsorb;
    out["text_capture_copy_only"] = file.text_capture_copy_only;
    out["translation_show_source"] = file.translation_show_source;
    out["translation_notice_shown"] = file.translation_notice_shown;
    out["capture_key_hints"] = file.capture_key_hints;
    out["include_cursor"] = file.include_cursor;
    out["quick_directory"] = file.quick_directory.string();
    out["hotkey"] = file.hotkey;
    out["hotkey_modifiers"] = file.hotkey_modifiers;
    out["hotkey_key"] = file.hotkey_key;
    out["capture_trigger"] = file.capture_trigger;
    out["pin_hotkey"] = file.pin_hotkey;
    out["pin_hotkey_modifiers"] = file.pin_hotkey_modifiers;
    out["pin_hotkey_key"] = file.pin_hotkey_key;
    out["pin_trigger"] = file.pin_trigger;
    out["command_hotkeys"] = file.command_hotkeys;
    if (file.translate_endpoint) out["translate_endpoint"] = *file.translate_endpoint;
    if (file.translate_model) out["translate_model"] = *file.translate_model;
    if (file.translate_api_key_encrypted) out["translate_api_key_encrypted"] = *file.translate_api_key_encrypted;
    if (file.service_profiles) {
        Json profiles = Json::array();
        for (const auto& profile : *file.service_profiles) profiles.push_back(service_profile_file_to_json(profile));
        out["service_profiles"] = std::move(profiles);
    }
    out["translate_profile"] = file.translate_profile;
    out["formula_profile"] = file.formula_profile;
    out["translate_target"] = file.translate_target;
    out["image_translate_engine"] = file.image_translate_engine;
    out["baidu_app_id"] = file.baidu_app_id;
    out["baidu_api_key"] = file.baidu_api_key;
    return out;
}

ReadResult<ActionsFile> read_actions_file(const Json& value) {
    return read_record(value, ActionsFile{}, "ActionsFile", [](RecordFields& fields, ActionsFile& file) {
        fields.defaulted("actions", file.actions, [](const Json& list) { return settings::read_list(list, read_raw); });
    });
}

ReadResult<ActionEntry> read_action_entry(const Json& value) {
    return read_record(value, ActionEntry{}, "ActionEntry", [](RecordFields& fields, ActionEntry& entry) {
        fields.defaulted("id", entry.id, read_string)
            .optional("name", entry.name, read_string)
            .optional("recipe", entry.recipe, read_string)
            .optional("hotkey", entry.hotkey, read_string)
            .optional("tray", entry.tray, read_bool)
            .optional("enabled", entry.enabled, read_bool);
    });
}

Json action_entry_to_json(const ActionEntry& entry) {
    Json out = Json::object();
    out["id"] = entry.id;
    if (entry.name) out["name"] = *entry.name;
    if (entry.recipe) out["recipe"] = *entry.recipe;
    if (entry.hotkey) out["hotkey"] = *entry.hotkey;
    if (entry.tray) out["tray"] = *entry.tray;
    if (entry.enabled) out["enabled"] = *entry.enabled;
    return out;
}

ReadResult<ToolbarFile> read_toolbar_file(const Json& value) {
    return read_record(value, ToolbarFile{}, "ToolbarFile", [](RecordFields& fields, ToolbarFile& file) {
        fields.defaulted("tools", file.tools, [](const Json& list) { return settings::read_list(list, read_string); })
            .defaulted("grouped", file.grouped, read_bool);
    });
}

Json toolbar_file_to_json(const ToolbarFile& file) {
    Json out = Json::object();
    out["tools"] = file.tools;
    out["grouped"] = file.grouped;
    return out;
}

ReadResult<SelectionFile> read_selection_file(const Json& value) {
    return read_record(value, SelectionFile{}, "SelectionFile", [](RecordFields& fields, SelectionFile& file) {
        fields.defaulted("preset", file.preset, read_string)
            .defaulted("current", file.current, read_raw_map)
            .optional("looks", file.looks, read_raw_map);
    });
}

Json selection_file_to_json(const SelectionFile& file) {
    Json out = Json::object();
    out["preset"] = file.preset;
    out["current"] = file.current;
    if (file.looks) out["looks"] = *file.looks;
    return out;
}

ReadResult<StyleFields> read_style_fields(const Json& value, const StyleFields& record_default) {
    return read_record(value, record_default, "StyleFields", [](RecordFields& fields, StyleFields& style) {
        fields.defaulted("corner_enabled", style.corner_enabled, read_bool)
            .defaulted("corner_radius", style.corner_radius, read_f32)
            .defaulted("shadow_enabled", style.shadow_enabled, read_bool)
            .defaulted("shadow_color", style.shadow_color, read_string)
            .defaulted("shadow_blur", style.shadow_blur, read_f32)
            .defaulted("shadow_opacity", style.shadow_opacity, read_f32)
            .defaulted("border_enabled", style.border_enabled, read_bool)
            .defaulted("border_color", style.border_color, read_string)
            .defaulted("border_thickness", style.border_thickness, read_f32)
            .defaulted("border_inside", style.border_inside, read_bool)
            .defaulted("remember_enabled", style.remember_enabled, read_bool);
    });
}

Json style_fields_to_json(const StyleFields& fields) {
    Json out = Json::object();
    out["corner_enabled"] = fields.corner_enabled;
    out["corner_radius"] = fields.corner_radius;
    out["shadow_enabled"] = fields.shadow_enabled;
    out["shadow_color"] = fields.shadow_color;
    out["shadow_blur"] = fields.shadow_blur;
    out["shadow_opacity"] = fields.shadow_opacity;
    out["border_enabled"] = fields.border_enabled;
    out["border_color"] = fields.border_color;
    out["border_thickness"] = fields.border_thickness;
    out["border_inside"] = fields.border_inside;
    out["remember_enabled"] = fields.remember_enabled;
    return out;
}

ReadResult<PresetsFile> read_presets_file(const Json& value) {
    return read_record(value, PresetsFile{}, "PresetsFile", [](RecordFields& fields, PresetsFile& file) {
        fields.defaulted("tools", file.tools, read_raw_map);
    });
}

ReadResult<PresetFields> read_preset_fields(const Json& value) {
    return read_record(value, PresetFields{}, "PresetFields", [](RecordFields& fields, PresetFields& preset) {
        const auto read_radii = [](const Json& list) { return settings::read_fixed_list(list, 4, read_f32); };
        fields.defaulted("color", preset.color, read_string)
            .defaulted("width", preset.width, read_f32)
            .defaulted("block_size", preset.block_size, read_u32)
            .defaulted("opacity", preset.opacity, read_f32)
            .optional("highlighter_blend", preset.highlighter_blend, read_string)
            .optional("highlighter_shape", preset.highlighter_shape, read_string)
            .defaulted("filled", preset.filled, read_bool)
            .defaulted("radius", preset.radius, read_f32)
            .optional("rectangle_radii", preset.rectangle_radii, read_radii)
            .optional("effect_radius", preset.effect_radius, read_f32)
            .defaulted("font_size", preset.font_size, read_f32)
            .defaulted("bold", preset.bold, read_bool)
            .defaulted("font_family", preset.font_family, read_string)
            .defaulted("italic", preset.italic, read_bool)
            .defaulted("underline", preset.underline, read_bool)
            .defaulted("strike", preset.strike, read_bool)
            .defaulted("text_alignment", preset.text_alignment, read_string)
            .defaulted("text_outline", preset.text_outline, read_bool)
            .defaulted("text_outline_color", preset.text_outline_color, read_string)
            .defaulted("text_outline_width", preset.text_outline_width, read_f32)
            .defaulted("text_background", preset.text_background, read_bool)
            .defaulted("text_background_color", preset.text_background_color, read_string)
            .defaulted("text_background_opacity", preset.text_background_opacity, read_f32)
            .defaulted("text_background_radius", preset.text_background_radius, read_f32)
            .defaulted("arrow_head", preset.arrow_head, read_string)
            .defaulted("arrow_start", preset.arrow_start, read_bool)
            .defaulted("arrow_end", preset.arrow_end, read_bool)
            .defaulted("dashed", preset.dashed, read_bool)
            .defaulted("pencil_smooth", preset.pencil_smooth, read_bool)
            .defaulted("polyline_smooth", preset.polyline_smooth, read_bool);
    });
}

Json preset_fields_to_json(const PresetFields& fields) {
    Json out = Json::object();
    out["color"] = fields.color;
    out["width"] = fields.width;
    out["block_size"] = fields.block_size;
    out["opacity"] = fields.opacity;
    if (fields.highlighter_blend) out["highlighter_blend"] = *fields.highlighter_blend;
    if (fields.highlighter_shape) out["highlighter_shape"] = *fields.highlighter_shape;
    out["filled"] = fields.filled;
    out["radius"] = fields.radius;
    if (fields.rectangle_radii) out["rectangle_radii"] = *fields.rectangle_radii;
    if (fields.effect_radius) out["effect_radius"] = *fields.effect_radius;
    out["font_size"] = fields.font_size;
    out["bold"] = fields.bold;
    out["font_family"] = fields.font_family;
    out["italic"] = fields.italic;
    out["underline"] = fields.underline;
    out["strike"] = fields.strike;
    out["text_alignment"] = fields.text_alignment;
    out["text_outline"] = fields.text_outline;
    out["text_outline_color"] = fields.text_outline_color;
    out["text_outline_width"] = fields.text_outline_width;
    out["text_background"] = fields.text_background;
    out["text_background_color"] = fields.text_background_color;
    out["text_background_opacity"] = fields.text_background_opacity;
    out["text_background_radius"] = fields.text_background_radius;
    out["arrow_head"] = fields.arrow_head;
    out["arrow_start"] = fields.arrow_start;
    out["arrow_end"] = fields.arrow_end;
    out["dashed"] = fields.dashed;
    out["pencil_smooth"] = fields.pencil_smooth;
    out["polyline_smooth"] = fields.polyline_smooth;
    return out;
}

SaveRules default_save_rules(const std::filesystem::path& quick_directory) {
    SaveRules rules;
    rules.directory = quick_directory;
    rules.filename_template = std::string(
        settings::pick_ui_text("截图_{date}_{time}_{width}x{height}", "Screenshot_{date}_{time}_{width}x{height}"));
    return rules;
}

ReadResult<SaveRules> read_save_rules(const Json& value, const SaveRules& record_default) {
    return read_record(value, record_default, "SaveRules", [](RecordFields& fields, SaveRules& rules) {
        fields.defaulted("directory", rules.directory, read_path)
            .defaulted("format", rules.format, read_string)
            .defaulted("jpeg_quality", rules.jpeg_quality, read_u8)
            .defaulted("png_compression", rules.png_compression, read_string)
            .defaulted("filename_template", rules.filename_template, read_string)
            .defaulted("date_format", rules.date_format, read_string);
    });
}

ReadResult<SaveFile> read_save_file(const Json& value, const SaveRules& default_rules) {
    SaveFile record_default{default_rules, {}};
    return read_record(value, std::move(record_default), "SaveFile", [&default_rules](RecordFields& fields, SaveFile& file) {
        fields.defaulted("save", file.save, [&default_rules](const Json& rules) { return read_save_rules(rules, default_rules); })
            .defaulted("recent_directories", file.recent_directories,
                       [](const Json& list) { return settings::read_list(list, read_path); });
    });
}

ReadResult<MixLevels> read_mix_levels(const Json& value) {
    return read_record(value, MixLevels{}, "MixLevels", [](RecordFields& fields, MixLevels& levels) {
        fields.defaulted("system", levels.system, read_u32).defaulted("microphone", levels.microphone, read_u32);
    });
}

// A tagged variant: the tag `mode` names it, in an object beside its fields or as the first
// element of an array followed by them.
ReadResult<EndpointSelection> read_endpoint_selection(const Json& value) {
    if (!value.is_object() && !value.is_array()) {
        return std::unexpected(settings::invalid_type(value, "internally tagged enum EndpointSelection"));
    }
    const bool positional = value.is_array();
    const auto tag = positional ? (value.empty() ? value.end() : value.begin()) : value.find("mode");
    if (tag == value.end()) return std::unexpected(ReadError{ReadErrorKind::missing_field, "missing field `mode`"});
    const auto variant = settings::read_enumeration(*tag, {"default", "fixed"});
    if (!variant) return std::unexpected(variant.error());
    const std::size_t fields = *variant;  // "fixed" has its `id`
    if (!positional) {
        if (fields == 0) return EndpointSelection{DefaultEndpoint{}};  // other keys are skipped
        const auto id = value.find("id");
        if (id == value.end()) return std::unexpected(ReadError{ReadErrorKind::missing_field, "missing field `id`"});
        auto id_value = read_string(*id);
        if (!id_value) return std::unexpected(std::move(id_value).error());
        return EndpointSelection{FixedEndpoint{std::move(*id_value)}};
    }
    // The elements after the tag are the fields: read first, then their count is checked.
    const std::size_t present = value.size() - 1;
    ReadResult<std::string> id_value;
    if (fields == 1 && present >= 1) {
        id_value = read_string(value[1]);
        if (!id_value) return std::unexpected(std::move(id_value).error());
    }
    if (present < fields) {
        return std::unexpected(ReadError{ReadErrorKind::invalid_length,
                                         "invalid length 0, expected struct variant EndpointSelection::Fixed with 1 element"});
    }
    if (present > fields) {
        return std::unexpected(ReadError{ReadErrorKind::invalid_length,
                                         fmt::format("invalid length {}, expected {} element{} in sequence", present,
                                                     fields, fields == 1 ? "" : "s")});
    }
    if (fields == 0) return EndpointSelection{DefaultEndpoint{}};
    return EndpointSelection{FixedEndpoint{std::move(*id_value)}};
}

}  // namespace brivanta::settings
