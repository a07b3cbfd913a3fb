/*
 * Tests the query that finds the control under a screen point, using a scripted accessibility tree
 * and window list and a clock moved by hand. The fixture lists its targets once, and each test
 * then changes the tree, the live windows, the token or the clock before it queries. Results are
 * compared as layers, error texts and read counts; the counts show when an answer came from the
 * window cache or a query was refused before the tree was touched.
 */
#include <gtest/gtest.h>

#include <string>

#include "detection/hover_query.hpp"
#include "detection/source_window.hpp"
#include "fake_accessibility.hpp"
#include "fake_window_system.hpp"

namespace brivanta::detection {
namespace {

using namespace std::chrono_literals;
using platform::ControlType;

// Canvas coordinates are screen coordinates less this origin, so screen (200, 300) becomes canvas
// (2120, 260). Both offsets are non-zero and differ, so a missing or swapped subtraction shows.
constexpr core::DesktopRect kDesktop{-1920, 40, 3840, 1080};

// The ids used here are multiples of 0x100000, so the mask leaves them unchanged and each window
// gets its own non-zero client id.
platform::TopLevelWindow live_window(platform::NativeWindow id, std::int32_t x) {
    platform::TopLevelWindow w;
    w.id = id;
    w.rect = {x, 200, 600, 400};
    w.outer_rect = w.rect;
    w.title = "Form " + std::to_string(id);
    w.pid = 77;
    w.client_id = id & 0xFFFF0000u;
    w.visible = true;
    return w;
}

struct Fixture {
    testing::FakeWindowSystem windows;
    testing::FakeAccessibility* tree = nullptr;
    ProbeContext context;
    std::chrono::steady_clock::time_point clock{};
    std::vector<WindowTarget> targets;

    // The context owns the fake tree; the raw pointer is taken before the move so that tests can
    // still edit nodes and read the counters.
    Fixture() {
        auto fake = std::make_unique<testing::FakeAccessibility>();
        tree = fake.get();
        context.accessibility = std::move(fake);
        context.windows = &windows;
        context.own_process = 4242;
        // Captures this, so a fixture must stay where it was built; a copy or move would leave the
        // context reading the old object's clock.
        context.now = [this] { return clock; };
        // Five windows, one more than the cache keeps, at x 100, 110 and so on to 140, all wide
        // enough to hold the points queried below.
        for (std::uint32_t i = 0; i < 5; ++i) windows.windows.push_back(live_window(0x100000u * (i + 1), 100 + 10 * int(i)));
        targets = list_window_targets(windows, kDesktop);
        testing::FakeAccessibility::Node root;
        root.extents = {100, 200, 600, 400};
        root.type = ControlType::window;
        root.process_id = 77;
        tree->add("", "root", root);
        testing::FakeAccessibility::Node button = root;
        button.extents = {200, 300, 80, 24};
        button.type = ControlType::button;
        tree->add("root", "button", button);
    }

