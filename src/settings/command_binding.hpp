#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "settings/app_command.hpp"
#include "settings/settings_record.hpp"
#include "settings/stored_records.hpp"

// Each application command's binding in the settings record: what its mode codes mean, what it
// effectively fires on, the labels, one-command changes, and the stored form with its repairs.
namespace brivanta::settings {

std::optional<settings::Hotkey> effective_command_hotkey(const Settings& settings, AppCommand command);
std::optional<TriggerCombination> active_command_trigger(const Settings& settings, AppCommand command);
std::optional<TriggerCombination> command_trigger_slot(const Settings& settings, AppCommand command);
settings::Hotkey command_hotkey(const Settings& settings, AppCommand command);
std::uint8_t lookup_command_hotkey_mode(const Settings& settings, AppCommand command);
// The active trigger, else the effective plain hotkey, else nothing.
std::optional<InputBinding> command_binding(const Settings& settings, AppCommand command);
std::string command_binding_label(const Settings& settings, AppCommand command);
std::vector<std::pair<AppCommand, InputBinding>> all_command_bindings(const Settings& settings);
// The first conflicting pair (earlier, later): later commands in index order, each against the
// earlier ones in index order.
std::optional<std::pair<AppCommand, AppCommand>> find_binding_conflict(const Settings& settings);
// One "id:mode:modifiers:key:trigger" line per command.
std::vector<std::string> command_binding_signature(const Settings& settings, const std::vector<AppCommand>& commands);
// The lines of every command in index order joined by ";": what the resident reports it
// registered and the settings window compares with what it saved.
std::string requested_bindings_signature(const Settings& settings);

void set_command_mode(Settings& settings, AppCommand command, std::uint8_t mode);
void set_command_hotkey(Settings& settings, AppCommand command, const settings::Hotkey& hotkey);
void set_command_trigger(Settings& settings, AppCommand command, std::optional<TriggerCombination> trigger);
Settings settings_with_command_mode(const Settings& settings, AppCommand command, std::uint8_t mode,
                                    std::optional<settings::Hotkey> hotkey = std::nullopt);
Settings settings_with_command_binding(const Settings& settings, AppCommand command, const InputBinding& binding);
void copy_command_binding(Settings& target, AppCommand command, const Settings& source);

// Writing: one command's binding into the stored form, with the write repairs.
void store_command_binding(settings::SettingsFile& file, AppCommand command, const Settings& settings);
settings::Json command_entry_to_json(const CommandBinding& binding);

// Reading: the binding members of the stored form into the record, with the read repairs, ending
// with the capture/clipboard-pin conflict rule.
void read_command_bindings(const settings::SettingsFile& file, Settings& settings);

}  // namespace brivanta::settings
