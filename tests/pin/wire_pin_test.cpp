/*
 * Checks how one pin record is read and written as JSON, and then the limits that validation puts
 * on its window state, its names and the whole workspace. Reading fills in defaults for some
 * absent keys, and writing spells them out. Reading alone does not make a record valid: ranges
 * such as the zoom are tested by separate checks on the parsed values.
 */
#include <gtest/gtest.h>

#include <string>

#include "pin/workspace/pin_workspace.hpp"
#include "pin/workspace/validation.hpp"
#include "pin/workspace/wire_pin.hpp"

namespace brivanta::pin {
namespace {

// The prefix is followed by three hexadecimal groups of 32, 8 and 16 digits.
constexpr std::string_view kId = "pin-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000001";

// Builds a record without clickThrough, windowSizing, showDropShadow and imageFile, so their
// defaults can be seen. The first argument lands at the end of the state object, the second after
// it. Both have to bring their own leading comma.
std::string pin_text(std::string_view extra_state = "", std::string_view extra = "") {
    return std::string(R"({"id":")") + std::string(kId) +
           R"(","groupId":"0","title":"","status":"active","hidden":false,"placement":{"x":1,"y":2,"width":3,)"
           R"("height":4},"state":{"zoom":1.0,"opacity":255,"locked":false,"topmost":true,"thumbnail":false,)"
           R"("normalZoom":1.0,"turns":0,"flipX":false,"flipY":false,"grayscale":false,"invert":false,"brightness":0)" +
           std::string(extra_state) + "}" + std::string(extra) + R"(,"updatedMs":5})";
}

TEST(WirePin, WritesKeysInOrderWithNullImageAndNoAbsentDocuments) {
    auto pin = read_wire_pin(pin_text());
    ASSERT_TRUE(pin) << pin.error().text();
    EXPECT_FALSE(pin->click_through);
    EXPECT_EQ(pin->window_sizing, WindowSizing::general);
    EXPECT_TRUE(pin->state.show_drop_shadow);
    // The defaults now appear at fixed places among the other keys. A missing image is written as
    // null, while absent documents leave no key at all.
    EXPECT_EQ(write_wire_pin(*pin),
              std::string(R"({"id":")") + std::string(kId) +
                  R"(","groupId":"0","title":"","status":"active","hidden":false,"clickThrough":false,)"
                  R"("placement":{"x":1,"y":2,"width":3,"height":4},"windowSizing":"general","state":{"zoom":1.0,)"
                  R"("opacity":255,"locked":false,"topmost":true,"showDropShadow":true,"thumbnail":false,)"
                  R"("normalZoom":1.0,"turns":0,"flipX":false,"flipY":false,"grayscale":false,"invert":false,)"
                  R"("brightness":0},"imageFile":null,"updatedMs":5})");
    // Spelling out the defaults must not change the record, so reading the written text gives an
    // equal one.
    EXPECT_EQ(read_wire_pin(write_wire_pin(*pin)).value(), *pin);
}

TEST(WirePin, ReadsAndRefusesAsStored) {
    struct Case {
        const char* name;
        std::string text;
        bool reads;
    };
    // Null means absent for the raster document but is an error for the processing history.
    // Unknown keys are skipped with their nested values, both in the record and in its state.
    // White space may follow the record; a second value may not.
    const Case cases[] = {
        {"trailing whitespace", pin_text() + " \n", true},
        {"a second value", pin_text() + "{}", false},
        {"raster document null", pin_text("", R"(,"rasterDocument":null)"), true},
        {"processing history null", pin_text("", R"(,"processingHistory":null)"), false},
        {"unknown key with a list", pin_text(R"(,"junk":[1,[2]])", R"(,"junk":[3])"), true},
        {"sizing in capitals", pin_text("", R"(,"windowSizing":"General")"), false},
        {"opacity 256", pin_text(R"(,"opacity":256)"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_wire_pin(c.text).has_value(), c.reads);
    }
}

TEST(PinWorkspaceValidation, WindowStateLimits) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so the table can hold the
        // change itself.
        void (*change)(WireState&, WirePlacement&);
        bool valid;
    };
    // Most rows come in pairs on the two sides of a limit: 8 passes as zoom and 8.01 fails,
    // opacity 26 passes and 25 fails. The two smallest zoom values are set on normal_zoom, which
    // has the lower bound 0.0001.
    const Case cases[] = {
        {"zoom 8", [](WireState& s, WirePlacement&) { s.zoom = 8.0f; }, true},
        {"zoom 8.01", [](WireState& s, WirePlacement&) { s.zoom = 8.01f; }, false},
        {"zoom 0.0001", [](WireState& s, WirePlacement&) { s.normal_zoom = 0.0001f; }, true},
        {"zoom 0.00009", [](WireState& s, WirePlacement&) { s.normal_zoom = 0.00009f; }, false},
        {"opacity 25", [](WireState& s, WirePlacement&) { s.opacity = 25; }, false},
        {"opacity 26", [](WireState& s, WirePlacement&) { s.opacity = 26; }, true},
        {"turns 4", [](WireState& s, WirePlacement&) { s.turns = 4; }, false},
        {"brightness 101", [](WireState& s, WirePlacement&) { s.brightness = 101; }, false},
        {"width 30000", [](WireState&, WirePlacement& p) { p.width = 30000; }, true},
        {"width 30001", [](WireState&, WirePlacement& p) { p.width = 30001; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WireState state;
        // Each case starts from the same values and changes one field. The negative x is
        // deliberate: the accepted rows show that a pin may lie left of the origin.
        WirePlacement placement{.x = -9, .y = 0, .width = 10, .height = 10};
        c.change(state, placement);
        EXPECT_EQ(check_pin_window_state(state, placement).has_value(), c.valid);
    }
    // 16385 is within the general limit of 30000 but one over the limit for exact captures, so the
    // same placement passes or fails by its sizing alone.
    const WirePlacement wide{.x = 0, .y = 0, .width = 16385, .height = 10};
    EXPECT_TRUE(check_exact_capture_size(WindowSizing::general, wide));
    EXPECT_EQ(check_exact_capture_size(WindowSizing::exact_capture, wide).error().message().zh,
              "截图窗口政策的尺寸超过 16384 像素限制");
}

TEST(PinWorkspaceValidation, NamesCountCharactersAndRefuseControls) {
    // Each of these characters takes four bytes, so the title is 1024 bytes long but only 256
    // characters. It passes, and one more letter fails, which shows that characters are counted
    // and not bytes.
    const std::string astral_256 = [] {
        std::string text;
        for (int i = 0; i < 256; ++i) text += "\xF0\x9F\x98\x80";
        return text;
    }();
    EXPECT_TRUE(check_pin_name(astral_256, kMaxPinTitleCharacters, EmptyName::allowed));
    EXPECT_FALSE(check_pin_name(astral_256 + "a", kMaxPinTitleCharacters, EmptyName::allowed));
    EXPECT_TRUE(check_pin_name("   ", kMaxPinTitleCharacters, EmptyName::allowed));
    // Where an empty name is refused, one made only of spaces counts as empty.
    EXPECT_FALSE(check_pin_name("   ", kMaxGroupNameCharacters, EmptyName::refused));
    EXPECT_FALSE(check_pin_name("a\x7f", kMaxGroupNameCharacters, EmptyName::refused));
    // Both characters begin with the byte C2, so the check has to look at whole characters: U+0085
    // is a control character and U+00A0, the no-break space, is not.
    EXPECT_FALSE(check_pin_name("a\xC2\x85", kMaxGroupNameCharacters, EmptyName::refused));  // U+0085
    EXPECT_TRUE(check_pin_name("a\xC2\xA0", kMaxGroupNameCharacters, EmptyName::refused));   // U+00A0
}

TEST(PinWorkspaceValidation, CountsAndGroups) {
    PinWorkspace workspace = default_pin_workspace();
    EXPECT_TRUE(validate_pin_workspace(workspace));
    // A well-formed id that names no group, so the refusal is about the missing group and not
    // about the form of the id.
    workspace.current_group = "group-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000002";
    EXPECT_EQ(validate_pin_workspace(workspace).error().message().zh, "默认分组或当前分组缺失");
    workspace = default_pin_workspace();
    // Right prefix, but not the digits that have to follow it.
    workspace.groups.push_back({"group-X", "x"});
    EXPECT_EQ(validate_pin_workspace(workspace).error().message().zh, "贴图分组标识无效");
    // All 33 entries share the id 0, yet the number of records is what gets reported.
    workspace.groups.assign(33, {"0", "默认"});
    EXPECT_EQ(validate_pin_workspace(workspace).error().message().zh, "贴图工作区记录数量超过限制");
}

}  // namespace
}  // namespace brivanta::pin
