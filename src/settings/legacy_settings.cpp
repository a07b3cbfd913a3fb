/*
 * Turns the text of an old settings.ini into the record that the JSON store keeps, and afterwards
 * blanks the Baidu key in the backup of that text. The import collects values line by line over
 * the defaults, then settles what depends on several lines or on shared rules: enumeration names,
 * hotkeys, the translation service and binding conflicts. The key is encrypted last, just before
 * the record is built. `blank_imported_secrets` acts only if the imported record holds an
 * encrypted key, so it has to follow the import.
 */
#include "settings/legacy_settings.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "core/file_io/bounded_read.hpp"
#include "core/store/json_file_store.hpp"
#include "settings/api_key.hpp"
#include "settings/command_binding.hpp"
#include "settings/preferences.hpp"
#include "settings/service_profiles.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::settings {
namespace {

constexpr std::string_view kBaiduKey = "baiduApiKey";

// Modifiers and key stand on separate lines in any order, so the halves are gathered here and
// judged together once all lines are read.
struct HotkeyParts {
    std::optional<std::uint32_t> modifiers;
    std::optional<std::uint32_t> key;

    std::optional<settings::Hotkey> valid() const {
        if (!modifiers || !key) return std::nullopt;
        const settings::Hotkey hotkey{*modifiers, *key};
        if (settings::validate_hotkey(hotkey)) return std::nullopt;
        return hotkey;
    }
};

std::string trimmed(std::string_view text) { return std::string(settings::trim_unicode(text)); }

const LegacyToggleName* find_legacy_toggle(std::string_view ini_name) {
    for (const auto& toggle : kLegacyToggleNames) {
        if (toggle.ini_name == ini_name) return &toggle;
    }
    return nullptr;
}

}  // namespace

