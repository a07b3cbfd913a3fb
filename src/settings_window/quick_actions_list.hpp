#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/bilingual_text.hpp"
#include "settings/preferences.hpp"
#include "settings/quick_action.hpp"

// The quick actions as the Hotkeys tab lists them: each toggle, reset or deletion starts from the
// file as it is now, is checked against every global binding, written at once, and then the
// resident registers its hotkeys again.
namespace brivanta::settings_window {

class QuickActionsList {
public:
    QuickActionsList(settings::SettingsPlaces places, std::function<void()> notify_resident);

    const std::vector<settings::QuickAction>& actions() const { return actions_; }
    const std::optional<core::BilingualText>& status() const { return status_; }

    enum class Flag : std::uint8_t { enabled, tray };
    // Nothing happens for an id no longer in the file.
    void toggle(std::string_view id, Flag flag);
    // A built-in action goes back to its defaults; a custom one is removed. False when the save
    // was refused.
    bool reset_or_delete(std::string_view id);
    // The capture window's finish action: the `capture` action takes the three steps of the
    // built-in action `template_id`, with Edit first and the Region source.
    void set_finish_action(std::string_view template_id);
    // Whether the finish action's steps are those of `template_id` (the built-in `capture`
    // action's when the list has none).
    bool finish_action_is(std::string_view template_id) const;

    enum class HotkeyResult : std::uint8_t { saved, gone, refused };
    // A recorded hotkey (or none, to clear it) for the action `id` as the file holds it now.
    HotkeyResult set_hotkey(std::string_view id, std::optional<settings::Hotkey> hotkey);

    // The list as the file holds it now; the rows stay.
    std::vector<settings::QuickAction> fresh() const;
    // The file as it is now becomes what the rows show.
    void reload();
    // The saving path of every change: the conflict check, the write, the resident told. False
    // when refused: the status says why and the rows stay.
    bool store(std::vector<settings::QuickAction> list);
    void report(core::BilingualText text) { status_ = std::move(text); }
    void clear_status() { status_.reset(); }

private:

    settings::SettingsPlaces places_;
    std::function<void()> notify_resident_;
    std::vector<settings::QuickAction> actions_;
    std::optional<core::BilingualText> status_;
};

}  // namespace brivanta::settings_window
