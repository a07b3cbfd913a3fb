#include <gtest/gtest.h>

#include <string>

#include "detection/region_text.hpp"
#include "fake_accessibility.hpp"
#include "fake_window_system.hpp"

namespace brivanta::detection {
namespace {

using platform::ControlType;
using Line = testing::FakeAccessibility::Node::Line;

// The desktop starts left of and below the screen origin, so canvas = screen + (1920, −40).
constexpr core::DesktopRect kDesktop{-1920, 40, 3840, 1080};

core::Rect<std::int32_t> canvas(core::Rect<std::int32_t> screen) {
    return {screen.x + 1920, screen.y - 40, screen.width, screen.height};
}

platform::TopLevelWindow top_level(platform::NativeWindow id, platform::PhysicalRect rect, const char* title,
                                   std::int32_t pid) {
    platform::TopLevelWindow w;
    w.id = id;
    w.rect = w.outer_rect = rect;
    w.title = title;
    w.pid = pid;
    w.client_id = id & ~0xFFFFU;
    w.visible = true;
    return w;
}

// A document window at screen (100, 200) whose text area shows three lines, and a small window of
// another program above its lower right corner.
struct Fixture {
    testing::FakeWindowSystem windows;
    testing::FakeAccessibility tree;
    std::vector<WindowTarget> targets;

    Fixture() {
        windows.windows = {top_level(0x300001, {500, 255, 300, 100}, "Top", 88),
                           top_level(0x200001, {100, 200, 600, 400}, "Doc", 77)};
        targets = list_window_targets(windows, kDesktop);
        add("", "root", {100, 200, 600, 400}, ControlType::window);
        add("root", "area", {110, 210, 500, 300}, ControlType::document).lines = {
            {"alpha\n", {120, 220, 300, 20}}, {"beta\n", {120, 240, 300, 20}}, {"gamma", {120, 260, 400, 20}}};
    }
    testing::FakeAccessibility::Node& add(const std::string& parent, const std::string& key,
                                          platform::PhysicalRect extents, ControlType type) {
        return tree.add(parent, key, extents, type, 77);
    }
    std::vector<RegionTextBlock> read(core::Rect<std::int32_t> screen_selection) {
        const TextQueryContext context{tree, windows, 4242};
        auto result = read_region_text(context, kDesktop, targets, canvas(screen_selection));
        EXPECT_TRUE(result) << result.error().message().zh;
        return result ? std::move(*result) : std::vector<RegionTextBlock>{};
    }
};

std::vector<std::string> texts(const std::vector<RegionTextBlock>& blocks) {
    std::vector<std::string> out;
    for (const auto& b : blocks) out.push_back(b.text);
    return out;
}

TEST(RegionText, VisibleWholeLinesAreReadWithTheirDesktopRectangles) {
    Fixture f;
    ASSERT_EQ(f.targets.size(), 2U);
    ASSERT_EQ(f.targets[0].title, "Top");
    // "gamma" runs under the window above; the other two lines are read, trimmed.
    const auto blocks = f.read({100, 200, 600, 400});
    EXPECT_EQ(blocks, (std::vector<RegionTextBlock>{{"alpha", canvas({120, 220, 300, 20})},
                                                    {"beta", canvas({120, 240, 300, 20})}}));
    // A selection that cuts "alpha" at its right edge keeps only what it holds whole.
    EXPECT_EQ(texts(f.read({100, 200, 300, 55})), std::vector<std::string>{});
    EXPECT_EQ(texts(f.read({100, 235, 500, 30})), (std::vector<std::string>{"beta"}));
}

TEST(RegionText, PasswordsMovedAncestorsAndStuckProvidersGiveNothing) {
    {
        Fixture f;
        f.tree.nodes["area"].password = true;
        EXPECT_TRUE(f.read({100, 200, 600, 400}).empty());
    }
    {
        // The text area moved while its lines were read: none of them counts.
        Fixture f;
        f.tree.nodes["area"].moved_to = platform::PhysicalRect{111, 210, 500, 300};
        EXPECT_TRUE(f.read({100, 200, 600, 400}).empty());
    }
    {
        // A provider whose line cursor does not advance loses its own element only.
        Fixture f;
        f.tree.nodes["area"].stuck_cursor = true;
        f.add("root", "label", {120, 520, 200, 20}, ControlType::text).text = "status ok";
        EXPECT_EQ(texts(f.read({100, 200, 600, 400})), (std::vector<std::string>{"status ok"}));
    }
}

TEST(RegionText, LeafValuesCountOnlyWhenWhollyVisibleAndRepeatsMerge) {
    Fixture f;
    f.add("root", "label", {120, 520, 200, 20}, ControlType::text).text = "  status ok ";
    f.add("root", "twin", {120, 520, 200, 20}, ControlType::text).text = "status ok";
    EXPECT_EQ(texts(f.read({100, 500, 300, 100})), (std::vector<std::string>{"status ok"}));
    // A selection that cuts the label off at its right gets nothing of it.
    EXPECT_TRUE(f.read({100, 500, 150, 100}).empty());
}

TEST(RegionText, LimitsBoundLinesAndTheSelectionMustFitTheDesktop) {
    Fixture f;
    auto& lines = f.tree.nodes["area"].lines;
    lines.clear();
    for (int i = 0; i < 150; ++i) lines.push_back({"l" + std::to_string(i) + "\n", {120, 211 + 2 * i, 100, 2}});
    const auto blocks = f.read({100, 200, 390, 400});
    EXPECT_LE(blocks.size(), 128U);
    EXPECT_GT(blocks.size(), 100U);

    const TextQueryContext context{f.tree, f.windows, 4242};
    const auto outside = read_region_text(context, kDesktop, f.targets, {3800, 0, 100, 10});
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error().message().zh, kSelectionOffCanvasText);
}

}  // namespace
}  // namespace brivanta::detection
