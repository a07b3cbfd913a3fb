#include <gtest/gtest.h>

#include <string>

#include "detection/tree_hit_test.hpp"
#include "fake_accessibility.hpp"

namespace brivanta::detection {
namespace {

using platform::ControlType;
using Node = testing::FakeAccessibility::Node;

constexpr std::uint32_t kApp = 77;
constexpr std::uint32_t kOwnProcess = 4242;
// The desktop starts left of and below the screen origin, so a missing origin subtraction or a
// swapped axis moves every layer.
constexpr core::DesktopRect kDesktop{-1920, 40, 3840, 1080};
constexpr platform::PhysicalRect kWindowScreen{100, 200, 600, 400};
constexpr core::Rect<std::int32_t> kWindowCanvas{100 + 1920, 200 - 40, 600, 400};

Node node(platform::PhysicalRect extents, ControlType type) {
    Node n;
    n.extents = extents;
    n.type = type;
    n.process_id = kApp;
    return n;
}

core::Rect<std::int32_t> canvas(platform::PhysicalRect r) { return {r.x + 1920, r.y - 40, r.width, r.height}; }

struct Walk {
    testing::FakeAccessibility tree;
    ElementChildrenCache cache;
    ProbeBudget budget = ProbeBudget::hover(std::nullopt);

    Walk() { tree.add("", "root", node(kWindowScreen, ControlType::window)); }

