#include "settings/display_hotkeys.hpp"

#include "kestrelwire/x11/vk_keysym.hpp"

namespace brivanta::settings {

core::Result<DisplayHotkeys> DisplayHotkeys::open() {
    BRIVANTA_TRY(auto hotkeys, platform::GlobalHotkeys::open());
    return DisplayHotkeys(std::move(hotkeys));
}

core::Result<void> DisplayHotkeys::register_hotkey(int id, const HotkeyRegistration& registration) {
    const auto keysym = kestrelwire::x11::keysym_from_virtual_key(static_cast<std::uint16_t>(registration.key));
    if (!keysym || registration.key > 0xFFFF) {
        return core::Error::unavailable({"此按键无法注册为全局热键", "This key cannot be registered as a global hotkey"});
    }
    BRIVANTA_TRY_VOID(hotkeys_.register_hotkey(id, registration.modifiers, *keysym));
    registered_[id] = registration;
    return {};
}

core::Result<void> DisplayHotkeys::unregister_hotkey(int id) {
    BRIVANTA_TRY_VOID(hotkeys_.unregister_hotkey(id));
    registered_.erase(id);
    return {};
}

void DisplayHotkeys::discard_pending_presses() { (void)hotkeys_.take_presses(); }

core::Result<std::vector<HotkeyPressWords>> DisplayHotkeys::take_presses() {
    BRIVANTA_TRY(const auto presses, hotkeys_.take_presses());
    std::vector<HotkeyPressWords> words;
    for (const auto& press : presses) {
        const auto found = registered_.find(press.id);
        if (found == registered_.end()) continue;
        words.push_back({static_cast<std::uint64_t>(press.id), hotkey_lparam(found->second)});
    }
    return words;
}

}  // namespace brivanta::settings
