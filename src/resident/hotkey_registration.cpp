#include "resident/hotkey_registration.hpp"

#include <cstdio>
#include <variant>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <QObject>

#include "resident/hotkey_status.hpp"
#include "resident/message_routing.hpp"
#include "resident/tray_icon.hpp"
#include "settings/command_binding.hpp"
#include "settings/preferences.hpp"
#include "settings/quick_action_recipe.hpp"
#include "settings/quick_action_store.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::resident {

namespace {

using settings::AppCommand;
using settings::pick_ui_text;

constexpr std::uint8_t kModeDisabled = 4;

std::string join(const std::vector<std::string>& parts) { return fmt::format("{}", fmt::join(parts, "；")); }

std::string name_of(AppCommand command) { return std::string(settings::command_display_name(command)); }

AppCommand command_at(std::size_t index) { return static_cast<AppCommand>(index); }

std::string error_text(const core::Error& error) { return settings::pick_ui_text_pair(error.message()); }

// The events thread reaches the loop only through queued calls on the state's anchor.
TriggerSink trigger_sink(ResidentState& state) {
    QObject* anchor = state.anchor.get();
    ResidentState* target = &state;
    return {[anchor, target](std::uint64_t id) {
                QMetaObject::invokeMethod(anchor, [target, id] { post_message(*target, {kTriggerFired, id, 0}); }, Qt::QueuedConnection);
            },
            [anchor, target] {
                QMetaObject::invokeMethod(anchor, [target] { post_message(*target, {kListenerNotices, 0, 0}); }, Qt::QueuedConnection);
            }};
}

}  // namespace

void register_startup_bindings(ResidentState& state) {
    std::vector<std::string> messages;
    bool failed = false;
    // A later command bound like an earlier one stays off for this run.
    std::vector<std::pair<AppCommand, settings::InputBinding>> held;
    for (std::size_t i = 0; i < settings::kCommandCount; ++i) {
        const auto command = command_at(i);
        const auto binding = settings::command_binding(state.settings, command);
        if (!binding) continue;
        const auto earlier = std::ranges::find_if(held, [&](const auto& entry) { return entry.second == *binding; });
        if (earlier == held.end()) {
            held.emplace_back(command, *binding);
            continue;
        }
        settings::set_command_mode(state.settings, command, kModeDisabled);
        failed = true;
        messages.push_back(fmt::format(fmt::runtime(pick_ui_text("{0} 与 {1} 冲突，{0} 本次未启用。",
                                                                 "{0} conflicts with {1}; {0} is inactive for this run.")),
                                       name_of(command), name_of(earlier->first)));
    }
    for (std::size_t i = 0; i < settings::kCommandCount; ++i) {
        const auto command = command_at(i);
        const auto wanted = command_hotkey_registration(state.settings, command);
        if (auto updated = update_hotkey_slot(state.command_slots[i], wanted, *state.hotkeys); !updated) {
            failed = true;
            messages.push_back(fmt::format(fmt::runtime(pick_ui_text("{} {} 注册失败：{}，可使用托盘菜单。",
                                                                     "Failed to register {} {}: {}; use the tray menu.")),
                                           name_of(command), settings::command_binding_label(state.settings, command),
                                           error_text(updated.error())));
            settings::set_command_mode(state.settings, command, kModeDisabled);
        }
    }
    if (auto listening = update_trigger_listener(state.triggers, state.settings, trigger_sink(state)); !listening) {
        failed = true;
        messages.push_back(fmt::format(fmt::runtime(pick_ui_text("键盘／鼠标组合监听启动失败：{}，可使用托盘菜单。",
                                                                 "Failed to start key/mouse combination listening: {}; use the tray menu.")),
                                       error_text(listening.error())));
        for (std::size_t i = 0; i < settings::kCommandCount; ++i) {
            const auto command = command_at(i);
            const auto binding = settings::command_binding(state.settings, command);
            if (binding && std::holds_alternative<settings::TriggerCombination>(*binding)) {
                settings::set_command_mode(state.settings, command, kModeDisabled);
            }
        }
    }
    for (std::size_t i = 0; i < settings::kCommandCount; ++i) {
        const auto command = command_at(i);
        if (settings::command_binding(state.settings, command)) {
            messages.push_back(fmt::format("{}：{}", name_of(command), settings::command_binding_label(state.settings, command)));
        }
    }
    update_tray_tooltip(state);
    register_quick_action_hotkeys(state);
    const auto text = join(messages);
    write_hotkey_status(state.data_dir, state.settings, !failed, text);
    if (failed) {
        show_balloon(state, text, true);
    } else if (!state.run.idle_probe && !state.run.smoke && !state.options.tray && !state.options.request_at_start()) {
        show_balloon(state, fmt::format(fmt::runtime(pick_ui_text("已在托盘运行。{}；右键托盘图标查看贴图、历史与设置。",
                                                                  "Running in the tray. {}; right-click the tray icon for pins, history and settings.")),
                                        text), false);
    }
}

