#include <gtest/gtest.h>

#include <thread>

#include "recording_window/recording_device_lists.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

const std::vector<AudioDevice> kMicrophones = {
    {"alsa_input.usb-Blue_Yeti-00.analog-stereo", "USB Microphone", false},
    {"alsa_input.usb-Rode_NT-00.analog-stereo", "USB Microphone", true},
    {"alsa_input.pci-0000_00_1f.3.analog-stereo", "Built-in Audio", false},
};

RecordingDeviceLists loaded(DeviceListEntry outputs, DeviceListEntry microphones) {
    RecordingDeviceLists lists;
    lists.lists = DeviceListPair{std::move(outputs), std::move(microphones)};
    return lists;
}

class RecordingDeviceListsTest : public ::testing::Test {
protected:
    void SetUp() override { settings::resolve_ui_language(settings::UiLanguage::english); }
};

TEST_F(RecordingDeviceListsTest, TheSelectedLabelSaysWhyASavedDeviceIsNotShown) {
    const std::optional<std::string> saved = "alsa_input.unplugged";
    const auto mic = DeviceDirection::microphone;
    RecordingDeviceLists before;
    EXPECT_EQ(selected_device_label(before, mic, std::nullopt), "System default");
    EXPECT_EQ(selected_device_label(before, mic, saved), "Saved device");
    EXPECT_FALSE(saved_device_missing(before, mic, saved));

    auto unplugged = loaded(std::vector<AudioDevice>{}, kMicrophones);
    EXPECT_EQ(selected_device_label(unplugged, mic, saved), "Selected device unavailable");
    EXPECT_TRUE(saved_device_missing(unplugged, mic, saved));
    EXPECT_FALSE(saved_device_missing(unplugged, mic, kMicrophones[2].id));
    EXPECT_EQ(selected_device_label(unplugged, mic, kMicrophones[2].id), "Built-in Audio");

    unplugged.loader = std::make_shared<DeviceLoaderSlot>();
    EXPECT_EQ(selected_device_label(unplugged, mic, saved), "Loading devices…");

    const auto failed = loaded(std::vector<AudioDevice>{{"out", "Speakers", true}},
                               core::BilingualText{"无法列出", "Cannot list the microphones"});
    EXPECT_EQ(selected_device_label(failed, mic, saved), "Device list unavailable");
    EXPECT_FALSE(saved_device_missing(failed, mic, saved));
    EXPECT_TRUE(device_list(failed, mic).empty());
    EXPECT_EQ(device_list(failed, DeviceDirection::system_output).size(), 1u);
}

TEST_F(RecordingDeviceListsTest, DevicesOfOneNameAreToldApartByTheirIds) {
    EXPECT_EQ(recording_device_label(kMicrophones[0], kMicrophones), "[stereo·1] USB Microphone");
    EXPECT_EQ(recording_device_label(kMicrophones[1], kMicrophones), "[stereo·2] USB Microphone (current default)");
    EXPECT_EQ(recording_device_label(kMicrophones[2], kMicrophones), "Built-in Audio");
    const std::vector<AudioDevice> tails = {{"alsa_output.hdmi_A1B2C3", "HDMI", false},
                                          {"alsa_output.hdmi_D4E5F6", "HDMI", false}};
    EXPECT_EQ(recording_device_label(tails[0], tails), "[A1B2C3] HDMI");
    EXPECT_EQ(recording_device_label(tails[1], tails), "[D4E5F6] HDMI");
}

TEST_F(RecordingDeviceListsTest, TheTickTakesTheLoadersListsOnlyOnceDelivered) {
    RecordingDeviceLists lists = loaded(std::vector<AudioDevice>{}, std::vector<AudioDevice>{});
    EXPECT_FALSE(take_loaded_device_lists(lists));
    lists.loader = std::make_shared<DeviceLoaderSlot>();
    EXPECT_FALSE(take_loaded_device_lists(lists));
    ASSERT_TRUE(lists.loader);  // still waiting
    std::thread loader([slot = lists.loader] {
        std::lock_guard guard(slot->lock);
        slot->result = DeviceListPair{std::vector<AudioDevice>{}, kMicrophones};
    });
    loader.join();
    EXPECT_TRUE(take_loaded_device_lists(lists));
    EXPECT_FALSE(lists.loader);
    EXPECT_EQ(device_list(lists, DeviceDirection::microphone).size(), 3u);
}

}  // namespace
}  // namespace brivanta::recording_window
