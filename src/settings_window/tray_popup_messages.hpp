#pragma once

#include <cstdint>

#include "platform/window_system.hpp"

// The posted messages between the tray popup's standby process and its owner.
namespace brivanta::settings_window {

// To the owner: wparam the standby's message window, lparam the standby's pid.
inline constexpr std::uint32_t kPopupReadyMessage = platform::kWmApp + 0x70;
// To the standby's message window: wparam the anchor (x low 32 bits, y high 32 bits, signed),
// lparam the sender's counter.
inline constexpr std::uint32_t kPopupShowMessage = platform::kWmApp + 0x71;
// To the owner: wparam the stage code, lparam the standby's counter when it was reached.
inline constexpr std::uint32_t kPopupStageMessage = platform::kWmApp + 0x72;

enum class PopupStage : std::uint8_t {
    received = 1,
    app_ready = 2,
    window_opened = 3,
    first_render = 4,
    presented = 5,
    app_created = 6,
};

inline std::uint64_t pack_popup_anchor(std::int32_t x, std::int32_t y) {
    return static_cast<std::uint32_t>(x) | std::uint64_t{static_cast<std::uint32_t>(y)} << 32;
}

}  // namespace brivanta::settings_window