    HitTestResult at(core::Point<std::int32_t> screen) {
        HitTestWalk walk{tree, cache, kDesktop, kWindowCanvas, {screen.x + 1920, screen.y - 40},
                         kOwnProcess, budget};
        platform::AccessibleInfo root;
        root.element = tree.window_element(0, kApp, kWindowScreen).value().element;
        root.extents = kWindowScreen;
        root.type = ControlType::window;
        root.process_id = kApp;
        budget.start = std::chrono::steady_clock::now();
        return hit_test_element(walk, root, 0);
    }
};

TEST(TreeHitTest, FindsTheNestedControlInDesktopCoordinates) {
    Walk w;
    w.tree.add("root", "pane", node({110, 210, 300, 200}, ControlType::pane));
    w.tree.add("pane", "button", node({120, 230, 80, 24}, ControlType::button));
    w.tree.add("pane", "edit", node({220, 230, 150, 24}, ControlType::edit));

    const auto result = w.at({130, 240});
    ASSERT_EQ(result.layers.size(), 3u);
    EXPECT_TRUE(result.complete);
    EXPECT_TRUE(result.leaf);
    EXPECT_EQ(result.layers[1].rect, canvas({110, 210, 300, 200}));
    EXPECT_EQ(result.layers[2].rect, canvas({120, 230, 80, 24}));
    EXPECT_EQ(result.layers[2].label, std::optional<std::string>(""));

    // A second query in the same window reads nothing again.
    const int reads = w.tree.family_reads;
    EXPECT_EQ(w.at({230, 240}).layers.back().rect, canvas({220, 230, 150, 24}));
    EXPECT_EQ(w.tree.family_reads, reads + 1);  // only the edit field's own (empty) children
}

TEST(TreeHitTest, TheSmallerCompleteAnswerOfOverlappingSiblingsWins) {
    Walk w;
    w.tree.add("root", "big", node({110, 210, 300, 200}, ControlType::list));
    w.tree.add("big", "item", node({120, 220, 100, 20}, ControlType::list_item));
    w.tree.add("root", "small", node({115, 215, 40, 40}, ControlType::button));
    const auto result = w.at({125, 225});
    EXPECT_TRUE(result.leaf);
    EXPECT_EQ(result.layers.back().rect, canvas({115, 215, 40, 40}));
}

TEST(TreeHitTest, ComparisonRulesDecideInOrder) {
    const auto result = [](bool complete, bool leaf, std::int32_t side, std::size_t extra) {
        HitTestResult r{{}, complete, leaf};
        for (std::size_t i = 0; i < extra; ++i) r.layers.push_back({"", {0, 0, 500, 500}});
        r.layers.push_back({"", {0, 0, side, side}});
        return r;
    };
    struct Case {
        const char* name;
        HitTestResult candidate;
        HitTestResult current;
        bool better;
    };
    const Case cases[] = {
        {"empty candidate", HitTestResult{}, result(true, true, 10, 0), false},
        {"empty current", result(false, false, 10, 0), HitTestResult{}, true},
        {"complete beats a smaller incomplete", result(true, false, 100, 0), result(false, true, 10, 0), true},
        {"smaller area", result(true, false, 10, 0), result(true, true, 11, 0), true},
        {"larger area", result(true, true, 11, 0), result(true, false, 10, 0), false},
        {"leaf at equal area", result(true, true, 10, 0), result(true, false, 10, 3), true},
        {"more layers at equal leaf", result(true, true, 10, 2), result(true, true, 10, 1), true},
        {"same layers", result(true, true, 10, 1), result(true, true, 10, 1), false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_better_probe_result(c.candidate, c.current), c.better) << c.name;
}

TEST(TreeHitTest, SelectedTabAndContainersOffThePointAreExploredAsFallbacks) {
    Walk w;
    // The tab's own rectangle is its header; its page's controls lie outside it.
    auto tab = node({110, 210, 60, 20}, ControlType::tab_item);
    tab.selected = true;
    w.tree.add("root", "tab", tab);
    w.tree.add("tab", "field", node({120, 300, 100, 24}, ControlType::edit));
    const auto result = w.at({130, 310});
    EXPECT_TRUE(result.leaf);
    EXPECT_EQ(result.layers.back().rect, canvas({120, 300, 100, 24}));
    // The tab does not hold the point: its layer is unlabelled, so the final stack skips it.
    EXPECT_FALSE(result.layers[1].label.has_value());
}

TEST(TreeHitTest, MovedElementsAndOwnOverlaysContributeNothing) {
    Walk w;
    w.tree.add("root", "pane", node({110, 210, 300, 200}, ControlType::pane));
    auto moved = node({120, 230, 80, 24}, ControlType::group);
    moved.moved_to = platform::PhysicalRect{121, 230, 80, 24};
    w.tree.add("pane", "moved", moved);
    auto overlay = node({120, 230, 10, 10}, ControlType::button);
    overlay.process_id = kOwnProcess;
    w.tree.add("pane", "overlay", overlay);

    const auto result = w.at({125, 235});
    ASSERT_EQ(result.layers.size(), 2u);  // the window and the pane: neither the moved group nor ours
    EXPECT_EQ(result.layers[1].rect, canvas({110, 210, 300, 200}));
    EXPECT_FALSE(result.complete);  // the overlay left the pane's list incomplete
    EXPECT_FALSE(result.leaf);
}

TEST(TreeHitTest, HugeTreesStopAtTheCapsOfNodesAndCachedElements) {
    // 8 panes a level, 5 levels deep (37,448 nodes), none holding the point: every container is
    // a fallback, so only the caps end the walk. Time is no limit here, however slow the machine.
    const auto huge_tree = [](Walk& w) {
        std::vector<std::string> level{"root"};
        for (int depth = 0; depth < 5; ++depth) {
            std::vector<std::string> next;
            for (const auto& parent : level)
                for (int i = 0; i < 8; ++i)
                    next.push_back(w.tree.add(parent, parent + "/" + std::to_string(i),
                                              node({600, 500, 10, 10}, ControlType::pane)));
            level = std::move(next);
        }
        w.budget.time_limit = std::chrono::hours(1);
    };
    {
        // The hover budget: the children cache fills at 256 elements, after which no subtree is
        // opened; the walk ends far below the node cap.
        Walk w;
        huge_tree(w);
        w.at({150, 250});
        EXPECT_EQ(w.cache.entry_count(), ElementChildrenCache::kMaxEntries);
        EXPECT_LE(w.budget.nodes_visited, 4096u);
        EXPECT_EQ(w.tree.family_reads, static_cast<int>(ElementChildrenCache::kMaxEntries));
    }
    {
        Walk w;
        huge_tree(w);
        w.budget.node_cap = 100;
        const auto result = w.at({150, 250});
        EXPECT_EQ(w.budget.nodes_visited, 100u);
        EXPECT_EQ(w.tree.family_reads, 100);
        EXPECT_FALSE(result.leaf);
    }
}

TEST(TreeHitTest, AStaleTokenCutsTheWalkBeforeAnyRead) {
    Walk w;
    w.tree.add("root", "button", node({120, 230, 80, 24}, ControlType::button));
    auto cells = std::make_shared<ProbeCells>();
    w.budget.token = make_control_query_token(cells, 0);
    cells->generation = 1;
    const auto result = w.at({130, 240});
    EXPECT_EQ(result.layers.size(), 1u);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(w.tree.family_reads, 0);
}

}  // namespace
}  // namespace brivanta::detection
