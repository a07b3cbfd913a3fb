/*
 * Changes the stored quick actions and keeps a copy for the rows to show. A change loads the file
 * afresh, edits that list and passes it to store(), which checks hotkeys, writes, updates the copy
 * and tells the resident, in that order. A failed check or write leaves the copy alone and puts
 * the reason in the status.
 */
#include "settings_window/quick_actions_list.hpp"

#include <algorithm>

#include "settings/quick_action_store.hpp"
#include "settings_window/quick_action_conflict.hpp"

namespace brivanta::settings_window {

// actions_ is loaded through places_, not the moved-from parameter, so places_ must stay declared
// before actions_.
QuickActionsList::QuickActionsList(settings::SettingsPlaces places, std::function<void()> notify_resident)
    : places_(std::move(places)),
      notify_resident_(std::move(notify_resident)),
      actions_(settings::load_quick_actions(places_.data_dir)) {}

std::vector<settings::QuickAction> QuickActionsList::fresh() const { return settings::load_quick_actions(places_.data_dir); }

void QuickActionsList::reload() { actions_ = fresh(); }

bool QuickActionsList::store(std::vector<settings::QuickAction> list) {
    // The settings are read again as well, so a command's binding changed since the window opened
    // counts.
    if (auto conflict = find_quick_action_hotkey_conflict(list, settings::load_settings(places_))) {
        status_ = std::move(*conflict);
        return false;
    }
    if (auto saved = settings::save_quick_actions(places_.data_dir, list); !saved) {
        status_ = saved.error().message();
        return false;
    }
    // Reached only once the file is written, so the resident isn't told of a list that was not
    // saved. The callback may be empty.
    actions_ = std::move(list);
    if (notify_resident_) notify_resident_();
    status_ = core::BilingualText{"快捷动作已保存，下次截图时生效。", "Quick actions saved for the next capture."};
    return true;
}

QuickActionsList::HotkeyResult QuickActionsList::set_hotkey(std::string_view id, std::optional<settings::Hotkey> hotkey) {
    auto list = settings::load_quick_actions(places_.data_dir);
    const auto found = std::find_if(list.begin(), list.end(), [id](const auto& action) { return action.id == id; });
    // The action has vanished from the file: nothing is written, but the rows take the loaded list
    // so that the stale one goes.
    if (found == list.end()) {
        actions_ = std::move(list);
        return HotkeyResult::gone;
    }
    found->hotkey = hotkey;
    return store(std::move(list)) ? HotkeyResult::saved : HotkeyResult::refused;
}

void QuickActionsList::toggle(std::string_view id, Flag flag) {
    auto list = settings::load_quick_actions(places_.data_dir);
    const auto found = std::find_if(list.begin(), list.end(), [id](const auto& action) { return action.id == id; });
    if (found == list.end()) {
        actions_ = std::move(list);
        return;
    }
    // Flips the file's value, not the row's: if the row shows on but the file already says off,
    // the click turns it on. The reference points into `list`, so it must not be used after the
    // move.
    auto& value = flag == Flag::enabled ? found->enabled : found->tray;
    value = !value;
    store(std::move(list));
}

bool QuickActionsList::reset_or_delete(std::string_view id) {
    return store(settings::remove_or_reset(settings::load_quick_actions(places_.data_dir), id));
}

void QuickActionsList::set_finish_action(std::string_view template_id) {
    const auto chosen = settings::default_quick_action(template_id);
    if (!chosen) return;
    auto list = settings::load_quick_actions(places_.data_dir);
    const auto capture = std::find_if(list.begin(), list.end(), [](const auto& action) { return action.id == "capture"; });
    // Only these three parts of the recipe change; the action keeps its name, hotkey and history
    // choice.
    if (capture != list.end()) {
        capture->recipe.steps = chosen->recipe.steps;
        capture->recipe.edit_first = true;
        capture->recipe.source = 0;
    }
    store(std::move(list));
}

// Compares the steps alone, so another source or Edit first setting doesn't matter. It reads the
// rows' copy, not the file.
bool QuickActionsList::finish_action_is(std::string_view template_id) const {
    const auto chosen = settings::default_quick_action(template_id);
    if (!chosen) return false;
    const auto* stored = settings::find_quick_action(actions_, "capture");
    const auto capture = stored ? *stored : *settings::default_quick_action("capture");
    return capture.recipe.steps == chosen->recipe.steps;
}

}  // namespace brivanta::settings_window
