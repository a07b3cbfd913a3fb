/*
 * Checks how loaded device lists become a selector row and a menu, and how a clicked row id turns
 * back into a device choice. Menu rows are the default followed by the listed devices, with ids
 * built from list positions, so the menu and the id lookup must work on the same lists. The tests
 * cover a saved device that is absent, a failed microphone listing, and lists that were never
 * loaded.
 */
#include <gtest/gtest.h>

#include "recording_window/loaded_device_lists.hpp"
#include "recording_window/recording_device_menu.hpp"
#include "settings/ui_language.hpp"
#include "support/language_scope.hpp"

namespace brivanta::recording_window {
namespace {

using recording::AudioDeviceList;
using recording::AudioDirection;

const AudioDeviceList kOutputs = {{"alsa_output.pci.analog-stereo", "Speakers", AudioDirection::output, true}};
// The ids differ within their last eight characters, so labels get a suffix without a number. The
// current default is second, so its mark cannot be mistaken for a mark on the first row.
const AudioDeviceList kMicrophones = {
    {"alsa_input.usb-Yeti-1B-stereo", "USB Microphone", AudioDirection::input, false},
    {"alsa_input.usb-Yeti-1C-stereo", "USB Microphone", AudioDirection::input, true},
};

// Flattens a menu to its row ids in order, adding "*" to checked rows, so one comparison covers
// order, count and check marks.
std::vector<std::string> ids(const DeviceMenu& menu) {
    std::vector<std::string> out;
    for (const auto& row : menu.rows) out.push_back(row.id + (row.checked ? "*" : ""));
    return out;
}

class RecordingDeviceMenu : public ::testing::Test {
protected:
    testing::LanguageScope english_{settings::UiLanguage::english};
};

TEST_F(RecordingDeviceMenu, AnUnpluggedSavedMicrophoneKeepsItsChoiceWithNoRowChecked) {
    RecordingDeviceLists lists;
    const std::optional<std::string> saved = "alsa_input.usb-Gone";
    // With no list loaded yet, the label cannot say whether the device is present.
    EXPECT_EQ(device_selector_row(lists, DeviceDirection::microphone, saved, false).label, "Saved device");
    ASSERT_TRUE(load_device_lists(lists, kOutputs, kMicrophones));
    const auto selector = device_selector_row(lists, DeviceDirection::microphone, saved, false);
    EXPECT_EQ(selector.id, "rec-input-device");
    EXPECT_EQ(selector.label, "Selected device unavailable");
    const auto menu = device_menu(lists, DeviceDirection::microphone, saved);
    // No entry carries "*": the default row is not checked in place of the absent device, since
    // the saved choice still stands.
    EXPECT_EQ(ids(menu), (std::vector<std::string>{"rec-device-default", "rec-device-0", "rec-device-1"}));
    // The default occupies row 0, so device i sits in row i + 1 while its id says i: rows[1] is
    // "rec-device-0".
    EXPECT_EQ(menu.rows[1].label, "[B-stereo] USB Microphone");
    EXPECT_EQ(menu.rows[2].label, "[C-stereo] USB Microphone (current default)");
    EXPECT_EQ(menu.missing_note, "Saved device unavailable; choice kept");
    EXPECT_FALSE(menu.state_note);
    EXPECT_EQ(menu.fallback_note, "Unavailable fixed devices fall back to default; the saved choice is kept.");
    // A present choice is checked, the default row when none is saved.
    EXPECT_EQ(ids(device_menu(lists, DeviceDirection::microphone, kMicrophones[1].id))[2], "rec-device-1*");
    EXPECT_EQ(ids(device_menu(lists, DeviceDirection::microphone, std::nullopt))[0], "rec-device-default*");
}

TEST_F(RecordingDeviceMenu, AFailedMicrophoneListShowsItsTextInRedWhileTheOutputsStayListed) {
    RecordingDeviceLists lists;
    // The failure text takes the place of the microphone list, and the load still counts as
    // delivered.
    ASSERT_TRUE(load_device_lists(lists, kOutputs, core::BilingualText{"无法列出麦克风", "Cannot list the microphones"}));
    const auto microphones = device_menu(lists, DeviceDirection::microphone, std::nullopt);
    // The default stays selectable even when no device could be listed.
    EXPECT_EQ(ids(microphones), (std::vector<std::string>{"rec-device-default*"}));
    EXPECT_EQ(microphones.state_note, "Cannot list the microphones");
    EXPECT_TRUE(microphones.state_note_is_failure);
    const auto outputs = device_menu(lists, DeviceDirection::system_output, std::nullopt);
    EXPECT_EQ(outputs.title, "System output");
    EXPECT_EQ(ids(outputs), (std::vector<std::string>{"rec-device-default*", "rec-device-0"}));
    EXPECT_EQ(outputs.rows[1].label, "Speakers (current default)");
    EXPECT_FALSE(outputs.state_note);
}

TEST_F(RecordingDeviceMenu, NothingLoadedSaysNoDevicesAndGifMutesTheSelectors) {
    const RecordingDeviceLists lists;
    const auto menu = device_menu(lists, DeviceDirection::system_output, std::nullopt);
    // An empty list also produces a state note, but state_note_is_failure stays false, which
    // separates it from a failed listing.
    EXPECT_EQ(menu.state_note, "No available devices");
    EXPECT_FALSE(menu.state_note_is_failure);
    // The last argument is what disables the row; its label is still filled in.
    const auto selector = device_selector_row(lists, DeviceDirection::system_output, std::nullopt, true);
    EXPECT_EQ(selector.id, "rec-output-device");
    EXPECT_EQ(selector.name, "Output");
    EXPECT_EQ(selector.label, "System default");
    EXPECT_FALSE(selector.enabled);
}

TEST_F(RecordingDeviceMenu, ARowIdChoosesTheDefaultOrThatRowsDevice) {
    RecordingDeviceLists lists;
    ASSERT_TRUE(load_device_lists(lists, kOutputs, kMicrophones));
    const auto mic = DeviceDirection::microphone;
    // The outer optional says whether the id is a menu row at all, the inner one which device it
    // picks. The default row therefore gives a filled outer optional holding an empty inner one,
    // unlike the empty outer result for the ids below.
    EXPECT_EQ(device_choice_of("rec-device-default", lists, mic), std::make_optional(std::optional<std::string>()));
    EXPECT_EQ(device_choice_of("rec-device-1", lists, mic), std::optional<std::optional<std::string>>(kMicrophones[1].id));
    // With two microphones the valid positions are 0 and 1, so 2 is just past the end. The others
    // have trailing text, no number, a negative number, or the id of the selector instead of a
    // row.
    for (const char* id : {"rec-device-2", "rec-device-1x", "rec-device-", "rec-device--1", "rec-output-device"})
        EXPECT_FALSE(device_choice_of(id, lists, mic)) << id;
}

}  // namespace
}  // namespace brivanta::recording_window
