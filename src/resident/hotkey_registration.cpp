/*
 * Brings three things in line with the settings: one hotkey slot per command, the listener for key
 * and mouse combinations, and the slots of quick actions. Startup switches off whatever is refused
 * for the run, while a reload falls back to the previous bindings and saves the fallback. Commands
 * come before quick actions, since a quick action is checked against the commands' final bindings.
 * Both paths collect texts along the way and end in a status report, with a balloon when something
 * failed. The settings held in the state must end up describing what really works, because later
 * steps compare against them.
 */
#include "resident/hotkey_registration.hpp"

#include <algorithm>
#include <array>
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
    // The callbacks hold bare pointers to the anchor and the state, so both must outlive the
    // listener that calls them.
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

// Duplicates are removed first, then slots are registered, then the listener starts, so each stage
// sees only what the earlier ones left enabled. Refusals change the running settings alone; the
// commands' stored settings are not written here.
void register_startup_bindings(ResidentState& state) {
    // The report names the bindings asked for, not those left after a refusal, so the settings
    // window that saved them recognises the answer.
    const settings::Settings requested = state.settings;
    std::vector<std::string> messages;
    bool failed = false;
    // A later command bound like an earlier one stays off for this run.
    std::vector<std::pair<AppCommand, settings::InputBinding>> held;
    for (std::size_t i = 0; i < settings::kCommandCount; ++i) {
        const auto command = command_at(i);
        const auto binding = settings::command_binding(state.settings, command);
        if (!binding) continue;
        // Compared with the kept bindings only. If commands 0, 2 and 5 share one binding, 0 keeps
        // it, and 2 and 5 are each switched off with a message naming 0.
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
        const auto wanted = settings::command_hotkey_registration(state.settings, command);
        // Called for commands without a wanted hotkey too, with an empty registration. A refusal
        // affects this command alone and the loop goes on.
        if (auto updated = settings::update_hotkey_slot(state.command_slots[i], wanted, *state.hotkeys); !updated) {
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
        // Without the listener no combination can fire, so the commands bound to one are switched
        // off. Commands with plain hotkeys do not depend on it and stay as they are.
        for (std::size_t i = 0; i < settings::kCommandCount; ++i) {
            const auto command = command_at(i);
            const auto binding = settings::command_binding(state.settings, command);
            if (binding && std::holds_alternative<settings::TriggerCombination>(*binding)) {
                settings::set_command_mode(state.settings, command, kModeDisabled);
            }
        }
    }
    // Runs after every stage that can switch a command off, so the report lists the failures first
    // and then the bindings still in place.
    for (std::size_t i = 0; i < settings::kCommandCount; ++i) {
        const auto command = command_at(i);
        if (settings::command_binding(state.settings, command)) {
            messages.push_back(fmt::format("{}：{}", name_of(command), settings::command_binding_label(state.settings, command)));
        }
    }
    update_tray_tooltip(state);
    // Needs the settings as reduced above: a hotkey given up by a refused command no longer counts
    // as a conflict for a quick action.
    register_quick_action_hotkeys(state);
    const auto text = join(messages);
    write_hotkey_status(state.data_dir, requested, !failed, text);
    // A failure is always shown. The greeting is kept for a plain start: a probe, a smoke run, a
    // start with the tray option or one that carries a request stays quiet.
    if (failed) {
        show_balloon(state, text, true);
    } else if (!state.run.idle_probe && !state.run.smoke && !state.options.tray && !state.options.request_at_start()) {
        show_balloon(state, fmt::format(fmt::runtime(pick_ui_text("已在托盘运行。{}；右键托盘图标查看贴图、历史与设置。",
                                                                  "Running in the tray. {}; right-click the tray icon for pins, history and settings.")),
                                        text), false);
    }
}

namespace {

// One reload's work: the candidate settings, the previous ones to revert to, the commands
// reverted so far and the texts for the report.
struct Reload {
    // Edited throughout the reload until it matches what works, then it becomes the state's
    // settings.
    settings::Settings candidate;
    // Starts as the running settings, but conflict resolution updates it, so later it means the
    // last accepted binding rather than the one from before the reload.
    settings::Settings previous;
    // Indexed by command. It selects which commands are saved back to the stored settings and
    // whether the reload counts as failed.
    std::array<bool, settings::kCommandCount> reverted{};
    std::vector<std::string> messages;
    std::vector<std::string> changes;

    // Changes the settings only; the caller is responsible for the command's hotkey slot.
    void revert(AppCommand command) {
        settings::copy_command_binding(candidate, command, previous);
        reverted[static_cast<std::size_t>(command)] = true;
    }
    bool any_reverted() const { return std::ranges::any_of(reverted, [](bool r) { return r; }); }
};

constexpr std::uint8_t kModeHotkey = 3;

// The command bound to what its slot still holds (mode 3), else disabled.
void bind_to_slot(settings::Settings& settings, AppCommand command, const settings::HotkeySlot& slot) {
    // The registration in the slot is turned back into a hotkey, so the settings name what is
    // actually registered even if something else was asked for.
    if (slot.registered) {
        settings = settings::settings_with_command_mode(settings, command, kModeHotkey, settings::hotkey_of(slot.registration));
    } else {
        settings::set_command_mode(settings, command, kModeDisabled);
    }
}

// A candidate binding that collides with one kept from before is withdrawn (or, when neither side
// changed, one of them disabled), its slot follows, and the kept binding becomes the reference for
// the next pass; until a pass finds nothing.
void resolve_binding_conflicts(ResidentState& state, Reload& work) {
    // One pass settles the candidate on paper, then moves the slots. A slot that refuses its
    // update makes the candidate follow the slot instead, which can cause a new conflict, hence
    // another pass.
    for (;;) {
        std::vector<AppCommand> touched;
        const auto touch = [&](AppCommand command) {
            if (std::ranges::find(touched, command) == touched.end()) touched.push_back(command);
        };
        while (const auto pair = settings::find_binding_conflict(work.candidate)) {
            const auto [a, b] = *pair;
            bool reverted_one = false;
            // Say A went from F1 to F2 and B from F2 to F3, but F3 was refused and B fell back to
            // F2. Both now want F2; B equals its previous binding and is skipped, while A returns
            // to F1. If both had changed, both go back.
            for (const auto command : {a, b}) {
                if (settings::command_binding(work.candidate, command) == settings::command_binding(work.previous, command)) continue;
                settings::copy_command_binding(work.candidate, command, work.previous);
                touch(command);
                reverted_one = true;
            }
            // Going back is no help when both sides already have their previous bindings. The
            // first command gives way if it has a trigger combination, otherwise the second does.
            if (!reverted_one) {
                const auto disabled = settings::active_command_trigger(work.candidate, a) ? a : b;
                settings::set_command_mode(work.candidate, disabled, kModeDisabled);
                touch(disabled);
            }
        }
        if (touched.empty()) return;
        for (const auto command : touched) {
            const auto index = static_cast<std::size_t>(command);
            // A command reverted earlier has been reported already, so it gets no second message,
            // though its slot is still updated below.
            if (!work.reverted[index]) {
                work.reverted[index] = true;
                work.messages.push_back(fmt::format(fmt::runtime(pick_ui_text("{} 与保留的原快捷键冲突，已撤回此次变更。",
                                                                              "{} conflicts with a retained binding; this change was reverted.")),
                                                    name_of(command)));
            }
            auto& slot = state.command_slots[index];
            if (auto updated = settings::update_hotkey_slot(slot, settings::command_hotkey_registration(work.candidate, command), *state.hotkeys); !updated) {
                work.messages.push_back(fmt::format(fmt::runtime(pick_ui_text("恢复 {} 失败：{}", "Failed to restore {}: {}")),
                                                    name_of(command), error_text(updated.error())));
                // The slot did not take the binding, so the candidate is set to whatever the slot
                // holds, or disabled if it is empty.
                bind_to_slot(work.candidate, command, slot);
            }
            // The settled binding now counts as unchanged, so the next pass does not try to undo
            // it again.
            settings::copy_command_binding(work.previous, command, work.candidate);
        }
    }
}

// Registers one command's new binding, or keeps (or restores) the previous one with the remedy.
void apply_command_binding(ResidentState& state, Reload& work, AppCommand command) {
    const auto index = static_cast<std::size_t>(command);
    auto& slot = state.command_slots[index];
    const auto wanted = settings::command_hotkey_registration(work.candidate, command);
    const bool changed = settings::command_binding(work.candidate, command) != settings::command_binding(work.previous, command);
    // Only a new hotkey is checked against the quick actions, and the quick action wins. Only
    // registered slots count, so an action that was refused its hotkey blocks nothing.
    if (changed && wanted) {
        const auto held = std::ranges::find_if(state.quick_slots, [&](const settings::QuickActionHotkeySlot& quick) {
            return quick.slot.registered && quick.slot.registration == *wanted;
        });
        if (held != state.quick_slots.end()) {
            const auto action = std::ranges::find_if(state.quick_actions, [&](const auto& a) { return a.id == held->action_id; });
            // The action's name may be empty or the action may be gone from the list; the id then
            // stands in for it.
            const auto name = action != state.quick_actions.end() && !action->name.empty() ? action->name : held->action_id;
            work.messages.push_back(fmt::format(fmt::runtime(pick_ui_text("{} 与快捷动作 {} 冲突，保留原有组合。",
                                                                          "{} conflicts with quick action {}; previous binding kept.")),
                                                name_of(command), name));
            work.revert(command);
            return;
        }
    }
    // Also reached when nothing changed or no hotkey is wanted. An empty registration gives up the
    // slot, as when a command moves from a hotkey to a combination.
    auto updated = settings::update_hotkey_slot(slot, wanted, *state.hotkeys);
    if (updated) {
        if (changed) {
            work.changes.push_back(fmt::format("{}：{}", name_of(command), settings::command_binding_label(work.candidate, command)));
        }
        return;
    }
    // If the failed update left the slot empty, the previous hotkey is tried again. The result is
    // ignored because the slot's registered flag decides the remedy text below.
    if (!slot.registered) (void)settings::update_hotkey_slot(slot, settings::command_hotkey_registration(work.previous, command), *state.hotkeys);
    std::string remedy;
    if (slot.registered) {
        remedy = fmt::format(fmt::runtime(pick_ui_text("保留原热键 {}", "keeping the previous hotkey {}")),
                             settings::command_binding_label(work.previous, command));
    } else if (settings::lookup_command_hotkey_mode(work.previous, command) != kModeDisabled) {
        remedy = pick_ui_text("当前没有可用热键，可使用托盘菜单", "no hotkey is available; use the tray menu");
    } else {
        remedy = pick_ui_text("维持快捷键禁用", "the hotkey stays disabled");
    }
    // Built before the revert, since the label must name the hotkey that was refused and the
    // revert overwrites it in the candidate.
    work.messages.push_back(fmt::format(fmt::runtime(pick_ui_text("{} {} 注册失败（{}），{}。", "Failed to register {} {} ({}); {}.")),
                                        name_of(command), settings::command_binding_label(work.candidate, command),
                                        error_text(updated.error()), remedy));
    work.revert(command);
    // The revert put the previous hotkey back in the settings, but an empty slot means it does not
    // work, so the command is disabled. A previous trigger combination is exempt: it lives in the
    // listener, and an empty slot is normal for it.
    if (!slot.registered && !settings::active_command_trigger(work.previous, command)) {
        settings::set_command_mode(work.candidate, command, kModeDisabled);
    }
}

// The listener refused the candidate's combinations: the changed ones go back, the listener gets
// the rest, and every reverted command ends bound to what actually works.
void recover_trigger_listener(ResidentState& state, Reload& work, const core::Error& refusal) {
    for (std::size_t i = 0; i < settings::kCommandCount; ++i) {
        const auto command = command_at(i);
        // Commands whose combination is the same before and after, including those with none on
        // either side, keep their new state. A move from a hotkey to a combination or back counts
        // as changed.
        if (settings::active_command_trigger(work.candidate, command) == settings::active_command_trigger(work.previous, command)) {
            continue;
        }
        // Such a move may already have emptied or replaced the slot, so the previous registration
        // is asked for again.
        if (auto restored = settings::update_hotkey_slot(state.command_slots[i], settings::command_hotkey_registration(work.previous, command), *state.hotkeys);
            !restored) {
            work.messages.push_back(fmt::format(fmt::runtime(pick_ui_text("恢复 {} 失败：{}", "Failed to restore {}: {}")),
                                                name_of(command), error_text(restored.error())));
        }
        work.revert(command);
    }
    // A reverted command can now clash with a change that was accepted. If A moved from F1 to a
    // combination and B took F1, A's return to F1 collides with B, whose change is then undone.
    resolve_binding_conflicts(state, work);
    if (auto restored = update_trigger_listener(state.triggers, work.candidate, trigger_sink(state)); !restored) {
        work.messages.push_back(fmt::format(fmt::runtime(pick_ui_text("恢复组合监听失败：{}", "Failed to restore input listening: {}")),
                                            error_text(restored.error())));
    }
    // Settings are matched to reality here. A combination the listener now holds wins; failing
    // that, the command takes its slot's hotkey or is disabled. Commands never reverted are left
    // alone.
    for (std::size_t i = 0; i < settings::kCommandCount; ++i) {
        if (!work.reverted[i]) continue;
        const auto command = command_at(i);
        const auto listened = std::ranges::find(state.triggers.bindings, i, &TriggerList::value_type::first);
        if (listened != state.triggers.bindings.end()) {
            work.candidate = settings::settings_with_command_binding(work.candidate, command, listened->second);
        } else {
            bind_to_slot(work.candidate, command, state.command_slots[i]);
        }
    }
    work.messages.push_back(fmt::format(fmt::runtime(pick_ui_text("键盘／鼠标组合监听失败（{}），已尝试恢复原绑定。",
                                                                  "Key/mouse combination listening failed ({}); restoring previous bindings was attempted.")),
                                        error_text(refusal)));
}

}  // namespace

void reload_bindings(ResidentState& state) {
    Reload work{settings::load_settings(state.places), state.settings, {}, {}, {}};
    // Copied before any revert, so the status report carries what the settings window saved and
    // can be matched to it.
    const settings::Settings requested = work.candidate;
    // Comes before the first message is put together, so the texts can follow the language just
    // loaded.
    settings::resolve_ui_language(work.candidate.language, settings::language_environment(state.environment));
    // When the loaded settings conflict among themselves, no single command can be blamed, so all
    // go back. Slots and listener are not touched and keep working as before.
    if (const auto conflict = settings::find_binding_conflict(work.candidate)) {
        work.messages.push_back(fmt::format(fmt::runtime(pick_ui_text("{} 与 {} 的全局快捷键冲突，保留原有组合。",
                                                                      "The global shortcuts for {} and {} conflict; previous bindings kept.")),
                                            name_of(conflict->first), name_of(conflict->second)));
        for (std::size_t i = 0; i < settings::kCommandCount; ++i) work.revert(command_at(i));
    } else {
        // Slots are settled before the listener is updated, so the listener receives only
        // combinations that survived the conflicts.
        for (std::size_t i = 0; i < settings::kCommandCount; ++i) apply_command_binding(state, work, command_at(i));
        resolve_binding_conflicts(state, work);
        if (auto listening = update_trigger_listener(state.triggers, work.candidate, trigger_sink(state)); !listening) {
            recover_trigger_listener(state, work, listening.error());
        }
    }
    const bool reverted = work.any_reverted();
    // Successful changes follow the failures in the report.
    work.messages.insert(work.messages.end(), work.changes.begin(), work.changes.end());
    auto text = work.messages.empty() ? std::string(pick_ui_text("快捷键已生效。", "Shortcuts are active.")) : join(work.messages);
    // Only reverted commands are written back; accepted ones are already stored as requested. The
    // first failed save ends the loop, so commands after it keep their stored bindings.
    for (std::size_t i = 0; i < settings::kCommandCount; ++i) {
        if (!work.reverted[i]) continue;
        if (auto stored = settings::save_hotkey_settings(state.places, work.candidate, command_at(i)); !stored) {
            text += fmt::format(fmt::runtime(pick_ui_text("；配置回退失败：{}", "；Failed to roll back settings: {}")),
                                error_text(stored.error()));
            break;
        }
    }
    // Must precede the quick actions, which check their hotkeys against the state's settings.
    state.settings = work.candidate;
    register_quick_action_hotkeys(state);
    write_hotkey_status(state.data_dir, requested, !reverted, text);
    if (reverted) show_balloon(state, text, true);
    update_tray_tooltip(state);
}

// Reloads the stored actions and matches them to slots by action id. Slots no longer needed are
// released first, so their hotkeys and blocks are free for the actions registered next.
void register_quick_action_hotkeys(ResidentState& state) {
    state.quick_actions = settings::load_quick_actions(state.data_dir);
    const auto& actions = state.quick_actions;
    // Slots of actions that are gone, disabled or without a hotkey are given up.
    std::erase_if(state.quick_slots, [&](settings::QuickActionHotkeySlot& slot) {
        const auto action = std::ranges::find_if(actions, [&](const auto& a) { return a.id == slot.action_id; });
        if (action != actions.end() && action->enabled && action->hotkey) return false;
        (void)settings::update_hotkey_slot(slot.slot, std::nullopt, *state.hotkeys);
        return true;
    });
    std::vector<std::string> messages;
    // A refused action: the hotkey it asked for and the one its slot still holds.
    struct Refused {
        std::string id;
        settings::Hotkey asked;
        std::optional<settings::Hotkey> held;
    };
    std::vector<Refused> refused;
    for (const auto& action : actions) {
        if (!action.enabled || !action.hotkey) continue;
        // A command's binding wins over a quick action's, whichever was set first.
        const bool conflict = std::ranges::any_of(settings::all_commands(), [&](const auto& info) {
            const auto binding = settings::command_binding(state.settings, info.command);
            return binding && *binding == settings::InputBinding{*action.hotkey};
        });
        // An action whose recipe cannot be encoded is passed over without a message, and a slot it
        // already has stays unchanged.
        const auto code = settings::encode_quick_action_code(action.recipe);
        if (!code) continue;
        auto slot = std::ranges::find_if(state.quick_slots, [&](const auto& s) { return s.action_id == action.id; });
        std::optional<std::string> reason;
        if (conflict) {
            reason = pick_ui_text("与现有热键冲突", "Conflicts with an existing hotkey");
            // The slot keeps its old hotkey but takes the new code, so pressing that hotkey runs
            // the action as edited.
            if (slot != state.quick_slots.end()) slot->quick_code = *code;
        } else if (slot != state.quick_slots.end()) {
            slot->quick_code = *code;
            if (auto updated = settings::update_hotkey_slot(slot->slot, settings::registration_of(*action.hotkey), *state.hotkeys); !updated) {
                reason = error_text(updated.error());
            }
        } else if (const auto block = settings::free_quick_action_block(state.quick_slots)) {
            // The new slot joins the list only once its hotkey is registered, so a refusal does
            // not use up a block.
            settings::QuickActionHotkeySlot fresh{settings::quick_action_hotkey_slot(*block), *block, action.id, *code};
            if (auto updated = settings::update_hotkey_slot(fresh.slot, settings::registration_of(*action.hotkey), *state.hotkeys); updated) {
                state.quick_slots.push_back(std::move(fresh));
                // Adding to the list can move its entries and make the iterator invalid. It is
                // reset here, and with no reason set it is not read again for this action.
                slot = state.quick_slots.end();
            } else {
                reason = error_text(updated.error());
            }
        } else {
            reason = pick_ui_text("快捷动作热键槽已满", "Quick action hotkey slots are full");
        }
        if (reason) {
            // An action that asked for F7 while its slot still holds F6 records F6. One that never
            // got a slot records none.
            std::optional<settings::Hotkey> held;
            if (slot != state.quick_slots.end() && slot->slot.registered) held = settings::hotkey_of(slot->slot.registration);
            refused.push_back({action.id, *action.hotkey, held});
            messages.push_back(fmt::format(fmt::runtime(pick_ui_text("快捷动作 {} 注册失败：{}；保留可用的原绑定。",
                                                                     "Quick action {} registration failed: {}; available previous binding kept.")),
                                           action.name.empty() ? action.id : action.name, *reason));
        }
    }
    if (!refused.empty()) {
        // The stored list goes back to what works, unless the user changed that action meanwhile.
        auto stored = settings::load_quick_actions(state.data_dir);
        bool changed = false;
        for (const auto& entry : refused) {
            const auto action = std::ranges::find_if(stored, [&](const auto& a) { return a.id == entry.id; });
            // The list was read anew, so a stored hotkey that differs from the one asked for is a
            // later edit and is left alone.
            if (action == stored.end() || action->hotkey != entry.asked) continue;
            // With nothing held, the action loses its hotkey in the store, and the next load skips
            // it instead of failing again.
            action->hotkey = entry.held;
            changed = true;
        }
        if (changed) {
            if (auto saved = settings::save_quick_actions(state.data_dir, stored); !saved) {
                messages.push_back(fmt::format(fmt::runtime(pick_ui_text("快捷动作配置回退失败：{}", "Quick action rollback failed: {}")),
                                               error_text(saved.error())));
            }
        }
    }
    if (!messages.empty()) show_balloon(state, join(messages), true);
}

// Gives up the registrations without changing any settings. Command slots stay in place because
// they are addressed by command index, while the quick action list is emptied. Failures are
// ignored and do not stop the remaining releases.
void release_all_hotkeys(ResidentState& state) {
    if (!state.hotkeys) return;
    for (auto& slot : state.command_slots) (void)settings::update_hotkey_slot(slot, std::nullopt, *state.hotkeys);
    for (auto& slot : state.quick_slots) (void)settings::update_hotkey_slot(slot.slot, std::nullopt, *state.hotkeys);
    state.quick_slots.clear();
}

}  // namespace brivanta::resident
