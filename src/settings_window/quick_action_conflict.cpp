/*
 * Looks for two global hotkeys that would fire on the same input. The commands' bindings and the
 * enabled actions' hotkeys go into one list of names and bindings, and every pair in it is
 * compared. The search stops at the first clash and puts both names and key texts into a message
 * in both languages; no clash gives an empty result.
 */
#include "settings_window/quick_action_conflict.hpp"

#include <string>

#include "settings/app_command.hpp"
#include "settings/command_binding.hpp"
#include "settings/trigger_binding.hpp"

namespace brivanta::settings_window {
namespace {

struct BoundEntry {
    std::string name;
    settings::InputBinding binding;
};

// Joins the parts with "+" and puts none before the first, so "Ctrl" and "A" give "Ctrl+A".
std::string keys_of(const settings::InputBinding& binding) {
    std::string keys;
    for (const auto& part : settings::trigger_text_parts(binding)) keys += (keys.empty() ? "" : "+") + part;
    return keys;
}

}  // namespace

std::optional<core::BilingualText> find_quick_action_hotkey_conflict(const std::vector<settings::QuickAction>& list,
                                                                     const settings::Settings& settings) {
    std::vector<BoundEntry> entries;
    for (const auto& info : settings::all_commands()) {
        if (auto binding = settings::command_binding(settings, info.command))
            entries.push_back({std::string(settings::command_display_name(info.command)), std::move(*binding)});
    }
    // A disabled action or one without a hotkey can't clash, so two actions may share keys while
    // one is off.
    for (const auto& action : list) {
        if (action.enabled && action.hotkey)
            entries.push_back({settings::find_quick_action_template(action.id, action.name), *action.hotkey});
    }
    // Each entry meets only those before it, so no pair is tested twice: three entries give (0,1),
    // (0,2), (1,2).
    for (std::size_t i = 1; i < entries.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (!settings::bindings_conflict(entries[j].binding, entries[i].binding)) continue;
            const auto& a = entries[j];
            const auto& b = entries[i];
            const std::string keys_a = keys_of(a.binding);
            const std::string keys_b = keys_of(b.binding);
            return core::BilingualText{
                a.name + "（" + keys_a + "）与 " + b.name + "（" + keys_b + "）的全局快捷键冲突，请换一个组合。",
                a.name + " (" + keys_a + ") conflicts with " + b.name + " (" + keys_b + "); choose another shortcut."};
        }
    }
    return std::nullopt;
}

}  // namespace brivanta::settings_window
