#include "settings/command_binding.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "settings/ui_language.hpp"

namespace brivanta::settings {
namespace {

constexpr Hotkey kCaptureDefault{settings::kCtrl, 49};
constexpr Hotkey kPinDefault{settings::kCtrl, 50};
constexpr std::uint8_t kModeCustom = 3;
constexpr std::uint8_t kModeDisabled = 4;
constexpr std::uint8_t kModeTrigger = 6;

bool is_capture(AppCommand command) { return command == AppCommand::capture_region; }
bool is_pin(AppCommand command) { return command == AppCommand::pin_clipboard; }
bool valid(const Hotkey& hotkey) { return !validate_hotkey(hotkey); }

const CommandBinding* entry_of(const Settings& settings, AppCommand command) {
    const auto found = settings.command_bindings.find(std::string(settings::command_id(command)));
    return found == settings.command_bindings.end() ? nullptr : &found->second;
}

CommandBinding& entry_for_change(Settings& settings, AppCommand command) {
    return settings.command_bindings[std::string(settings::command_id(command))];
}

std::optional<Hotkey> capture_preset(std::uint8_t mode) {
    switch (mode) {
        case 0: return Hotkey{7, 83};
        case 1: return Hotkey{3, 65};
        case 2: return Hotkey{0, 44};
        default: return std::nullopt;
    }
}

// The mode a stored binding is written with, after the write repairs of the two dedicated commands.
std::uint8_t written_mode(AppCommand command, std::uint8_t mode, const Hotkey& hotkey, bool has_trigger) {
    const std::uint8_t fallback = is_capture(command) ? 5 : 0;
    if (mode == kModeCustom) return valid(hotkey) ? mode : fallback;
    if (mode == kModeTrigger) return has_trigger ? mode : fallback;
    if (is_capture(command)) return mode <= 5 ? mode : fallback;
    return mode == 0 || mode == kModeDisabled ? mode : fallback;
}

std::string trigger_text(const std::optional<TriggerCombination>& trigger) {
    return trigger ? settings::trigger_stored_text(*trigger) : std::string();
}

}  // namespace

std::optional<Hotkey> effective_command_hotkey(const Settings& settings, AppCommand command) {
    if (is_capture(command)) {
        const std::uint8_t mode = settings.capture_mode;
        if (auto preset = capture_preset(mode)) return preset;
        if (mode == kModeCustom) return valid(settings.capture_custom_hotkey) ? settings.capture_custom_hotkey : kCaptureDefault;
        if (mode == kModeDisabled) return std::nullopt;
        if (mode == kModeTrigger && settings.capture_trigger) return std::nullopt;
        return kCaptureDefault;
    }
    if (is_pin(command)) {
        const std::uint8_t mode = settings.pin_mode;
        if (mode == kModeCustom) return valid(settings.pin_custom_hotkey) ? settings.pin_custom_hotkey : kPinDefault;
        if (mode == kModeDisabled) return std::nullopt;
        if (mode == kModeTrigger && settings.pin_trigger) return std::nullopt;
        return kPinDefault;
    }
    const auto* entry = entry_of(settings, command);
    if (entry && entry->mode == kModeCustom && valid(entry->hotkey)) return entry->hotkey;
    return std::nullopt;
}

std::optional<TriggerCombination> active_command_trigger(const Settings& settings, AppCommand command) {
    if (lookup_command_hotkey_mode(settings, command) != kModeTrigger) return std::nullopt;
    return command_trigger_slot(settings, command);
}

std::optional<TriggerCombination> command_trigger_slot(const Settings& settings, AppCommand command) {
    if (is_capture(command)) return settings.capture_trigger;
    if (is_pin(command)) return settings.pin_trigger;
    const auto* entry = entry_of(settings, command);
    return entry ? entry->trigger : std::nullopt;
}

Hotkey command_hotkey(const Settings& settings, AppCommand command) {
    if (is_capture(command)) return settings.capture_custom_hotkey;
    if (is_pin(command)) return settings.pin_custom_hotkey;
    const auto* entry = entry_of(settings, command);
    return entry ? entry->hotkey : settings::fallback_hotkey();
}

std::uint8_t lookup_command_hotkey_mode(const Settings& settings, AppCommand command) {
    if (is_capture(command)) return settings.capture_mode;
    if (is_pin(command)) return settings.pin_mode;
    const auto* entry = entry_of(settings, command);
    return entry ? entry->mode : kModeDisabled;
}

std::optional<InputBinding> command_binding(const Settings& settings, AppCommand command) {
    if (auto trigger = active_command_trigger(settings, command)) return InputBinding{std::move(*trigger)};
    if (auto plain = effective_command_hotkey(settings, command)) return InputBinding{*plain};
    return std::nullopt;
}

std::string command_binding_label(const Settings& settings, AppCommand command) {
    if (auto binding = command_binding(settings, command)) return settings::format_trigger_text(*binding);
    if (is_capture(command) || is_pin(command)) return std::string(settings::pick_ui_text("已禁用", "Disabled"));
    return std::string(settings::pick_ui_text("未设置", "Not set"));
}

std::vector<std::pair<AppCommand, InputBinding>> all_command_bindings(const Settings& settings) {
    std::vector<std::pair<AppCommand, InputBinding>> out;
    for (const auto& info : settings::all_commands()) {
        if (auto binding = command_binding(settings, info.command)) out.emplace_back(info.command, std::move(*binding));
    }
    return out;
}

std::optional<std::pair<AppCommand, AppCommand>> find_binding_conflict(const Settings& settings) {
    const auto bindings = all_command_bindings(settings);
    for (std::size_t later = 1; later < bindings.size(); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            if (settings::bindings_conflict(bindings[earlier].second, bindings[later].second))
                return std::pair{bindings[earlier].first, bindings[later].first};
        }
    }
    return std::nullopt;
}

