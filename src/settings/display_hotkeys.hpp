#pragma once

#include <map>
#include <vector>

#include "core/error.hpp"
#include "platform/global_hotkeys.hpp"
#include "settings/hotkey_slots.hpp"

namespace brivanta::settings {

// One press of a registered hotkey in the words a WM_HOTKEY message carries: the id, and the
// modifiers in bits 0-15 with the key in bits 16-31.
struct HotkeyPressWords {
    std::uint64_t wparam = 0;
    std::uint64_t lparam = 0;
};

// The display's global hotkeys behind the registrar, on a connection of their own: virtual keys
// become keysyms through the input library's table. The resident registers its commands here; the
// console's registration self-test opens two, one of them the competitor.
class DisplayHotkeys final : public HotkeyRegistrar {
public:
    static core::Result<DisplayHotkeys> open();

    core::Result<void> register_hotkey(int id, const HotkeyRegistration& registration) override;
    core::Result<void> unregister_hotkey(int id) override;
    void discard_pending_presses() override;

    int file_descriptor() const { return hotkeys_.file_descriptor(); }
    // The presses of registered hotkeys since the last call, in order.
    core::Result<std::vector<HotkeyPressWords>> take_presses();

private:
    explicit DisplayHotkeys(platform::GlobalHotkeys hotkeys) : hotkeys_(std::move(hotkeys)) {}

    platform::GlobalHotkeys hotkeys_;
    std::map<int, HotkeyRegistration> registered_;
};

}  // namespace brivanta::settings
