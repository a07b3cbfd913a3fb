#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "settings/hotkey.hpp"
#include "settings/stored_records.hpp"
#include "settings/trigger_binding.hpp"
#include "settings/ui_language.hpp"

// The settings record shared by all three programs, as held in memory. Loaded afresh wherever a
// value is needed; a record a window keeps is a snapshot.
namespace brivanta::settings {

enum class Theme : std::uint8_t { light = 0, dark = 1, system = 2 };
enum class OcrProfile : std::uint8_t { tiny = 0, small = 1 };
enum class OcrWarmup : std::uint8_t { off = 0, standby = 1, always = 2 };
enum class PinZoomAnchor : std::uint8_t { top_left = 0, pointer = 1, center = 2 };
enum class PinTitlePosition : std::uint8_t { bottom = 0, top = 1 };
enum class RemoteDisplayMode : std::uint8_t { automatic = 0, on = 1, off = 2 };

// A translation or formula-recognition chat service.
struct ServiceProfile {
    std::string id;
    std::string name;      // always empty for the built-in presets
    std::string endpoint;
    std::string model;
    std::string api_key;            // plain, in memory only
    std::string api_key_encrypted;  // as stored
    bool vision = false;
    friend bool operator==(const ServiceProfile&, const ServiceProfile&) = default;
};

// One command's stored binding: a mode code, the custom hotkey (used in mode 3) and the trigger
// slot (used in mode 6, kept whatever the mode).
struct CommandBinding {
    std::uint8_t mode = 4;
    settings::Hotkey hotkey = settings::fallback_hotkey();
    std::optional<settings::TriggerCombination> trigger;
    friend bool operator==(const CommandBinding&, const CommandBinding&) = default;
};

// The switches (`SettingsToggles`) are held as they are stored.
struct Settings : settings::SettingsToggles {
    std::filesystem::path quick_directory;
    std::vector<ServiceProfile> service_profiles;
    std::string translate_profile = "index";
    std::string formula_profile = "deepseek";
    std::string translate_target = "auto";
    std::string image_translate_engine = "auto";
    std::string baidu_app_id;
    std::string baidu_api_key;            // plain, in memory only
    std::string baidu_api_key_encrypted;  // as stored
    std::optional<settings::TriggerCombination> capture_trigger;
    std::optional<settings::TriggerCombination> pin_trigger;
    settings::Hotkey capture_custom_hotkey{settings::kCtrl, 49};
    settings::Hotkey pin_custom_hotkey{settings::kCtrl, 50};
    std::uint8_t capture_mode = 5;
    std::uint8_t pin_mode = 0;
    // Commands 2 to 12 by id; ordered by id bytes, which is also the written order.
    std::map<std::string, CommandBinding> command_bindings;
    // Stored "command_hotkeys" members of other ids, written back unread.
    settings::Json kept_command_hotkeys = settings::Json::object();
    OcrProfile ocr_profile = OcrProfile::tiny;
    OcrWarmup ocr_warmup = OcrWarmup::standby;
    PinZoomAnchor pin_zoom_anchor = PinZoomAnchor::pointer;
    PinTitlePosition pin_title_position = PinTitlePosition::bottom;
    RemoteDisplayMode remote_display = RemoteDisplayMode::automatic;
    Theme theme = Theme::system;
    settings::UiLanguage language = settings::UiLanguage::system;
    // The load that made this record could not read settings.json; saving is refused. Never stored.
    bool read_failed = false;
};

}  // namespace brivanta::settings
