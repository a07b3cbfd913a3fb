/*
 * Checks the wording and state kept for the recording device lists: the label of the saved choice,
 * the flag for a missing device, and the names that tell devices apart. One test takes a single
 * RecordingDeviceLists from empty, through a successful load, to a reload whose microphone half
 * fails. The reload is held open by a condition variable, so the loading state is observed without
 * timing. The other tests call the labelling functions directly on fixed lists.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "recording_window/loaded_device_lists.hpp"
#include "recording_window/recording_device_lists.hpp"
#include "settings/ui_language.hpp"
#include "support/language_scope.hpp"

namespace brivanta::recording_window {
namespace {

using recording::AudioDevice;
using recording::AudioDeviceList;
using recording::AudioDirection;

// The first two entries share both their name and the last eight characters of their ids, which
// forces the numbered label; the third has a unique name and needs no prefix. Changing an id or
// the order alters the expected labels.
const AudioDeviceList kMicrophones = {
    {"alsa_input.usb-Rode_NT-00.analog-stereo", "USB Microphone", AudioDirection::input, true},
    {"alsa_input.usb-Blue_Yeti-00.analog-stereo", "USB Microphone", AudioDirection::input, false},
    {"alsa_input.pci-0000_00_1f.3.analog-stereo", "Built-in Audio", AudioDirection::input, false},
};

class RecordingDeviceListsTest : public ::testing::Test {
protected:
    // Expected labels are the English texts, so the language is set for the lifetime of each
    // test's fixture.
    testing::LanguageScope english_{settings::UiLanguage::english};
};

TEST_F(RecordingDeviceListsTest, TheSelectedLabelSaysWhyASavedDeviceIsNotShown) {
    const std::optional<std::string> saved = "alsa_input.unplugged";
    const auto mic = DeviceDirection::microphone;
    RecordingDeviceLists lists;
    EXPECT_EQ(selected_device_label(lists, mic, std::nullopt), "System default");
    EXPECT_EQ(selected_device_label(lists, mic, saved), "Saved device");
    // Before anything is loaded, absence from the list proves nothing, so the saved device is not
    // yet called missing.
    EXPECT_FALSE(saved_device_missing(lists, mic, saved));

    // Outputs come first and microphones second. The empty output list does not affect the
    // microphone answers below.
    ASSERT_TRUE(load_device_lists(lists, AudioDeviceList{}, kMicrophones));
    EXPECT_EQ(selected_device_label(lists, mic, saved), "Selected device unavailable");
    EXPECT_TRUE(saved_device_missing(lists, mic, saved));
    EXPECT_FALSE(saved_device_missing(lists, mic, kMicrophones[2].id));
    EXPECT_EQ(selected_device_label(lists, mic, kMicrophones[2].id), "Built-in Audio");

    // While a reload runs the old lists stay and the missing device is said to be loading.
    std::mutex gate;
    std::condition_variable opened;
    bool open = false;
    // The loader waits on locals captured by reference. Until the gate opens, the checks are
    // EXPECTs, because a fatal assertion would return early and leave the loader waiting on them.
    lists.load([&] {
        std::unique_lock lock(gate);
        opened.wait(lock, [&] { return open; });
        return DeviceListPair{AudioDeviceList{{"out", "Speakers", AudioDirection::output, true}},
                              core::BilingualText{"无法列出", "Cannot list the microphones"}};
    });
    EXPECT_FALSE(lists.take_loaded());
    EXPECT_TRUE(lists.loading());
    EXPECT_EQ(selected_device_label(lists, mic, saved), "Loading devices…");
    // The three microphones from the first load are still there during the reload.
    EXPECT_EQ(device_list(lists, mic).size(), 3u);
    // A refresh while the load runs starts no second one.
    bool second_load = false;
    lists.load([&] {
        second_load = true;
        return DeviceListPair{AudioDeviceList{}, AudioDeviceList{}};
    });
    {
        const std::lock_guard lock(gate);
        open = true;
    }
    opened.notify_all();
    // Nothing here polls for completion, so the test relies on this call waiting for the released
    // loader to deliver its pair.
    ASSERT_TRUE(collect_device_lists(lists));
    EXPECT_FALSE(lists.loading());
    EXPECT_EQ(selected_device_label(lists, mic, saved), "Device list unavailable");
    // A failed listing cannot show that the device is gone, so the label blames the list and the
    // missing flag goes back to false.
    EXPECT_FALSE(saved_device_missing(lists, mic, saved));
    EXPECT_TRUE(device_list(lists, mic).empty());
    ASSERT_TRUE(device_list_failure(lists, mic));
    EXPECT_EQ(device_list_failure(lists, mic)->en, "Cannot list the microphones");
    // Each direction carries its own result: the outputs arrive although the microphones failed.
    EXPECT_EQ(device_list(lists, DeviceDirection::system_output).size(), 1u);
    EXPECT_FALSE(second_load);
}

TEST_F(RecordingDeviceListsTest, DevicesOfOneNameAreToldApartByTheLastEightCharactersOfTheirIds) {
    // Both ids end in "g-stereo": numbered by their full ids in byte order, not by list order.
    EXPECT_EQ(recording_device_label(kMicrophones[0], kMicrophones), "[g-stereo·2] USB Microphone (current default)");
    // "Blue_Yeti" sorts before "Rode_NT" in bytes, so the second entry gets number 1.
    EXPECT_EQ(recording_device_label(kMicrophones[1], kMicrophones), "[g-stereo·1] USB Microphone");
    EXPECT_EQ(recording_device_label(kMicrophones[2], kMicrophones), "Built-in Audio");
    // The last six characters agree, the last eight do not.
    const AudioDeviceList hdmi = {{"alsa_output.hdmi-1B-stereo", "HDMI", AudioDirection::output, false},
                                  {"alsa_output.hdmi-1C-stereo", "HDMI", AudioDirection::output, false}};
    // The suffixes "B-stereo" and "C-stereo" already differ, so no number is added.
    EXPECT_EQ(recording_device_label(hdmi[0], hdmi), "[B-stereo] HDMI");
    EXPECT_EQ(recording_device_label(hdmi[1], hdmi), "[C-stereo] HDMI");
}

TEST_F(RecordingDeviceListsTest, AnIdSuffixIsItsLastEightCharacters) {
    // Ids of up to eight characters come back whole. In the last case nine Chinese characters
    // follow "mic-", so the first is dropped too; eight bytes of UTF-8 would instead cut through a
    // character.
    const std::pair<const char*, const char*> cases[] = {
        {"short", "short"},
        {"12345678", "12345678"},
        {"0123456789", "23456789"},
        {"mic-麦克风输入设备甲乙", "克风输入设备甲乙"},  // characters, not bytes
    };
    for (const auto& [id, suffix] : cases) EXPECT_EQ(endpoint_id_suffix(id), suffix) << id;
}

}  // namespace
}  // namespace brivanta::recording_window
