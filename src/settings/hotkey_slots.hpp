#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "settings/app_command.hpp"
#include "settings/hotkey.hpp"
#include "settings/settings_record.hpp"

// Global-hotkey registration slots: one per application command and one per quick action with a
// hotkey, each with its own range of ids. A change registers the new combination under a fresh
// id before the old one is released (make-before-break), so a refused change leaves the previous
// hotkey working.
namespace brivanta::settings {

// What is registered: modifier flags (the platform's MOD_ values, with no-repeat) and a Windows
// virtual-key code.
struct HotkeyRegistration {
    std::uint32_t modifiers = 0;
    std::uint32_t key = 0;
    friend bool operator==(const HotkeyRegistration&, const HotkeyRegistration&) = default;
};

// Who registers with the system; the display's is `X11HotkeyRegistrar`, tests bring their own.
class HotkeyRegistrar {
public:
    virtual ~HotkeyRegistrar() = default;
    virtual core::Result<void> register_hotkey(int id, const HotkeyRegistration& registration) = 0;
    virtual core::Result<void> unregister_hotkey(int id) = 0;
    // Drops presses that wait to be delivered (when ids wrap, an old press could name a new id).
    virtual void discard_pending_presses() = 0;
};

struct HotkeySlot {
    int first_id = 0;
    int last_id = 0;
    int next_id = 0;
    bool registered = false;
    int id = 0;
    HotkeyRegistration registration;
};

// Command i uses ids i × 1024 + 1 … i × 1024 + 1024 (indices from 12 on share block 12).
HotkeySlot command_hotkey_slot(std::size_t command_index);
// The registration self-test's own slot on its own connection: ids 1 … 1024.
inline HotkeySlot test_hotkey_slot() { return command_hotkey_slot(0); }
// Quick-action block k (0-15) uses ids 0x8000 + k × 0x400 … + 0x3FF.
inline constexpr std::size_t kQuickActionBlocks = 16;
HotkeySlot quick_action_hotkey_slot(std::size_t block);

// Registers `wanted` (none releases) in the slot: unchanged (false), changed (true) or the
// system's refusal, after which the slot holds what it held.
core::Result<bool> update_hotkey_slot(HotkeySlot& slot, const std::optional<HotkeyRegistration>& wanted,
                                      HotkeyRegistrar& registrar);

// Stored modifier bits (Ctrl 1, Alt 2, Shift 4, Win 8) to the registration's flags with no-repeat,
// and back (no-repeat dropped).
std::uint32_t registration_modifiers(std::uint32_t stored);
std::uint32_t stored_modifiers(std::uint32_t registration);
HotkeyRegistration registration_of(const Hotkey& hotkey);
Hotkey hotkey_of(const HotkeyRegistration& registration);

// The registration a command's binding asks for, none when it has no plain hotkey.
std::optional<HotkeyRegistration> command_hotkey_registration(const Settings& settings,
                                                              AppCommand command);

// The WM_HOTKEY words of a press in a slot: wParam the id, lParam modifiers in bits 0-15 and the
// key in bits 16-31.
std::uint64_t hotkey_lparam(const HotkeyRegistration& registration);
bool slot_matches(const HotkeySlot& slot, std::uint64_t wparam, std::uint64_t lparam);
// The command whose slot matches, or `kCommandCount` for none.
std::size_t find_command_slot(std::span<const HotkeySlot> slots, std::uint64_t wparam, std::uint64_t lparam);

struct QuickActionHotkeySlot {
    HotkeySlot slot;
    std::size_t block = 0;
    std::string action_id;
    std::uint32_t quick_code = 0;
};
const QuickActionHotkeySlot* find_quick_action_slot(std::span<const QuickActionHotkeySlot> slots,
                                                    std::uint64_t wparam, std::uint64_t lparam);
// The lowest block no slot uses, none when all 16 are taken.
std::optional<std::size_t> free_quick_action_block(std::span<const QuickActionHotkeySlot> slots);

}  // namespace brivanta::settings