void reload_bindings(ResidentState& state) {
    auto candidate = settings::load_settings(state.places);
    settings::resolve_ui_language(candidate.language);
    const auto previous = state.settings;
    std::vector<std::string> messages;
    std::vector<std::string> changes;
    bool reverted = false;
    if (const auto conflict = settings::find_binding_conflict(candidate)) {
        messages.push_back(fmt::format(fmt::runtime(pick_ui_text("{} 与 {} 的全局快捷键冲突，保留原有组合。",
                                                                 "The global shortcuts for {} and {} conflict; previous bindings kept.")),
                                       name_of(conflict->first), name_of(conflict->second)));
        candidate = previous;
        reverted = true;
    } else {
        for (std::size_t i = 0; i < settings::kCommandCount; ++i) {
            const auto command = command_at(i);
            auto& slot = state.command_slots[i];
            auto updated = update_hotkey_slot(slot, command_hotkey_registration(candidate, command), *state.hotkeys);
            if (updated) {
                if (settings::command_binding(candidate, command) != settings::command_binding(previous, command)) {
                    changes.push_back(fmt::format("{}：{}", name_of(command), settings::command_binding_label(candidate, command)));
                }
                continue;
            }
            if (!slot.registered) (void)update_hotkey_slot(slot, command_hotkey_registration(previous, command), *state.hotkeys);
            std::string remedy = slot.registered
                                     ? fmt::format(fmt::runtime(pick_ui_text("保留原热键 {}", "keeping the previous hotkey {}")),
                                                   settings::command_binding_label(previous, command))
                                     : std::string(pick_ui_text("当前没有可用热键，可使用托盘菜单", "no hotkey is available; use the tray menu"));
            messages.push_back(fmt::format(fmt::runtime(pick_ui_text("{} {} 注册失败（{}），{}。", "Failed to register {} {} ({}); {}.")),
                                           name_of(command), settings::command_binding_label(candidate, command),
                                           error_text(updated.error()), remedy));
            settings::copy_command_binding(candidate, command, previous);
            if (!slot.registered) settings::set_command_mode(candidate, command, kModeDisabled);
            reverted = true;
        }
    }
    if (!reverted || candidate != previous) {
        if (auto listening = update_trigger_listener(state.triggers, candidate, trigger_sink(state)); !listening) {
            // The new combinations are refused: the previous ones are kept, as the hotkeys are.
            for (std::size_t i = 0; i < settings::kCommandCount; ++i) {
                const auto command = command_at(i);
                if (settings::active_command_trigger(candidate, command) != settings::active_command_trigger(previous, command)) {
                    settings::copy_command_binding(candidate, command, previous);
                    (void)update_hotkey_slot(state.command_slots[i], command_hotkey_registration(candidate, command), *state.hotkeys);
                }
            }
            if (auto restored = update_trigger_listener(state.triggers, candidate, trigger_sink(state)); !restored) {
                messages.push_back(fmt::format(fmt::runtime(pick_ui_text("恢复组合监听失败：{}", "Failed to restore input listening: {}")),
                                               error_text(restored.error())));
            }
            messages.push_back(fmt::format(fmt::runtime(pick_ui_text("键盘／鼠标组合监听失败（{}），已尝试恢复原绑定。",
                                                                     "Key/mouse combination listening failed ({}); restoring previous bindings was attempted.")),
                                           error_text(listening.error())));
            reverted = true;
        }
    }
    messages.insert(messages.end(), changes.begin(), changes.end());
    auto text = messages.empty() ? std::string(pick_ui_text("快捷键已生效。", "Shortcuts are active.")) : join(messages);
    if (reverted) {
        std::vector<AppCommand> all;
        for (std::size_t i = 0; i < settings::kCommandCount; ++i) all.push_back(command_at(i));
        for (const auto command : all) {
            if (auto stored = settings::save_hotkey_settings(state.places, candidate, command); !stored) {
                text += fmt::format(fmt::runtime(pick_ui_text("；配置回退失败：{}", "；Failed to roll back settings: {}")),
                                    error_text(stored.error()));
                break;
            }
        }
    }
    state.settings = candidate;
    register_quick_action_hotkeys(state);
    write_hotkey_status(state.data_dir, state.settings, !reverted, text);
    if (reverted) show_balloon(state, text, true);
    update_tray_tooltip(state);
}

