#include "settings_window/ime_guard.hpp"

namespace brivanta::settings_window {

core::BilingualText ime_guard_text() {
    return {"请先确认或取消输入法候选，再继续操作。", "Confirm or cancel the IME candidate first."};
}

}  // namespace brivanta::settings_window
