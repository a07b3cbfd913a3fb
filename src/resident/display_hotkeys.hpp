#pragma once

#include <map>
#include <vector>

#include "core/error.hpp"
#include "platform/global_hotkeys.hpp"
#include "resident/hotkey_slots.hpp"
#include "resident/resident_messages.hpp"

namespace brivanta::resident {

// The display's global hotkeys behind the registrar: virtual keys become keysyms through the
// input library's table, and presses come back as WM_HOTKEY messages.
class DisplayHotkeys final : public HotkeyRegistrar {
public:
    static core::Result<DisplayHotkeys> open();

    core::Result<void> register_hotkey(int id, const HotkeyRegistration& registration) override;
    core::Result<void> unregister_hotkey(int id) override;
    void discard_pending_presses() override;

    int file_descriptor() const { return hotkeys_.file_descriptor(); }
    core::Result<std::vector<ResidentMessage>> take_hotkey_messages();

private:
    explicit DisplayHotkeys(platform::GlobalHotkeys hotkeys) : hotkeys_(std::move(hotkeys)) {}
    platform::GlobalHotkeys hotkeys_;
    std::map<int, HotkeyRegistration> registered_;
};

}  // namespace brivanta::resident