std::vector<std::string> command_binding_signature(const Settings& settings, const std::vector<AppCommand>& commands) {
    std::vector<std::string> lines;
    for (const auto command : commands) {
        const Hotkey hotkey = command_hotkey(settings, command);
        lines.push_back(fmt::format("{}:{}:{}:{}:{}", settings::command_id(command),
                                    lookup_command_hotkey_mode(settings, command), hotkey.modifiers, hotkey.key,
                                    trigger_text(command_trigger_slot(settings, command))));
    }
    return lines;
}

std::string requested_bindings_signature(const Settings& settings) {
    std::vector<AppCommand> commands;
    for (const auto& info : all_commands()) commands.push_back(info.command);
    return fmt::format("{}", fmt::join(command_binding_signature(settings, commands), ";"));
}

void set_command_mode(Settings& settings, AppCommand command, std::uint8_t mode) {
    if (is_capture(command)) settings.capture_mode = mode;
    else if (is_pin(command)) settings.pin_mode = mode;
    else entry_for_change(settings, command).mode = mode == kModeCustom || mode == kModeTrigger ? mode : kModeDisabled;
}

void set_command_hotkey(Settings& settings, AppCommand command, const Hotkey& hotkey) {
    if (is_capture(command)) settings.capture_custom_hotkey = hotkey;
    else if (is_pin(command)) settings.pin_custom_hotkey = hotkey;
    else entry_for_change(settings, command).hotkey = hotkey;
}

void set_command_trigger(Settings& settings, AppCommand command, std::optional<TriggerCombination> trigger) {
    if (is_capture(command)) settings.capture_trigger = std::move(trigger);
    else if (is_pin(command)) settings.pin_trigger = std::move(trigger);
    else entry_for_change(settings, command).trigger = std::move(trigger);
}

Settings settings_with_command_mode(const Settings& settings, AppCommand command, std::uint8_t mode,
                                    std::optional<Hotkey> hotkey) {
    Settings out = settings;
    set_command_mode(out, command, mode);
    if (hotkey) set_command_hotkey(out, command, *hotkey);
    return out;
}

Settings settings_with_command_binding(const Settings& settings, AppCommand command, const InputBinding& binding) {
    Settings out = settings;
    if (const auto* plain = std::get_if<Hotkey>(&binding)) {
        set_command_mode(out, command, kModeCustom);
        set_command_hotkey(out, command, *plain);
    } else {
        set_command_mode(out, command, kModeTrigger);
        set_command_trigger(out, command, std::get<TriggerCombination>(binding));
    }
    return out;
}

void copy_command_binding(Settings& target, AppCommand command, const Settings& source) {
    if (is_capture(command) || is_pin(command)) {
        set_command_mode(target, command, lookup_command_hotkey_mode(source, command));
        set_command_hotkey(target, command, command_hotkey(source, command));
        set_command_trigger(target, command, command_trigger_slot(source, command));
        return;
    }
    const std::string id(settings::command_id(command));
    if (const auto* entry = entry_of(source, command)) target.command_bindings[id] = *entry;
    else target.command_bindings.erase(id);
}