settings::SettingsFile import_legacy_settings_ini(std::string_view text,
                                                  const SettingsPlaces& places) {
    Settings settings = settings::default_settings(places);
    std::optional<std::string> endpoint;
    std::optional<std::string> model;
    HotkeyParts capture;
    HotkeyParts pin;
    bool pin_line_seen = false;
    // The values of the settings keys follow the JSON file's own read rules.
    settings::SettingsFile rules = settings::default_settings_file(places);

    settings::for_each_ini_line(text, [&](std::string_view line) {
        // Only the first '=' splits, so a value may contain more of them: "translateModel=a=b"
        // gives the model "a=b".
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) return;
        const auto key = line.substr(0, equals);
        const auto value = line.substr(equals + 1);
        const auto decimal = [&] { return settings::parse_u32_decimal(value); };
        if (key == "theme") rules.theme = std::string(value);
        else if (key == "language") settings.language = settings::parse_language_name(value);
        else if (key == "ocrProfile") rules.ocr_profile = std::string(value);
        else if (key == "ocrWarmup") rules.ocr_warmup = std::string(value);
        else if (key == "pinZoomAnchor") rules.pin_zoom_anchor = std::string(value);
        else if (const auto* toggle = find_legacy_toggle(key)) {
            bool& held = settings.*toggle->member;
            // Only the exact opposite word changes a switch; other text leaves it as it is. A
            // switch that is on stays on for "0" and goes off for "false".
            held = held ? value != "false" : value == "true";
        } else if (key == "quickDirectory") {
            const std::filesystem::path path{std::string(value)};
            if (path.is_absolute()) settings.quick_directory = path;
        } else if (key == "hotkey") {
            const auto mode = decimal();
            // An unreadable mode or one above 5 becomes 5, so "7" is read as 5; the range check
            // also keeps the narrowing to 8 bits lossless.
            settings.capture_mode = mode && *mode <= 5 ? static_cast<std::uint8_t>(*mode) : 5;
        } else if (key == "hotkeyModifiers") capture.modifiers = decimal();
        else if (key == "hotkeyKey") capture.key = decimal();
        else if (key == "pinHotkey") {
            const auto mode = decimal();
            settings.pin_mode = mode && (*mode == 3 || *mode == 4) ? static_cast<std::uint8_t>(*mode) : 0;
            pin_line_seen = true;
        } else if (key == "pinHotkeyModifiers") pin.modifiers = decimal();
        else if (key == "pinHotkeyKey") pin.key = decimal();
        else if (key == "translateEndpoint") endpoint = trimmed(value);
        else if (key == "translateModel") model = trimmed(value);
        else if (key == "translateTarget") settings.translate_target = trimmed(value);
        else if (key == "imageTranslateEngine") settings.image_translate_engine = trimmed(value);
        else if (key == "baiduAppId") settings.baidu_app_id = trimmed(value);
        else if (key == kBaiduKey) settings.baidu_api_key = trimmed(value);
    });

    // The enumerations read exactly as the JSON keys do.
    const Settings parsed = settings::parse_settings_file(rules, places);
    // Only these four are copied: the rest of `parsed` comes from the default record and would
    // overwrite what the lines supplied.
    settings.theme = parsed.theme;
    settings.ocr_profile = parsed.ocr_profile;
    settings.ocr_warmup = parsed.ocr_warmup;
    settings.pin_zoom_anchor = parsed.pin_zoom_anchor;

    // Mode 3 needs a valid custom hotkey. With hotkeyModifiers present but hotkeyKey missing,
    // capture falls back from 3 to 5, and pin likewise from 3 to 0.
    if (auto hotkey = capture.valid()) settings.capture_custom_hotkey = *hotkey;
    else if (settings.capture_mode == 3) settings.capture_mode = 5;
    if (auto hotkey = pin.valid()) settings.pin_custom_hotkey = *hotkey;
    else if (settings.pin_mode == 3) settings.pin_mode = 0;
    settings::migrate_legacy_translation(settings, endpoint, model.value_or(""), {}, {});
    // Without a pinHotkey line the pin mode is still the default, which may collide with an
    // imported shortcut; it then becomes 4. A pin mode given in the text is not changed here. This
    // runs after the fallbacks above so that the final modes are compared.
    if (!pin_line_seen && settings::find_binding_conflict(settings)) settings.pin_mode = 4;

    // Never write the key in the clear: encrypted, or left out when encryption is unavailable (the
    // legacy backup then keeps it, see `blank_imported_secrets`).
    auto encrypted = settings::encrypt_api_key(settings.baidu_api_key, places.data_dir);
    settings.baidu_api_key_encrypted = encrypted ? *encrypted : std::string();
    // Needed because `settings_to_file` writes the plain key when the encrypted one is empty.
    settings.baidu_api_key.clear();
    return settings::settings_to_file(settings);
}

void blank_imported_secrets(const std::filesystem::path& backup, const settings::Json& imported) {
    const auto stored = imported.find("baidu_api_key");
    if (stored == imported.end() || !stored->is_string() || !settings::is_encrypted_api_key(stored->get<std::string>()))
        return;
    // The backup is the settings.ini the import just read under the settings store's cap, so that
    // cap is its budget too; a backup that cannot be read keeps its bytes, as the import leaves it.
    const auto bytes = core::read_file_bounded(
        backup, {.budget_bytes = kSettingsMaxBytes,
                 .what = {"读取旧配置备份", "reading the legacy settings backup"}});
    if (!bytes) return;
    const std::string text(bytes->begin(), bytes->end());
    std::string out;
    bool changed = false;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        // Each line keeps its '\n', so appending unchanged lines rebuilds the text byte for byte,
        // with or without a final line break.
        const auto line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
        rest.remove_prefix(line.size());
        // The cut is capped at the line's length, since `substr` throws past the end:
        // "theme=dark\n" has 11 characters, while the key and its '=' take 12.
        const auto value = line.substr(std::min(line.size(), kBaiduKey.size() + 1));
        if (line.starts_with(kBaiduKey) && line.substr(kBaiduKey.size()).starts_with('=') &&
            value.find_first_not_of("\r\n") != std::string_view::npos) {
            // Keep the line and its line end; drop only the value.
            out.append(kBaiduKey).append("=").append(value.ends_with("\r\n") ? "\r\n" : value.ends_with('\n') ? "\n" : "");
            changed = true;
        } else {
            out.append(line);
        }
    }
    if (changed) (void)core::write_store_text(backup, out);
}

}  // namespace brivanta::settings
