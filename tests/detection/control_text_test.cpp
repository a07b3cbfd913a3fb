#include <gtest/gtest.h>

#include <string>

#include "detection/control_text.hpp"
#include "fake_accessibility.hpp"
#include "fake_window_system.hpp"

namespace brivanta::detection {
namespace {

using platform::ControlType;

constexpr core::DesktopRect kDesktop{-1920, 40, 3840, 1080};

// A form at screen (100, 200) with a field inside a group; canvas = screen + (1920, −40).
struct Fixture {
    testing::FakeWindowSystem windows;
    testing::FakeAccessibility tree;
    std::vector<WindowTarget> targets;

    Fixture() {
        platform::TopLevelWindow w;
        w.id = 0x200001;
        w.rect = w.outer_rect = {100, 200, 600, 400};
        w.title = "Form";
        w.pid = 77;
        w.client_id = 0x200000;
        w.visible = true;
        windows.windows = {w};
        targets = list_window_targets(windows, kDesktop);
        add("", "root", {100, 200, 600, 400}, ControlType::window);
        add("root", "group", {110, 210, 300, 100}, ControlType::group);
        add("group", "field", {120, 220, 200, 30}, ControlType::edit).text = "hello lumetra";
    }
    testing::FakeAccessibility::Node& add(const std::string& parent, const std::string& key,
                                          platform::PhysicalRect extents, ControlType type) {
        return tree.add(parent, key, extents, type, 77);
    }
    std::string read(core::Rect<std::int32_t> screen_selection) {
        const TextQueryContext context{tree, windows, 4242};
        const core::Rect<std::int32_t> selection{screen_selection.x + 1920, screen_selection.y - 40,
                                                 screen_selection.width, screen_selection.height};
        const auto result = read_selection_control_text(context, kDesktop, targets, selection);
        if (!result) return "error: " + result.error().message().zh;
        return result->value_or("<nothing>");
    }
};

TEST(ControlText, AnExactlyMatchingFieldGivesItsTextAndALargerSelectionNothing) {
    Fixture f;
    EXPECT_EQ(f.read({120, 220, 200, 30}), "hello lumetra");
    EXPECT_EQ(f.read({120, 220, 201, 30}), "<nothing>");
}

TEST(ControlText, PasswordFieldsGiveNothingAlsoAsAncestors) {
    {
        Fixture f;
        f.tree.nodes["field"].password = true;
        EXPECT_EQ(f.read({120, 220, 200, 30}), "<nothing>");
    }
    Fixture f;
    f.tree.nodes["field"].password = true;
    f.add("field", "inner", {120, 220, 200, 30}, ControlType::text).text = "secret";
    EXPECT_EQ(f.read({120, 220, 200, 30}), "<nothing>");
}

TEST(ControlText, AMatchingElementWithAChildGivesWayToItsChild) {
    Fixture f;
    f.tree.nodes["group"].text = "group text";
    f.tree.nodes["group"].extents = {120, 220, 200, 30};
    EXPECT_EQ(f.read({120, 220, 200, 30}), "hello lumetra");
}

TEST(ControlText, LengthRuleAndOtherFailures) {
    EXPECT_EQ(check_control_text_length(std::string(16384, 'a')).value(), std::string(16384, 'a'));
    EXPECT_EQ(check_control_text_length(std::string(16385, 'a')).error().message().zh, kTextTooLongText);
    // A character outside the BMP takes two units: 8193 of them are over the limit.
    std::string astral;
    for (int i = 0; i < 8193; ++i) astral += "\xF0\x9F\x98\x80";
    EXPECT_FALSE(check_control_text_length(astral));
    EXPECT_FALSE(check_control_text_length(" \t\n").value().has_value());

    Fixture f;
    f.tree.nodes["field"].text = std::string(16385, 'x');
    EXPECT_EQ(f.read({120, 220, 200, 30}), "error: " + std::string(kTextTooLongText));
    f.windows.windows[0].outer_rect.x += 1;
    EXPECT_EQ(f.read({120, 220, 200, 30}), "error: 控件源窗口已移动，不匹配冻结画面");
    EXPECT_EQ(f.read({-1920, 40, 3841, 10}), "error: " + std::string(kSelectionOffCanvasText));
}

TEST(ControlText, ASelectionPartlyUnderAWindowAboveGivesNothing) {
    Fixture f;
    WindowTarget above = f.targets[0];
    above.rect = {110 + 1920, 210 - 40, 20, 20};  // covers the selection's top-left corner
    above.window = 0x300001;
    std::vector<WindowTarget> stacked{above, f.targets[0]};
    f.targets = stacked;
    EXPECT_EQ(f.read({120, 220, 200, 30}), "<nothing>");
}

}  // namespace
}  // namespace brivanta::detection