void register_quick_action_hotkeys(ResidentState& state) {
    state.quick_actions = settings::load_quick_actions(state.data_dir);
    const auto& actions = state.quick_actions;
    // Slots of actions that are gone, disabled or without a hotkey are given up.
    std::erase_if(state.quick_slots, [&](QuickActionHotkeySlot& slot) {
        const auto action = std::ranges::find_if(actions, [&](const auto& a) { return a.id == slot.action_id; });
        if (action != actions.end() && action->enabled && action->hotkey) return false;
        (void)update_hotkey_slot(slot.slot, std::nullopt, *state.hotkeys);
        return true;
    });
    std::vector<std::string> messages;
    for (const auto& action : actions) {
        if (!action.enabled || !action.hotkey) continue;
        const bool conflict = std::ranges::any_of(settings::all_commands(), [&](const auto& info) {
            const auto binding = settings::command_binding(state.settings, info.command);
            return binding && *binding == settings::InputBinding{*action.hotkey};
        });
        const auto code = settings::encode_quick_action_code(action.recipe);
        if (!code) continue;
        auto slot = std::ranges::find_if(state.quick_slots, [&](const auto& s) { return s.action_id == action.id; });
        std::optional<std::string> reason;
        if (conflict) {
            reason = pick_ui_text("与现有热键冲突", "Conflicts with an existing hotkey");
            if (slot != state.quick_slots.end()) slot->quick_code = *code;
        } else if (slot != state.quick_slots.end()) {
            slot->quick_code = *code;
            if (auto updated = update_hotkey_slot(slot->slot, registration_of(*action.hotkey), *state.hotkeys); !updated) {
                reason = error_text(updated.error());
            }
        } else if (const auto block = free_quick_action_block(state.quick_slots)) {
            QuickActionHotkeySlot fresh{quick_action_hotkey_slot(*block), *block, action.id, *code};
            if (auto updated = update_hotkey_slot(fresh.slot, registration_of(*action.hotkey), *state.hotkeys); updated) {
                state.quick_slots.push_back(std::move(fresh));
            } else {
                reason = error_text(updated.error());
            }
        } else {
            reason = pick_ui_text("快捷动作热键槽已满", "Quick action hotkey slots are full");
        }
        if (reason) {
            messages.push_back(fmt::format(fmt::runtime(pick_ui_text("快捷动作 {} 注册失败：{}；保留可用的原绑定。",
                                                                     "Quick action {} registration failed: {}; available previous binding kept.")),
                                           action.name.empty() ? action.id : action.name, *reason));
        }
    }
    if (!messages.empty()) show_balloon(state, join(messages), true);
}

void release_all_hotkeys(ResidentState& state) {
    if (!state.hotkeys) return;
    for (auto& slot : state.command_slots) (void)update_hotkey_slot(slot, std::nullopt, *state.hotkeys);
    for (auto& slot : state.quick_slots) (void)update_hotkey_slot(slot.slot, std::nullopt, *state.hotkeys);
    state.quick_slots.clear();
}

}  // namespace brivanta::resident
