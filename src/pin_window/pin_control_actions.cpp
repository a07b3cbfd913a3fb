/*
 * Turns a control action into new flags, stores them, and then applies click-through where the
 * action asks for it. All effects go through PinControlTarget, and each later failure leads to an
 * attempt to put the previous flags back.
 */
#include "pin_window/pin_control_actions.hpp"

#include <optional>

namespace brivanta::pin_window {

namespace {

using pin::PinControlAction;

bool changes_click_through(PinControlAction action) {
    return action == PinControlAction::click_through_off || action == PinControlAction::click_through_on;
}

void add_repair_error(std::optional<core::BilingualText>& errors, const core::Result<void>& repair) {
    if (repair) return;
    const auto& text = repair.error().message();
    // The first error is taken as it is and later ones are appended, so two failed repairs read as
    // one message.
    if (!errors) {
        errors = text;
        return;
    }
    errors->zh += "；" + text.zh;
    errors->en += "；" + text.en;
}

core::Error click_through_failure(const core::BilingualText& error, const std::optional<core::BilingualText>& repairs) {
    if (!repairs) return core::Error::io({"切换穿透失败：" + error.zh, "Couldn't change click-through: " + error.en});
    return core::Error::io({"切换穿透失败：" + error.zh + "（恢复原状态也失败：" + repairs->zh + "）",
                            "Couldn't change click-through: " + error.en +
                                " (restoring the previous state also failed: " + repairs->en + ")"});
}

} // namespace

PinInteractiveFlags requested_pin_flags(PinControlAction action, PinInteractiveFlags current) {
    switch (action) {
    case PinControlAction::unlock: current.locked = false; break;
    case PinControlAction::lock: current.locked = true; break;
    case PinControlAction::click_through_off: current.click_through = false; break;
    case PinControlAction::click_through_on: current.click_through = true; break;
    case PinControlAction::locate: break;
    }
    return current;
}

core::Result<PinInteractiveFlags> store_and_apply_pin_control(PinControlTarget& target, PinControlAction action,
                                                              PinInteractiveFlags current, std::uint64_t deadline) {
    const PinInteractiveFlags wanted = requested_pin_flags(action, current);
    BRIVANTA_TRY_VOID(target.store_flags(wanted));
    // Reaching the deadline already counts as late: with a deadline of 5000, a clock at 5000 takes
    // the flags back. If that second store fails, its error is returned instead of the timeout.
    if (target.now_ms() >= deadline) {
        BRIVANTA_TRY_VOID(target.store_flags(current));
        return core::Error::timeout(core::BilingualText::untranslated("贴图控制保存后已超时，交互状态未应用"));
    }
    // Lock, unlock and locate end here, without touching the window's style.
    if (!changes_click_through(action)) return wanted;
    auto applied = target.set_click_through(wanted.click_through);
    if (applied && target.click_through_applied() == wanted.click_through) return wanted;
    const core::BilingualText error =
        applied ? core::BilingualText::untranslated("穿透样式未生效") : applied.error().message();
    std::optional<core::BilingualText> repairs;
    // Both repairs run even if the first one fails, so that the record is restored whatever the
    // window does.
    add_repair_error(repairs, target.set_click_through(current.click_through));
    add_repair_error(repairs, target.store_flags(current));
    return click_through_failure(error, repairs);
}

} // namespace brivanta::pin_window