    core::Result<ControlProbeResult> query(std::size_t window, core::Point<std::int32_t> screen,
                                           std::optional<ControlQueryToken> token = std::nullopt) {
        return query_control_at_point(context, kDesktop, target(window), screen, std::move(token));
    }
    // Looks the target up by id, so tests needn't know the list's order. The result is
    // dereferenced unchecked: window must be 0 to 4.
    const WindowTarget& target(std::size_t window) {
        const auto id = 0x100000u * static_cast<std::uint32_t>(window + 1);
        return *std::ranges::find(targets, id, &WindowTarget::window);
    }
};

std::string failure(const core::Result<ControlProbeResult>& result) {
    return result ? "ok" : result.error().message().zh;
}

TEST(HoverQuery, AnswersTheControlThenTheWindow) {
    Fixture f;
    const auto result = f.query(0, {210, 310});
    ASSERT_TRUE(result) << failure(result);
    ASSERT_EQ(result->layers.size(), 2u);
    EXPECT_EQ(result->layers[0].rect, (core::Rect<std::int32_t>{200 + 1920, 300 - 40, 80, 24}));
    EXPECT_EQ(result->layers[1].label, std::optional<std::string>("Form 1048576"));
    EXPECT_EQ(result->source, ControlSource::UiaControlView);
    EXPECT_TRUE(result->leaf);
    EXPECT_TRUE(result->complete);
    // Unlike the layer rectangles, the point comes back in screen coordinates.
    EXPECT_EQ(result->point, (core::Point<std::int32_t>{210, 310}));
}

TEST(HoverQuery, PointsOffTheCanvasOrWindowAndStaleTokensFailBeforeAnyRead) {
    Fixture f;
    auto cells = std::make_shared<ProbeCells>();
    // The token is made for generation 0, and moving the shared cells on to 1 makes it stale.
    auto stale = make_control_query_token(cells, 0);
    cells->generation = 1;
    EXPECT_EQ(failure(f.query(0, {-1920 + 3840, 310})), kPointOffCanvasText);  // one right of the last column
    EXPECT_EQ(failure(f.query(0, {90, 310})), kPointOutsideWindowText);
    EXPECT_EQ(failure(f.query(0, {210, 310}, stale)), kQueryCancelledText);
    EXPECT_EQ(f.tree->root_reads, 0);
    EXPECT_EQ(f.tree->family_reads, 0);
}

TEST(HoverQuery, AnElementCoveringTheWindowLeavesTheWindowAlone) {
    Fixture f;
    // The button now has the window's own rectangle, so it adds nothing to the window layer and is
    // dropped.
    f.tree->nodes["button"].extents = {100, 200, 600, 400};
    const auto result = f.query(0, {210, 310});
    ASSERT_TRUE(result) << failure(result);
    EXPECT_EQ(result->layers.size(), 1u);
    EXPECT_EQ(result->source, ControlSource::WindowOnly);
    EXPECT_FALSE(result->leaf);
}

TEST(HoverQuery, ARootOfAnotherProcessIsRefused) {
    Fixture f;
    // The window belongs to process 77, so a root reporting 78 can't be its tree.
    f.tree->nodes["root"].process_id = 78;
    EXPECT_EQ(failure(f.query(0, {210, 310})), kRootProcessText);
}

TEST(HoverQuery, AChangedSourceWindowFailsTheQuery) {
    Fixture f;
    // The target was frozen in the fixture, so one pixel of movement in the live window is enough
    // to fail.
    f.windows.windows[0].outer_rect.y += 1;
    EXPECT_EQ(failure(f.query(0, {210, 310})), kSourceMovedText);
}

TEST(HoverQuery, TheWindowCacheKeepsFourWindowsAndRenewsAfterThirtySeconds) {
    Fixture f;
    ASSERT_TRUE(f.query(0, {210, 310}));
    // Another point in the same window reuses the cached root, so the read count stays at 1.
    ASSERT_TRUE(f.query(0, {220, 310}));
    EXPECT_EQ(f.tree->root_reads, 1);
    EXPECT_EQ(f.context.window_cache.size(), 1u);

    // An entry exactly 30 seconds old has already expired.
    f.clock += 30s;
    ASSERT_TRUE(f.query(0, {220, 310}));
    EXPECT_EQ(f.tree->root_reads, 2);

    // Windows 1 to 4 join window 0, which makes five; the newest goes to the front and window 0 is
    // pushed out.
    for (std::size_t w = 1; w < 5; ++w) ASSERT_TRUE(f.query(w, {250, 310}));
    ASSERT_EQ(f.context.window_cache.size(), 4u);
    EXPECT_EQ(f.context.window_cache.front().target.window, f.target(4).window);
    EXPECT_EQ(f.context.window_cache.back().target.window, f.target(1).window);  // the first one left
}

}  // namespace
}  // namespace brivanta::detection
