#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "capture/prepared_capture.hpp"
#include "core/error.hpp"
#include "platform/types.hpp"
#include "ui/window.hpp"

// The activation check of a capture window opened without a first surface: the window must still
// be the one created, owned by this process, and hold the foreground, the active window and the
// keyboard focus. X11 activates a mapped window later than its first frame (the window manager's
// and the toolkit's focus events), so the check is repeated on each frame for at most
// `kActivationWaitMs` before it gives its message.
namespace brivanta::capture_window {

inline constexpr double kActivationWaitMs = 2000;

inline constexpr char kActivationIdentityText[] = "Qt 截图窗口在显示过程中失去了原生身份";
inline constexpr char kActivationReadBackText[] = "Qt 截图窗口无法读回活动窗口与键盘焦点：";
inline constexpr char kActivationForegroundText[] = "Qt 截图窗口未获得实际前台、活动窗口与键盘焦点";

// What one look at the window gives.
struct ActivationFacts {
    platform::NativeWindow recorded = 0;  // the native window read right after creation
    platform::NativeWindow current = 0;
    bool exists = false;                  // the server still knows the window
    std::int32_t owner_pid = 0;           // as the server names it, 0 when it cannot tell
    std::int32_t own_pid = 0;
    // The foreground and focus read-back: none when it failed, with its error text.
    std::optional<std::string> read_back_error;
    bool active = false;  // the foreground (or none named), the toolkit's active window and focus
};

enum class ActivationVerdict : std::uint8_t { Activated, Waiting, Failed };

struct ActivationOutcome {
    ActivationVerdict verdict = ActivationVerdict::Waiting;
    std::string message;     // with Failed
    bool identity = false;   // the identity message: shown as the view's notice too
};

// One look: a lost identity fails at once; a failed read-back or a window not yet active waits
// until `waited_ms` reaches the limit, then fails with its text.
ActivationOutcome judge_capture_activation(const ActivationFacts& facts, double waited_ms);

// Checks the window from its next frame on; `done` gets the outcome (never Waiting) once.
struct ActivationCheck {
    platform::NativeWindow recorded = 0;
    std::int64_t armed_qpc = 0;
    std::function<void(ui::Window&, const ActivationOutcome&)> done;
};
void await_capture_activation(ui::Window& window, ActivationCheck check);

}  // namespace brivanta::capture_window