settings::Json command_entry_to_json(const CommandBinding& binding) {
    return core::json::write_tree_value(
        CommandHotkeyFile{binding.mode, binding.hotkey.modifiers, binding.hotkey.key, trigger_text(binding.trigger)});
}

void store_command_binding(settings::SettingsFile& file, AppCommand command, const Settings& settings) {
    if (is_capture(command) || is_pin(command)) {
        const Hotkey stored = command_hotkey(settings, command);
        const auto trigger = command_trigger_slot(settings, command);
        const std::uint8_t mode = written_mode(command, lookup_command_hotkey_mode(settings, command), stored, trigger.has_value());
        const Hotkey written = valid(stored) ? stored : is_capture(command) ? kCaptureDefault : kPinDefault;
        if (is_capture(command)) {
            file.hotkey = mode;
            file.hotkey_modifiers = written.modifiers;
            file.hotkey_key = written.key;
            file.capture_trigger = trigger_text(trigger);
        } else {
            file.pin_hotkey = mode;
            file.pin_hotkey_modifiers = written.modifiers;
            file.pin_hotkey_key = written.key;
            file.pin_trigger = trigger_text(trigger);
        }
        return;
    }
    const std::string id(settings::command_id(command));
    if (!file.command_hotkeys.is_object()) file.command_hotkeys = settings::Json::object();
    if (const auto* entry = entry_of(settings, command)) file.command_hotkeys[id] = command_entry_to_json(*entry);
    else file.command_hotkeys.erase(id);
}

void read_command_bindings(const settings::SettingsFile& file, Settings& settings) {
    settings.capture_mode = file.hotkey <= 6 ? file.hotkey : 5;
    settings.pin_mode = file.pin_hotkey == 3 || file.pin_hotkey == 4 || file.pin_hotkey == 6 ? file.pin_hotkey : 0;
    settings.capture_custom_hotkey = {file.hotkey_modifiers, file.hotkey_key};
    if (!valid(settings.capture_custom_hotkey)) {
        settings.capture_custom_hotkey = kCaptureDefault;
        if (settings.capture_mode == kModeCustom) settings.capture_mode = 5;
    }
    settings.pin_custom_hotkey = {file.pin_hotkey_modifiers, file.pin_hotkey_key};
    if (!valid(settings.pin_custom_hotkey)) {
        settings.pin_custom_hotkey = kPinDefault;
        if (settings.pin_mode == kModeCustom) settings.pin_mode = 0;
    }
    settings.capture_trigger = settings::parse_trigger_text(file.capture_trigger);
    if (settings.capture_mode == kModeTrigger && !settings.capture_trigger) settings.capture_mode = 5;
    settings.pin_trigger = settings::parse_trigger_text(file.pin_trigger);
    if (settings.pin_mode == kModeTrigger && !settings.pin_trigger) settings.pin_mode = 0;

    settings.command_bindings.clear();
    settings.kept_command_hotkeys = settings::Json::object();
    if (file.command_hotkeys.is_object()) {
        for (const auto& [id, value] : file.command_hotkeys.items()) {
            const auto command = settings::find_command_by_id(id);
            if (!command || is_capture(*command) || is_pin(*command)) {
                settings.kept_command_hotkeys[id] = value;
                continue;
            }
            CommandBinding binding;
            if (auto stored = core::json::read_tree_value<CommandHotkeyFile, CommandHotkeyCodec>(value)) {
                binding.trigger = settings::parse_trigger_text(stored->trigger);
                const Hotkey hotkey{stored->modifiers, stored->key};
                if (stored->mode == kModeTrigger && binding.trigger) binding.mode = kModeTrigger;
                else if (stored->mode == kModeCustom && valid(hotkey)) binding.mode = kModeCustom;
                else binding.mode = kModeDisabled;
                binding.hotkey = valid(hotkey) ? hotkey : settings::fallback_hotkey();
            }
            settings.command_bindings[id] = std::move(binding);
        }
    }
    const auto capture = command_binding(settings, AppCommand::capture_region);
    const auto pin = command_binding(settings, AppCommand::pin_clipboard);
    if (capture && pin && settings::bindings_conflict(*capture, *pin)) settings.pin_mode = kModeDisabled;
}

}  // namespace brivanta::settings
