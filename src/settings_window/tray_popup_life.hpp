#pragma once

#include <optional>
#include <string_view>

// When the tray popup reports its first frame and when losing the focus dismisses it.
namespace brivanta::settings_window {

inline constexpr std::string_view kDismissedByEscape = "Esc";
inline constexpr std::string_view kDismissedByDeactivation = "失去激活";
inline constexpr std::string_view kDismissedByOwner = "属主退出或等待失败";
inline constexpr std::string_view kDismissedByPrewarmFailure = "预热窗口创建失败";

class TrayPopupLife {
public:
    explicit TrayPopupLife(bool shown) : shown_(shown) {}

    // True on the first call only: the first render is reported once, however many frames follow.
    bool take_first_render();
    void mark_shown() { shown_ = true; }
    bool shown() const { return shown_; }
    // The dismiss reason for an activation change: losing the activation once it was active while
    // shown. A popup never active (shown without activation) is not dismissed by it.
    std::optional<std::string_view> activation_changed(bool active);

private:
    bool shown_ = false;
    bool was_active_ = false;
    bool first_render_reported_ = false;
};

}  // namespace brivanta::settings_window
