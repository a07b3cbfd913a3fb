/*
 * Turns a pin's answer to a control command into a Chinese and English text pair. The result is
 * looked at first; the action matters only when that result is done.
 */
#include "main_window/pin_control_text.hpp"

namespace brivanta::main_window {

core::BilingualText pin_control_result_message(pin::PinControlAction action, pin::PinControlResult result) {
    using pin::PinControlAction;
    using pin::PinControlResult;
    switch (result) {
    case PinControlResult::done:
        switch (action) {
        case PinControlAction::unlock: return {"已解除锁定", "Unlocked"};
        case PinControlAction::click_through_off: return {"已恢复鼠标交互", "Click-through turned off"};
        case PinControlAction::lock: return {"已锁定", "Locked"};
        case PinControlAction::click_through_on: return {"已开启鼠标穿透", "Click-through turned on"};
        case PinControlAction::locate: return {"已在屏幕上标出", "Shown on screen"};
        }
        // Reached when done comes with an action that has no text above; it leaves the outer
        // switch for the fallback at the end.
        break;
    case PinControlResult::window_changed: return {"窗口已变化，请重试", "The window changed; try again"};
    case PinControlResult::busy: return {"贴图正在处理，请稍后再试", "The pin is busy; try again later"};
    case PinControlResult::no_answer: return {"贴图没有及时响应", "The pin didn't respond in time"};
    case PinControlResult::failed: return {"贴图未能应用或保存", "The pin couldn't apply or save it"};
    case PinControlResult::closing: return {"贴图正在关闭", "The pin is closing"};
    }
    // Same words as no_answer, so a value with no case of its own still yields a message.
    return {"贴图没有及时响应", "The pin didn't respond in time"};
}

}  // namespace brivanta::main_window
