#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detection/selection_assist.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::detection {
namespace {

constexpr std::uint32_t kOwnProcess = 4242;
// A desktop whose origin is off the screen origin (a monitor left of the primary), so that a
// missing origin subtraction or a swapped axis shows.
constexpr core::DesktopRect kDesktop{-1920, 40, 3840, 1080};

platform::TopLevelWindow plain_window() {
    platform::TopLevelWindow w;
    w.id = 0x400001;
    w.rect = {100, 200, 640, 480};
    w.outer_rect = {96, 170, 648, 514};  // a 4-px border and a 30-px title bar
    w.title = "Editor";
    w.pid = 77;
    w.client_id = 0x400000;
    w.visible = true;
    return w;
}

std::vector<WindowTarget> read(const platform::TopLevelWindow& window) {
    std::vector<WindowTarget> list;
    read_window_target(window, kDesktop, kOwnProcess, list);
    return list;
}

TEST(WindowTargets, AcceptedWindowIsPlacedOnTheCanvasWithItsIdentity) {
    const auto list = read(plain_window());
    ASSERT_EQ(list.size(), 1u);
    const auto& t = list[0];
    // Canvas x = screen x − desktop x (−1920); canvas y = screen y − 40.
    EXPECT_EQ(t.rect, (core::Rect<std::int32_t>{96 + 1920, 170 - 40, 648, 514}));
    EXPECT_EQ(t.window_rect, (ScreenEdges{96, 170, 96 + 648, 170 + 514}));
    EXPECT_EQ(t.title, "Editor");
    EXPECT_EQ(t.window, 0x400001u);
    EXPECT_EQ(t.process_id, 77u);
    EXPECT_EQ(t.thread_id, 0x400000u);
}

TEST(WindowTargets, FiltersSkipWindowsThatAreNoTarget) {
    struct Case {
        const char* name;
        void (*change)(platform::TopLevelWindow&);
    };
    const Case cases[] = {
        {"hidden or minimised", [](platform::TopLevelWindow& w) { w.visible = false; }},
        {"click-through", [](platform::TopLevelWindow& w) { w.click_through = true; }},
        {"on another desktop", [](platform::TopLevelWindow& w) { w.on_other_desktop = true; }},
        {"owner unknown", [](platform::TopLevelWindow& w) { w.pid = 0; }},
        {"this process", [](platform::TopLevelWindow& w) { w.pid = static_cast<std::int32_t>(kOwnProcess); }},
        {"no client", [](platform::TopLevelWindow& w) { w.client_id = 0; }},
        {"empty window", [](platform::TopLevelWindow& w) { w.outer_rect.width = 0; }},
        {"wholly left of the desktop",
         [](platform::TopLevelWindow& w) { w.outer_rect = {-3000, 100, 1080, 50}; }},
        {"wholly below the desktop",
         [](platform::TopLevelWindow& w) { w.outer_rect = {0, 1120, 50, 50}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = plain_window();
        c.change(w);
        EXPECT_TRUE(read(w).empty());
    }
}

TEST(WindowTargets, FrameFollowsTheVisibleFrameAndIsCutAtTheDesktopEdge) {
    // A client-side decorated window with a 20-px shadow left and 30 px below it, straddling the
    // desktop's right edge (x 1920) and its top (y 40).
    auto w = plain_window();
    w.rect = {1800, 20, 300, 200};
    w.outer_rect = w.rect;
    w.visible_frame = platform::PhysicalRect{1820, 20, 280, 170};
    const auto list = read(w);
    ASSERT_EQ(list.size(), 1u);
    // Visible frame 1820..2100 × 20..190, cut to 1820..1920 × 40..190.
    EXPECT_EQ(list[0].rect, (core::Rect<std::int32_t>{1820 + 1920, 0, 100, 150}));
    EXPECT_EQ(list[0].window_rect, (ScreenEdges{1800, 20, 2100, 220}));

    // An empty declared frame falls back to the whole window.
    w.visible_frame = platform::PhysicalRect{1820, 20, 0, 170};
    EXPECT_EQ(visible_frame_bounds_or(w, {1, 2, 3, 4}), (ScreenEdges{1, 2, 3, 4}));
}

TEST(WindowTargets, CaptionsAreCutAsTheCaptionBufferCutsThem) {
    settings::resolve_ui_language(settings::UiLanguage::chinese);
    EXPECT_EQ(window_caption(""), "窗口");
    settings::resolve_ui_language(settings::UiLanguage::english);
    EXPECT_EQ(window_caption(""), "Window");

    EXPECT_EQ(window_caption(std::string(300, 'a')), std::string(255, 'a'));
    // 254 units, then a character outside the BMP whose second half does not fit.
    EXPECT_EQ(window_caption(std::string(254, 'a') + "\xF0\x9F\x98\x80"),
              std::string(254, 'a') + "\xEF\xBF\xBD");
    EXPECT_EQ(window_caption(std::string(253, 'a') + "\xF0\x9F\x98\x80"),
              std::string(253, 'a') + "\xF0\x9F\x98\x80");
    EXPECT_EQ(window_caption("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
}

TEST(WindowTargets, HitTestTakesTheTopMostAndLeavesRightAndBottomEdgesOut) {
    std::vector<WindowTarget> targets(2);
    targets[0].window = 1;
    targets[0].rect = {10, 20, 30, 40};  // upper window
    targets[1].window = 2;
    targets[1].rect = {0, 0, 100, 100};
    EXPECT_EQ(window_target_at(targets, {10, 20})->window, 1u);
    EXPECT_EQ(window_target_at(targets, {39, 59})->window, 1u);
    EXPECT_EQ(window_target_at(targets, {40, 30})->window, 2u);  // right edge of the upper one
    EXPECT_EQ(window_target_at(targets, {15, 60})->window, 2u);  // its bottom edge
    EXPECT_EQ(window_target_at(targets, {100, 5}), nullptr);
    EXPECT_EQ(window_target_at(targets, {-1, 5}), nullptr);
}

}  // namespace
}  // namespace brivanta::detection
