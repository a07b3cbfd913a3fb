/*
 * Converts settings between the typed `Settings` and the text-based `SettingsFile` that the JSON
 * store keeps, and loads, checks and saves them. Loading passes the stored record through
 * `parse_settings_file`; a failed read yields defaults marked `read_failed`, which `save_settings`
 * and `save_hotkey_settings` refuse to write. `save_settings` writes a whole record, while
 * `update_stored_settings` rereads the file and lets its caller alter chosen fields. Both validate
 * before writing and hold the store lock from before their read until after the write.
 */
#include "settings/preferences.hpp"

#include <array>

#include <fmt/format.h>

#include "settings/api_key.hpp"
#include "settings/command_binding.hpp"
#include "settings/config_recovery.hpp"
#include "settings/legacy_settings.hpp"
#include "settings/service_profiles.hpp"
#include "settings/text_rules.hpp"
#include "core/ascii.hpp"

namespace brivanta::settings {
namespace {

using core::Error;

std::string trimmed(std::string_view text) { return std::string(settings::trim_unicode(text)); }
std::string folded(std::string_view text) { return core::ascii_lower(settings::trim_unicode(text)); }

// The stored names of an enumeration whose values count up from 0, in value order.
template <class Enum, std::size_t N>
using NameTable = std::array<const char*, N>;

// The position in a table is the enumerator's value: a new enumerator needs its name at the
// matching index, since `name_of` does not check the range, and reordering a table would change
// what stored names mean.
constexpr NameTable<Theme, 3> kThemeNames{"light", "dark", "system"};
constexpr NameTable<OcrProfile, 2> kOcrProfileNames{"tiny", "small"};
constexpr NameTable<OcrWarmup, 3> kOcrWarmupNames{"off", "standby", "always"};
constexpr NameTable<PinZoomAnchor, 3> kAnchorNames{"top-left", "pointer", "center"};
constexpr NameTable<PinTitlePosition, 2> kTitleNames{"bottom", "top"};
constexpr NameTable<RemoteDisplayMode, 3> kRemoteDisplayNames{"auto", "on", "off"};
constexpr std::array<const char*, 3> kLanguageNames{"system", "zh-CN", "en"};

template <class Enum, std::size_t N>
const char* name_of(const NameTable<Enum, N>& names, Enum value) {
    return names[static_cast<std::size_t>(value)];
}

// The value whose name equals `text` (compared as given), else `fallback`.
template <class Enum, std::size_t N>
Enum value_of(const NameTable<Enum, N>& names, std::string_view text, Enum fallback) {
    // For example, "dark" matches index 1 of `kThemeNames` and gives the `Theme` of value 1; an
    // unknown or empty name gives `fallback`.
    for (std::size_t i = 0; i < N; ++i) {
        if (text == names[i]) return static_cast<Enum>(i);
    }
    return fallback;
}

Error read_failed_error() {
    return Error::bad_input({"上次读取设置失败，为保护原配置，请重新打开设置后再保存",
                             "Settings could not be read; reopen settings before saving to protect the original"});
}

// Replaces every written key by the encryption of its plain key, where the plain key is new.
core::Result<void> encrypt_keys(const Settings& settings, SettingsFile& file,
                                const std::filesystem::path& data_dir) {
    if (file.service_profiles) {
        auto& written = *file.service_profiles;
        // Written and working profiles are paired by index, so `profiles_to_file` has to keep the
        // order of `settings.service_profiles`; another order would put a key into the wrong
        // profile.
        for (std::size_t i = 0; i < written.size() && i < settings.service_profiles.size(); ++i) {
            const auto& profile = settings.service_profiles[i];
            // A profile with cipher text but no plain text stays as written, since encrypting the
            // empty plain key would lose the stored one.
            if (!profile.api_key_encrypted.empty() && profile.api_key.empty()) continue;
            BRIVANTA_TRY(written[i].api_key_encrypted,
                         settings::encrypt_api_key(profile.api_key, data_dir));
        }
    }
    // The same rule stated the other way round: encrypt when there is no cipher text yet or when a
    // plain key is at hand. A key that `parse_settings_file` could not decrypt is thus carried
    // through a save.
    if (settings.baidu_api_key_encrypted.empty() || !settings.baidu_api_key.empty()) {
        BRIVANTA_TRY(file.baidu_api_key,
                     settings::encrypt_api_key(settings.baidu_api_key, data_dir));
    }
    return core::ok();
}

}  // namespace

SettingsPlaces settings_places(const std::filesystem::path& data_dir,
                               const core::Environment& environment) {
    return {data_dir, settings::default_quick_directory(environment)};
}

Settings default_settings(const SettingsPlaces& places) {
    Settings settings;
    settings.quick_directory = places.default_quick_directory;
    settings.service_profiles = settings::default_service_profiles();
    return settings;
}

SettingsFile default_settings_file(const SettingsPlaces& places) {
    SettingsFile file = settings_to_file(default_settings(places));
    // A file without a list takes the built-in services, so the default record carries none;
    // `store_profile_choice` adds the list when a choice needs it.
    file.service_profiles.reset();
    return file;
}

core::StoreFileSpec<SettingsFile> settings_store_spec(const SettingsPlaces& places) {
    auto spec = core::described_store_spec<SettingsFile>(
        places.data_dir / "settings.json", kSettingsMaxBytes,
        settings::settings_file_record_default(places.default_quick_directory));
    // The callbacks hold their own copy of `places`, so the returned spec does not depend on the
    // argument's lifetime.
    spec.defaults = [places] { return default_settings_file(places); };
    spec.import_legacy = [places](std::string_view text) {
        return settings::import_legacy_settings_ini(text, places);
    };
    spec.after_legacy_import = settings::blank_imported_secrets;
    spec.report_set_aside = settings::note_store_set_aside;
    spec.report_repaired = settings::note_store_values_ignored;
    return spec;
}

Settings parse_settings_file(const SettingsFile& file, const SettingsPlaces& places) {
    Settings settings = default_settings(places);
    // Theme, zoom anchor, title position and remote display are trimmed and lower-cased before the
    // lookup, so " Dark " gives dark. The two recognition names are compared as stored: "Always"
    // matches nothing and gives standby.
    settings.theme = value_of(kThemeNames, folded(file.theme), Theme::system);
    settings.language = settings::parse_language_name(file.language);
    settings.ocr_profile = value_of(kOcrProfileNames, file.ocr_profile, OcrProfile::tiny);
    settings.ocr_warmup = value_of(kOcrWarmupNames, file.ocr_warmup, OcrWarmup::standby);
    // Copies the shared base in one assignment, so a switch added to `SettingsToggles` needs no
    // line here or in `settings_to_file`.
    static_cast<SettingsToggles&>(settings) = file;
    settings.pin_zoom_anchor = value_of(kAnchorNames, folded(file.pin_zoom_anchor), PinZoomAnchor::pointer);
    settings.pin_title_position = value_of(kTitleNames, folded(file.pin_title_position), PinTitlePosition::bottom);
    settings.remote_display = value_of(kRemoteDisplayNames, folded(file.remote_display), RemoteDisplayMode::automatic);
    if (file.quick_directory.is_absolute()) settings.quick_directory = file.quick_directory;
    settings.translate_target = trimmed(file.translate_target);
    settings.image_translate_engine = trimmed(file.image_translate_engine);
    settings.baidu_app_id = trimmed(file.baidu_app_id);
    const std::string baidu = trimmed(file.baidu_api_key);
    if (settings::is_encrypted_api_key(baidu)) {
        settings.baidu_api_key_encrypted = baidu;
        // If decryption fails, the plain key stays empty while the cipher text is kept, a state
        // that `encrypt_keys` passes through on save.
        if (auto plain = settings::decrypt_api_key(baidu, places.data_dir))
            settings.baidu_api_key = std::move(*plain);
    } else {
        // A key stored in the clear by an older version: taken as the plain key, and encrypted by
        // the next save.
        settings.baidu_api_key = baidu;
    }
    settings::read_command_bindings(file, settings);
    settings::read_service_profiles(file, settings, places.data_dir);
    settings.read_failed = false;
    return settings;
}

SettingsFile settings_to_file(const Settings& settings) {
    SettingsFile file;
    file.theme = name_of(kThemeNames, settings.theme);
    file.language = kLanguageNames[static_cast<std::size_t>(settings.language)];
    file.ocr_profile = name_of(kOcrProfileNames, settings.ocr_profile);
    file.ocr_warmup = name_of(kOcrWarmupNames, settings.ocr_warmup);
    static_cast<SettingsToggles&>(file) = settings;
    file.pin_zoom_anchor = name_of(kAnchorNames, settings.pin_zoom_anchor);
    file.pin_title_position = name_of(kTitleNames, settings.pin_title_position);
    file.remote_display = name_of(kRemoteDisplayNames, settings.remote_display);
    file.quick_directory = settings.quick_directory;
    settings::store_command_binding(file, settings::AppCommand::capture_region, settings);
    settings::store_command_binding(file, settings::AppCommand::pin_clipboard, settings);
    // Known commands and kept members together, in ascending byte order of id.
    std::map<std::string, Json> members;
    for (const auto& [id, value] : settings.kept_command_hotkeys.items()) members[id] = value;
    // Runs second, so a current binding replaces a kept member with the same id.
    for (const auto& [id, binding] : settings.command_bindings) members[id] = settings::command_entry_to_json(binding);
    file.command_hotkeys = Json::object();
    for (auto& [id, value] : members) file.command_hotkeys[id] = std::move(value);
    file.service_profiles = settings::profiles_to_file(settings.service_profiles);
    file.translate_profile = settings.translate_profile;
    file.formula_profile = settings.formula_profile;
    file.translate_target = settings.translate_target;
    file.image_translate_engine = settings.image_translate_engine;
    file.baidu_app_id = settings.baidu_app_id;
    // The cipher text wins when both are held. A key known only in plain form goes out plain, so a
    // whole record built here has to pass through `encrypt_keys` before it is written, as in
    // `save_settings`.
    file.baidu_api_key = settings.baidu_api_key_encrypted.empty() ? settings.baidu_api_key : settings.baidu_api_key_encrypted;
    return file;
}

Settings settings_with_ocr_profile(const Settings& settings, OcrProfile profile) {
    Settings out = settings;
    out.ocr_profile = profile;
    return out;
}

namespace {

// The `read_failed` mark keeps these defaults from overwriting a file that exists but could not be
// read.
Settings failed_read_settings(const SettingsPlaces& places, const std::filesystem::path& path,
                              const core::Error& error) {
    settings::note_store_recovery(path, error);
    Settings settings = default_settings(places);
    settings.read_failed = true;
    return settings;
}

}  // namespace

Settings load_settings(const SettingsPlaces& places) {
    const auto spec = settings_store_spec(places);
    auto loaded = core::load_store_file(spec);
    if (!loaded) return failed_read_settings(places, spec.path, loaded.error());
    // An absent record is not a failure: the defaults come back without the `read_failed` mark and
    // may be saved.
    return *loaded ? parse_settings_file(**loaded, places) : default_settings(places);
}

core::Result<void> validate_settings(const Settings& settings) {
    if (auto conflict = settings::find_binding_conflict(settings)) {
        const auto earlier = settings::command_info(conflict->first);
        const auto later = settings::command_info(conflict->second);
        return Error::bad_input({fmt::format("{} 与 {} 的全局快捷键冲突", earlier.name_zh, later.name_zh),
                                 fmt::format("The global shortcuts for {} and {} conflict", earlier.name_en, later.name_en)});
    }
    const std::string folder = settings.quick_directory.string();
    if (folder.find_first_of("\r\n") != std::string::npos)
        return Error::bad_input({"保存目录包含不支持的换行字符", "The save folder contains an unsupported line break"});
    return core::ok();
}

core::Result<void> save_settings(const SettingsPlaces& places, const Settings& settings) {
    if (settings.read_failed) return read_failed_error();
    BRIVANTA_TRY_VOID(validate_settings(settings));
    SettingsFile file = settings_to_file(settings);
    BRIVANTA_TRY_VOID(encrypt_keys(settings, file, places.data_dir));
    const auto spec = settings_store_spec(places);
    // `lock` has to live until the function returns: the stored value is read, combined with the
    // new record and replaced under it, so another writer that takes the lock cannot slip in
    // between.
    BRIVANTA_TRY(auto lock, core::lock_store_file(spec.path));
    BRIVANTA_TRY(const auto stored, core::load_store_value_held(spec.value_spec()));
    BRIVANTA_TRY(const auto value, core::record_over_stored(spec, file, stored));
    auto text = core::encode_store_value(spec.value_spec(), value);
    if (!text) {
        // The user can mend an oversized record by shortening texts, so it gets its own message;
        // other encoding errors are reported as internal.
        if (text.error().kind() == core::ErrorKind::budget)
            return Error::budget({"设置内容过长，请缩短目录或翻译配置", "Settings are too long; shorten the folder or translation settings"});
        return Error::internal(fmt::format("无法编码设置：{}", text.error().message().zh));
    }
    return core::write_store_text(spec.path, *text);
}

core::Result<Settings> update_stored_settings(const SettingsPlaces& places,
                                              const std::function<void(Settings&)>& change,
                                              const std::function<void(SettingsFile&, const Settings&)>& store) {
    const auto spec = settings_store_spec(places);
    BRIVANTA_TRY(auto lock, core::lock_store_file(spec.path));
    BRIVANTA_TRY(const auto tree, core::load_store_value_held(spec.value_spec()));
    BRIVANTA_TRY(const auto current, spec.record_of(tree));
    SettingsFile stored = current ? *current : default_settings_file(places);
    Settings fresh = parse_settings_file(stored, places);
    // `change` edits the parsed form and `store` copies the outcome into the raw record. What
    // `store` does not copy keeps its stored text, even where parsing normalised it: a theme
    // stored as " Dark " stays so when only the language changes.
    change(fresh);
    // Checked after the change and before the write: a change that makes two shortcuts conflict
    // returns the error and leaves the stored file as it was.
    BRIVANTA_TRY_VOID(validate_settings(fresh));
    store(stored, fresh);
    BRIVANTA_TRY(const auto value, core::record_over_stored(spec, stored, tree));
    BRIVANTA_TRY(auto text, core::encode_store_value(spec.value_spec(), value));
    BRIVANTA_TRY_VOID(core::write_store_text(spec.path, text));
    return fresh;
}

core::Result<Settings> save_hotkey_settings(const SettingsPlaces& places, const Settings& settings,
                                            settings::AppCommand command) {
    // `update_stored_settings` does not look at `read_failed`, so the refusal has to happen here,
    // before a binding taken from the defaults could reach the file.
    if (settings.read_failed) {
        return Error::bad_input({"上次读取设置失败，请重新打开设置后再保存快捷键",
                                 "Settings could not be read; reopen settings before saving the shortcut"});
    }
    // Only this command's binding is taken from `settings`; the conflict check then compares it
    // with the other bindings as stored, not with unsaved edits to them.
    return update_stored_settings(
        places, [&](Settings& fresh) { settings::copy_command_binding(fresh, command, settings); },
        [&](SettingsFile& stored, const Settings& fresh) {
            settings::store_command_binding(stored, command, fresh);
        });
}

}  // namespace brivanta::settings
