/*
 * Gives each global hotkey a slot with its own id range, swaps the combination registered there,
 * and finds the slot a press belongs to. Stored hotkeys gain platform flags in registration_of
 * before update_hotkey_slot hands them to the registrar. The caller keeps the slots between calls,
 * because presses are matched against the id and combination recorded in them.
 */
#include "settings/hotkey_slots.hpp"

#include <algorithm>

#include "platform/global_hotkeys.hpp"
#include "settings/command_binding.hpp"

namespace brivanta::settings {

// Index 2 gives ids 2049 to 3072. Block 12 ends at 13312, below the quick actions' first id,
// 0x8000 (32768).
HotkeySlot command_hotkey_slot(std::size_t command_index) {
    // Indices past the last command share the last block rather than run into the quick actions'.
    const int first = static_cast<int>(std::min<std::size_t>(command_index, 12)) * 1024 + 1;
    HotkeySlot slot;
    slot.first_id = first;
    slot.last_id = first + 1023;
    slot.next_id = first;
    return slot;
}

// Expects a block below kQuickActionBlocks; block 3 gives 0x8C00 to 0x8FFF.
HotkeySlot quick_action_hotkey_slot(std::size_t block) {
    const int first = 0x8000 + static_cast<int>(block) * 0x400;
    HotkeySlot slot;
    slot.first_id = first;
    slot.last_id = first + 0x3FF;
    slot.next_id = first;
    return slot;
}

core::Result<bool> update_hotkey_slot(HotkeySlot& slot, const std::optional<HotkeyRegistration>& wanted,
                                      HotkeyRegistrar& registrar) {
    // A released slot keeps its last registration, so the flag must be tested too, or asking for
    // that combination again would count as unchanged.
    if (slot.registered && wanted == slot.registration) return false;
    if (!wanted) {
        if (!slot.registered) return false;
        BRIVANTA_TRY_VOID(registrar.unregister_hotkey(slot.id));
        slot.registered = false;
        return true;
    }
    // The held id is skipped because both registrations briefly coexist. With ids 1 to 1024 and id
    // 1 held, a wrap yields 2.
    int candidate = 0;
    do {
        if (slot.next_id > slot.last_id) {
            // A press of an id given up long ago may still wait; once ids repeat it would name
            // the new combination.
            registrar.discard_pending_presses();
            slot.next_id = slot.first_id;
        }
        candidate = slot.next_id++;
    } while (slot.registered && candidate == slot.id);
    // A refusal leaves the old hotkey registered; only next_id has moved on.
    BRIVANTA_TRY_VOID(registrar.register_hotkey(candidate, *wanted));
    if (slot.registered) {
        // If the old id cannot be released, the new one is withdrawn and the slot fields still
        // describe the old one.
        if (auto released = registrar.unregister_hotkey(slot.id); !released) {
            (void)registrar.unregister_hotkey(candidate);
            return std::unexpected(std::move(released).error());
        }
    }
    slot.registered = true;
    slot.id = candidate;
    slot.registration = *wanted;
    return true;
}

std::uint32_t registration_modifiers(std::uint32_t stored) {
    std::uint32_t flags = platform::kHotkeyNoRepeat;
    if (stored & kCtrl) flags |= platform::kHotkeyControl;
    if (stored & kAlt) flags |= platform::kHotkeyAlt;
    if (stored & kShift) flags |= platform::kHotkeyShift;
    if (stored & kWin) flags |= platform::kHotkeyWin;
    return flags;
}

std::uint32_t stored_modifiers(std::uint32_t registration) {
    std::uint32_t stored = 0;
    if (registration & platform::kHotkeyControl) stored |= kCtrl;
    if (registration & platform::kHotkeyAlt) stored |= kAlt;
    if (registration & platform::kHotkeyShift) stored |= kShift;
    if (registration & platform::kHotkeyWin) stored |= kWin;
    return stored;
}

HotkeyRegistration registration_of(const Hotkey& hotkey) {
    return {registration_modifiers(hotkey.modifiers), hotkey.key};
}

Hotkey hotkey_of(const HotkeyRegistration& registration) {
    return {stored_modifiers(registration.modifiers), registration.key};
}

std::optional<HotkeyRegistration> command_hotkey_registration(const Settings& settings,
                                                              AppCommand command) {
    const auto hotkey = effective_command_hotkey(settings, command);
    if (!hotkey) return std::nullopt;
    return registration_of(*hotkey);
}

std::uint64_t hotkey_lparam(const HotkeyRegistration& registration) {
    // Key 49 with modifier flags 2 gives 0x310002; the 0xF mask drops no-repeat.
    return (static_cast<std::uint64_t>(registration.key & 0xFFFF) << 16) | (registration.modifiers & 0xF);
}

// Comparing the combination as well as the id rejects a late press whose id has since been reused.
bool slot_matches(const HotkeySlot& slot, std::uint64_t wparam, std::uint64_t lparam) {
    return slot.registered && static_cast<std::uint64_t>(slot.id) == wparam &&
           (lparam & 0xF) == (slot.registration.modifiers & 0xF) &&
           ((lparam >> 16) & 0xFFFF) == (slot.registration.key & 0xFFFF);
}

// The position is the answer, so slots must be in command order.
std::size_t find_command_slot(std::span<const HotkeySlot> slots, std::uint64_t wparam, std::uint64_t lparam) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slot_matches(slots[i], wparam, lparam)) return i;
    }
    return kCommandCount;
}

// The pointer refers into the caller's storage and is valid only while that element stays in
// place.
const QuickActionHotkeySlot* find_quick_action_slot(std::span<const QuickActionHotkeySlot> slots,
                                                    std::uint64_t wparam, std::uint64_t lparam) {
    for (const auto& slot : slots) {
        if (slot_matches(slot.slot, wparam, lparam)) return &slot;
    }
    return nullptr;
}

// An entry occupies its block even with nothing registered. With 0, 1 and 3 taken, the answer is
// 2.
std::optional<std::size_t> free_quick_action_block(std::span<const QuickActionHotkeySlot> slots) {
    for (std::size_t block = 0; block < kQuickActionBlocks; ++block) {
        if (std::ranges::none_of(slots, [&](const auto& slot) { return slot.block == block; })) return block;
    }
    return std::nullopt;
}

}  // namespace brivanta::settings
