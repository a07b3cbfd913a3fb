#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/error.hpp"

namespace brivanta::platform {

using core::Result;

// Modifier bits of a global hotkey, the values the stored bindings are mapped to when they are
// registered (Windows' MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN).
inline constexpr std::uint32_t kHotkeyAlt = 0x0001;
inline constexpr std::uint32_t kHotkeyControl = 0x0002;
inline constexpr std::uint32_t kHotkeyShift = 0x0004;
inline constexpr std::uint32_t kHotkeyWin = 0x0008;
// A held key fires once: repeats of the keyboard's auto-repeat are left out. Every hotkey of the
// suite carries it; without it each repeat fires again.
inline constexpr std::uint32_t kHotkeyNoRepeat = 0x4000;

// One press of a registered hotkey.
struct HotkeyPress {
    int id = 0;
};

// System-wide hotkeys (the design's RegisterHotKey): passive key grabs on the root window on a
// connection of their own, one per combination of the extra lock modifiers (Caps Lock, Num Lock),
// so a hotkey fires whatever lock is on. A combination another client grabbed already is refused
// with a `busy` error ("已被其他程序占用"), and nothing of it stays grabbed. Use from one thread.
class GlobalHotkeys {
public:
    static Result<GlobalHotkeys> open();

    GlobalHotkeys(GlobalHotkeys&&) noexcept;
    GlobalHotkeys& operator=(GlobalHotkeys&&) noexcept;
    ~GlobalHotkeys();

    // Grabs `keysym` with `modifiers` (the bits above) under `id`, which must not be in use.
    Result<void> register_hotkey(int id, std::uint32_t modifiers, std::uint32_t keysym);
    // Releases the grabs of `id`; an unknown id is a `not_found` error.
    Result<void> unregister_hotkey(int id);

    // Readable when key events may wait: poll it, then call `take_presses`.
    int file_descriptor() const;
    // The presses that arrived since the last call, in order, repeats left out for hotkeys
    // registered with `kHotkeyNoRepeat`.
    Result<std::vector<HotkeyPress>> take_presses();

    struct State;

private:
    explicit GlobalHotkeys(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace brivanta::platform
