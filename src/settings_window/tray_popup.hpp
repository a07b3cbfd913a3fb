#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_record.hpp"
#include "settings_window/tray_popup_life.hpp"
#include "settings_window/tray_quick_actions.hpp"
#include "ui/window.hpp"

// The tray popup: capture commands, the quick actions marked for the tray, recent captures, the
// pin group and a footer. Nothing in it starts work: any item ends the popup's process.
namespace brivanta::settings_window {

// The popup's three live inputs; every other figure in it is a fixed text.
struct TrayPopupContent {
    std::string capture_hotkey_label;
    std::string clipboard_hotkey_label;
    std::vector<TrayQuickAction> quick_actions;
};

TrayPopupContent tray_popup_content(const settings::Settings& settings,
                                    const std::vector<settings::QuickAction>& quick_actions);

// The Quick actions section's right-hand text: "全部 n" / "All n" from five entries on.
std::optional<std::string> quick_actions_count_text(std::size_t count);
inline constexpr std::size_t kTrayPopupQuickActionRows = 4;

// How the view reaches its process: its first frame, a dismissal with its reason, and the silent
// end a click on an item asks for.
struct TrayPopupHooks {
    std::function<void()> first_render;
    std::function<void(std::string_view reason)> dismiss;
    std::function<void()> end;
};

class TrayPopup : public ui::View {
public:
    TrayPopup(ui::Window& window, TrayPopupContent content, bool shown, TrayPopupHooks hooks);

    ui::Element render(ui::Window& window) override;
    // The show request of a popup drawn beforehand: from now on activation changes count.
    void mark_shown(ui::Window& window, bool focus);
    const ui::FocusHandle& focus_handle() const { return focus_; }

private:
    TrayPopupContent content_;
    TrayPopupLife life_;
    TrayPopupHooks hooks_;
    ui::FocusHandle focus_;
    ui::Subscription activation_;
};

// "托盘弹层退出：" + reason + "\n", written to standard error.
std::string tray_popup_exit_line(std::string_view reason);

}  // namespace brivanta::settings_window
