/*
 * Checks how audio endpoints are listed and how a stored choice becomes the device to open, on an
 * inventory built in memory. Tests take a fresh value from inventory(), alter what their case
 * needs and pass it to list_endpoints_of, which gives a sorted list or one error, or to
 * resolve_endpoint, which falls back from an unusable choice to the default. The expected texts
 * are compared in full, so a change of wording shows up here too.
 */
#include "recording/audio_devices.hpp"

#include <algorithm>

#include <gtest/gtest.h>

namespace brivanta::recording {
namespace {

using Kind = EndpointError::Kind;

EndpointRecord output(std::string id, std::string description) {
    // The id is copied, not moved, because the last initializer reads it again to build the
    // monitor's name; braces evaluate left to right, so a move here would come first.
    return {id, std::move(description), AudioDirection::output, 1, true, false, false, id + ".monitor"};
}

EndpointRecord input(std::string id, std::string description) {
    return {id, std::move(description), AudioDirection::input, 1, true, false, false, id};
}

// Two outputs share a name and stand in reverse id order, so that a listing that kept the order of
// the inventory would be noticed. The other outputs each have one defect: a blank name, an
// unplugged port or an unusable state.
EndpointInventory inventory() {
    EndpointInventory inv;
    auto unplugged = output("hdmi", "HDMI");
    unplugged.port_unplugged = true;
    auto removed = output("old", "Old");
    removed.usable_state = false;
    removed.state = 0xFFFFFFFF;
    auto monitor = input("speakers-b.monitor", "Monitor of Speakers");
    monitor.monitor = true;
    inv.endpoints = {output("speakers-b", "Speakers"), output("speakers-a", "Speakers"), output("blank", " \u3000\t"),
                     unplugged, removed, input("mic", "Microphone"), monitor};
    inv.default_output = "speakers-b";
    inv.default_input = "mic";
    return inv;
}

std::vector<std::string> ids(const AudioDeviceList& list) {
    std::vector<std::string> out;
    for (const auto& d : list) out.push_back(d.id + "|" + d.name + (d.is_default ? "|default" : ""));
    return out;
}

// "blank" comes last because its id serves as its name and 'b' sorts after 'S' by character code;
// an order that ignored case would put it first. The monitor is an input record, yet the input
// list leaves it out.
TEST(AudioDevices, ListsUsableEndpointsByNameThenId) {
    const auto outputs = list_endpoints_of(inventory(), AudioDirection::output);
    ASSERT_TRUE(outputs) << outputs.error().message().en;
    // A name of white space only shows the id; unplugged and vanishing endpoints are left out.
    EXPECT_EQ(ids(*outputs), (std::vector<std::string>{"speakers-a|Speakers", "speakers-b|Speakers|default", "blank|blank"}));
    const auto inputs = list_endpoints_of(inventory(), AudioDirection::input);
    ASSERT_TRUE(inputs);
    EXPECT_EQ(ids(*inputs), (std::vector<std::string>{"mic|Microphone|default"}));
}

TEST(AudioDevices, NoEndpointsOrNoDefaultIsNotAFailure) {
    const auto none = list_endpoints_of({}, AudioDirection::output);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    auto inv = inventory();
    inv.default_output.reset();
    const auto unmarked = list_endpoints_of(inv, AudioDirection::output);
    ASSERT_TRUE(unmarked);
    EXPECT_TRUE(std::ranges::none_of(*unmarked, &AudioDevice::is_default));
}

// The added output is usable except for its empty id. The listing reports it instead of skipping
// it, so the good endpoints are not returned either.
TEST(AudioDevices, AnUnreadableEndpointFailsTheWholeListing) {
    auto inv = inventory();
    inv.endpoints.push_back(output("", "Nameless"));
    const auto listed = list_endpoints_of(inv, AudioDirection::output);
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error().message().en, "Cannot read an audio output endpoint: Endpoint identity read failed (0x00000003)");
    EXPECT_EQ(listed.error().message().zh, "无法读取音频输出设备：设备标识读取失败（0x00000003）");
}

TEST(AudioDevices, APinnedChoiceGivesWayToTheDefaultAndSaysWhy) {
    struct Case {
        AudioDirection direction;
        EndpointSelection selection;
        std::string used;
        bool is_default;
        std::optional<EndpointError> fallback;
    };
    // The length must be given: without it the string would end at the NUL and become "mic", a
    // valid input that would be kept rather than refused.
    const std::string with_nul("mic\0x", 5);
    const Case cases[] = {
        {AudioDirection::output, std::nullopt, "speakers-b", true, std::nullopt},
        {AudioDirection::output, "speakers-a", "speakers-a", false, std::nullopt},
        {AudioDirection::output, "speakers-b", "speakers-b", true, std::nullopt},
        {AudioDirection::output, "unplugged-usb", "speakers-b", true, EndpointError{Kind::not_found}},
        {AudioDirection::output, "hdmi", "speakers-b", true, EndpointError{Kind::inactive, EndpointStep::state_check, 0x101}},
        {AudioDirection::output, "mic", "speakers-b", true, EndpointError{Kind::wrong_direction, EndpointStep::direction_check, 1}},
        {AudioDirection::input, "speakers-a", "mic", true, EndpointError{Kind::wrong_direction, EndpointStep::direction_check, 0}},
        {AudioDirection::output, "", "speakers-b", true, EndpointError{Kind::invalid_id}},
        {AudioDirection::input, with_nul, "mic", true, EndpointError{Kind::invalid_id}},
        // The loopback of an output is an input: a stored choice of it is kept.
        {AudioDirection::input, "speakers-b.monitor", "speakers-b.monitor", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto resolved = resolve_endpoint(inventory(), c.direction, c.selection);
        ASSERT_TRUE(resolved) << c.selection.value_or("(default)");
        EXPECT_EQ(resolved->device.id, c.used);
        EXPECT_EQ(resolved->device.is_default, c.is_default);
        // The stored choice is reported even when the default stands in for it, so "hdmi" stays
        // the requested id while "speakers-b" is the one used.
        EXPECT_EQ(resolved->requested_id, c.selection);
        EXPECT_EQ(resolved->fallback, c.fallback) << c.selection.value_or("(default)");
    }
    const auto speakers = resolve_endpoint(inventory(), AudioDirection::output, "speakers-a");
    EXPECT_EQ(speakers->record_from, "speakers-a.monitor");
}

// Both the pinned output and the default fail here, and the error names the default's problem. The
// unusable output default has no part in the input case, which fails because no default input is
// set.
TEST(AudioDevices, OnlyAnUnavailableDefaultFailsTheOpening) {
    auto inv = inventory();
    inv.default_output = "old";
    const auto removed = resolve_endpoint(inv, AudioDirection::output, "unplugged-usb");
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().message().en, "The default audio output endpoint is unavailable: The endpoint is disconnected or disabled");
    inv.default_input.reset();
    const auto none = resolve_endpoint(inv, AudioDirection::input, std::nullopt);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message().zh, "默认音频输入设备不可用：设备已不存在");
}

}  // namespace
}  // namespace brivanta::recording
