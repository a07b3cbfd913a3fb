/*
 * Exercises the bookkeeping around global hotkeys against an in-memory registrar instead of the
 * window system. A slot owns a range of ids; changing its combination registers the new one under
 * another id before the old id is released, so a failure at either step leaves the earlier hotkey
 * in force. Further tests cover finding the slot of a press, converting modifiers, the window
 * titles accepted for recording and the text of the status report.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/global_hotkeys.hpp"
#include "resident/hotkey_recording.hpp"
#include "settings/hotkey_slots.hpp"
#include "resident/hotkey_status.hpp"
#include "settings/command_binding.hpp"
#include "settings/preferences.hpp"

namespace brivanta::resident {
namespace {

// The system as the slots see it: which ids hold which combination, and combinations that another
// program holds.
class FakeRegistrar final : public settings::HotkeyRegistrar {
public:
    // Refuses a key listed in `taken` whatever its modifiers, and an id that is still held. The
    // second refusal catches a slot that tries to reuse an id before releasing it.
    core::Result<void> register_hotkey(int id, const settings::HotkeyRegistration& registration) override {
        if (taken.contains(registration.key)) return core::Error::busy({"已被占用", "taken"});
        if (held.contains(id)) return core::Error::internal("id in use");
        held[id] = registration;
        return {};
    }
    core::Result<void> unregister_hotkey(int id) override {
        // Refusing before the erase leaves the combination held, as a failed release would.
        if (refused_id == id) return core::Error::internal("refused");
        held.erase(id);
        return {};
    }
    void discard_pending_presses() override { ++discards; }

    std::map<int, settings::HotkeyRegistration> held;
    std::set<std::uint32_t> taken;
    // The id whose release fails; 0 refuses none of the slots' ids, since the lowest range starts
    // at 1.
    int refused_id = 0;
    int discards = 0;
};

const settings::HotkeyRegistration kCtrlAltA{platform::kHotkeyNoRepeat | platform::kHotkeyControl | platform::kHotkeyAlt, 0x41};
const settings::HotkeyRegistration kCtrlB{platform::kHotkeyNoRepeat | platform::kHotkeyControl, 0x42};

TEST(HotkeySlots, RangesPerCommandAndQuickActionBlock) {
    // Command i owns the 1024 ids from i × 1024 + 1, so command 12 has 12289 … 13312. An index
    // past the end, such as 200, gets the last command's range.
    EXPECT_EQ(settings::command_hotkey_slot(0).first_id, 1);
    EXPECT_EQ(settings::command_hotkey_slot(0).last_id, 1024);
    EXPECT_EQ(settings::command_hotkey_slot(12).first_id, 12289);
    EXPECT_EQ(settings::command_hotkey_slot(12).last_id, 13312);
    EXPECT_EQ(settings::command_hotkey_slot(200).first_id, 12289);
    // From block 0's first id to block 15's last there are 0x4000 ids, 1024 for each of 16 blocks,
    // all above the command ranges.
    EXPECT_EQ(settings::quick_action_hotkey_slot(0).first_id, 0x8000);
    EXPECT_EQ(settings::quick_action_hotkey_slot(15).last_id, 0xBFFF);
}

TEST(HotkeySlots, AChangeIsMadeBeforeTheOldCombinationIsReleased) {
    FakeRegistrar system;
    auto slot = settings::command_hotkey_slot(2);
    // The result has three outcomes: true for a change made, false for nothing to do, and an
    // error. The checks below without value() therefore expect an error, not merely "unchanged".
    ASSERT_TRUE(settings::update_hotkey_slot(slot, kCtrlAltA, system).value());
    EXPECT_EQ(slot.id, 2049);
    EXPECT_FALSE(settings::update_hotkey_slot(slot, kCtrlAltA, system).value());  // unchanged

    // The new combination is held by another program: the old one stays registered.
    system.taken.insert(0x42);
    EXPECT_FALSE(settings::update_hotkey_slot(slot, kCtrlB, system));
    EXPECT_TRUE(slot.registered);
    EXPECT_EQ(slot.registration, kCtrlAltA);
    EXPECT_EQ(system.held.size(), 1u);

    // Releasing the old id fails: the new one is given up again and the slot is as it was.
    system.taken.clear();
    // Only the old id is refused, so the new registration can still be taken back; one held entry
    // afterwards shows that it was.
    system.refused_id = slot.id;
    EXPECT_FALSE(settings::update_hotkey_slot(slot, kCtrlB, system));
    EXPECT_EQ(slot.registration, kCtrlAltA);
    EXPECT_EQ(system.held.size(), 1u);
    system.refused_id = 0;

    ASSERT_TRUE(settings::update_hotkey_slot(slot, kCtrlB, system).value());
    EXPECT_EQ(system.held.size(), 1u);
    // The lookup goes by slot.id, so it also proves that the slot follows the id of the new
    // registration.
    EXPECT_EQ(system.held.at(slot.id), kCtrlB);
    ASSERT_TRUE(settings::update_hotkey_slot(slot, std::nullopt, system).value());
    EXPECT_TRUE(system.held.empty());
    EXPECT_FALSE(settings::update_hotkey_slot(slot, std::nullopt, system).value());
}

TEST(HotkeySlots, IdsWrapAfterTheRangeAndWaitingPressesAreDropped) {
    FakeRegistrar system;
    auto slot = settings::command_hotkey_slot(0);
    // The key alternates between 0x41 and 0x42 so that every round is a real change and uses up an
    // id. The first round takes id 1 and the 1024th takes id 1024, the end of the range, with no
    // discard so far.
    for (int change = 0; change < 1024; ++change) {
        const settings::HotkeyRegistration wanted{platform::kHotkeyNoRepeat, static_cast<std::uint32_t>(0x41 + change % 2)};
        ASSERT_TRUE(settings::update_hotkey_slot(slot, wanted, system).value());
    }
    EXPECT_EQ(slot.id, 1024);
    EXPECT_EQ(system.discards, 0);
    // The next change finds the range used up and starts again at id 1. Ids are now being reused,
    // so the presses still waiting are discarded, exactly once.
    ASSERT_TRUE(settings::update_hotkey_slot(slot, kCtrlAltA, system).value());
    EXPECT_EQ(slot.id, 1);
    EXPECT_EQ(system.discards, 1);
}

TEST(HotkeySlots, PressesFindTheirSlotByIdModifiersAndKey) {
    FakeRegistrar system;
    std::vector<settings::HotkeySlot> slots;
    for (std::size_t i = 0; i < settings::kCommandCount; ++i) slots.push_back(settings::command_hotkey_slot(i));
    ASSERT_TRUE(settings::update_hotkey_slot(slots[1], kCtrlB, system));
    const auto lparam = settings::hotkey_lparam(kCtrlB);
    // The key sits above bit 16 and the modifiers below it; the no-repeat flag is not part of the
    // value.
    EXPECT_EQ(lparam, (0x42ull << 16) | platform::kHotkeyControl);
    EXPECT_EQ(settings::find_command_slot(slots, static_cast<std::uint64_t>(slots[1].id), lparam), 1u);
    // A known id with another combination's value is no match. The command count, one past the
    // last index, stands for "not found".
    EXPECT_EQ(settings::find_command_slot(slots, static_cast<std::uint64_t>(slots[1].id), settings::hotkey_lparam(kCtrlAltA)), settings::kCommandCount);
    EXPECT_EQ(settings::find_command_slot(slots, 9999, lparam), settings::kCommandCount);

    std::vector<settings::QuickActionHotkeySlot> quick;
    for (std::size_t block = 0; block < settings::kQuickActionBlocks; ++block) {
        // Blocks are given out lowest first, so with n blocks in use the next free one is n; once
        // all are in use there is none.
        ASSERT_EQ(settings::free_quick_action_block(quick), block);
        quick.push_back({settings::quick_action_hotkey_slot(block), block, "a" + std::to_string(block), 0});
    }
    EXPECT_FALSE(settings::free_quick_action_block(quick));
}

TEST(HotkeySlots, StoredModifiersMapToTheRegistrationAndBack) {
    // Ctrl and Alt trade places between the stored bits and the registration's.
    EXPECT_EQ(settings::registration_modifiers(settings::kCtrl), platform::kHotkeyNoRepeat | platform::kHotkeyControl);
    EXPECT_EQ(settings::registration_modifiers(settings::kAlt | settings::kWin), platform::kHotkeyNoRepeat | platform::kHotkeyAlt | platform::kHotkeyWin);
    // 0 … 15 covers every combination of the four stored bits. The no-repeat flag added on the way
    // out has to be dropped on the way back for the values to match.
    for (std::uint32_t stored = 0; stored < 16; ++stored) EXPECT_EQ(settings::stored_modifiers(settings::registration_modifiers(stored)), stored);
}

TEST(HotkeyRecording, OnlyTheSettingsWindowTitlesAreAccepted) {
    for (const std::string_view title : {"Lumetra", "Lumetra · 设置", "Lumetra · Settings"}) EXPECT_TRUE(recording_title_accepted(title));
    // Titles are compared whole and by case: a trailing space, a small first letter or a longer
    // name is enough to be refused.
    for (const std::string_view title : {"", "lumetra", "Lumetra · Settings ", "Lumetra Studio", "Terminal"}) {
        EXPECT_FALSE(recording_title_accepted(title)) << title;
    }
}

TEST(HotkeyStatus, SixLinesNameEveryCommandAndFlattenTheMessage) {
    const auto settings = settings::default_settings(settings::SettingsPlaces{"/nonexistent", "/nonexistent"});
    std::string message = "first\nsecond\r\nthird";
    const auto text = hotkey_status_text(settings, false, message, 4242, 77);
    std::vector<std::string> lines;
    // Only text ended by a newline is collected, so finding six lines also shows that the last one
    // is terminated.
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(text.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "version=1");
    EXPECT_EQ(lines[1], "pid=4242");
    EXPECT_EQ(lines[3], "ackCounter=77");
    EXPECT_EQ(lines[4], "ok=false");
    // Each line-break character becomes one space, so "\r\n" leaves two.
    EXPECT_EQ(lines[5], "message=first second  third");
    ASSERT_TRUE(lines[2].starts_with("requested=capture.region:"));
    // Twelve separators divide thirteen entries; the last entry has none after it.
    EXPECT_EQ(std::count(lines[2].begin(), lines[2].end(), ';'), 12);
    EXPECT_TRUE(lines[2].ends_with("pin.group.previous:4:1:49:"));

    // A negative counter is reported as 0, and a message of 2000 characters is cut to 1024.
    const auto long_text = hotkey_status_text(settings, true, std::string(2000, 'x'), 1, -5);
    EXPECT_NE(long_text.find("ackCounter=0\n"), std::string::npos);
    EXPECT_NE(long_text.find("message=" + std::string(1024, 'x') + "\n"), std::string::npos);
    EXPECT_EQ(long_text.find(std::string(1025, 'x')), std::string::npos);
}

}  // namespace
}  // namespace brivanta::resident
