#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "canvas/result_panel_placement.hpp"

namespace brivanta::canvas {
namespace {

using core::RectF;

// Every expected rectangle is worked out by hand: the panel is min(container width − 16, preferred)
// wide, 12 points from the selection, inside the container by 8.
TEST(ResultPanelPlacement, BesideTheSelectionOrInsideTheWindow) {
    struct Case {
        const char* what;
        RectF container, target;
        std::optional<RectF> toolbar;
        float width, height;
        PanelPlacement expected;
    };
    const Case cases[] = {
        {"right of the selection", {0, 0, 1200, 900}, {100, 120, 300, 200}, {}, 480, 480,
         {{412, 120, 480, 480}, PanelSide::right}},
        {"selection hugging the right edge", {0, 0, 1000, 800}, {700, 100, 290, 200}, {}, 480, 480,
         {{208, 100, 480, 480}, PanelSide::left}},
        // Kept above the bottom limit: the top moves up to 792 − 480.
        {"low selection", {0, 0, 1000, 800}, {100, 600, 200, 100}, {}, 480, 480,
         {{312, 312, 480, 480}, PanelSide::right}},
        {"whole window", {0, 0, 1000, 800}, {0, 0, 1000, 800}, {}, 480, 480,
         {{512, 8, 480, 784}, PanelSide::inside}},
        // A toolbar from y 500 under the panel's place: the panel ends 8 above it (392 high).
        {"toolbar below the selection's top", {0, 0, 1200, 900}, {100, 100, 300, 500}, RectF{300, 500, 500, 48}, 340,
         360, {{412, 100, 340, 392}, PanelSide::right}},
        // A toolbar reaching above the selection beside it: the panel goes right of both.
        {"toolbar beside the selection", {0, 0, 1600, 900}, {100, 200, 300, 200}, RectF{350, 150, 200, 400}, 340, 360,
         {{562, 200, 340, 360}, PanelSide::right}},
        // Fallback over a toolbar: 434 points below it against 284 above, so below.
        {"fallback below the toolbar", {0, 0, 1000, 800}, {0, 0, 1000, 800}, RectF{600, 300, 300, 50}, 480, 480,
         {{512, 358, 480, 434}, PanelSide::inside}},
        // Only the 484 points above qualify (234 below is under half of 480).
        {"fallback above the toolbar", {0, 0, 1000, 800}, {0, 0, 1000, 800}, RectF{600, 500, 300, 50}, 480, 480,
         {{512, 8, 480, 484}, PanelSide::inside}},
        // A toolbar of no size is no obstacle.
        {"empty toolbar", {0, 0, 1200, 900}, {100, 120, 300, 200}, RectF{412, 120, 0, 40}, 480, 480,
         {{412, 120, 480, 480}, PanelSide::right}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(place_result_panel(c.container, c.target, c.toolbar, c.width, c.height), c.expected) << c.what;
}

TEST(ResultPanelPlacement, FormulaPanelWidthFollowsTheWindow) {
    EXPECT_EQ(place_formula_panel({0, 0, 600, 700}, {10, 10, 50, 50}, {}).rect.width, 480);
    EXPECT_EQ(place_formula_panel({0, 0, 300, 700}, {10, 10, 50, 50}, {}).rect.width, 284);
}

TEST(QrPopupPlacement, BesideTheAnchorElseCentredOverOrUnderIt) {
    struct Case {
        const char* what;
        float x, y, height, width, container_height;
        core::PointF expected;
    };
    const Case cases[] = {
        {"right of the anchor", 100, 300, 104, 1000, 800, {122, 286}},
        {"100 from the right edge: left", 900, 300, 104, 1000, 800, {598, 286}},
        // Not room below: the card's bottom sits 14 under the anchor.
        {"near the bottom", 100, 750, 134, 1000, 800, {122, 630}},
        {"narrow window: centred below", 200, 50, 134, 400, 300, {60, 72}},
        {"narrow window: centred above", 200, 250, 134, 400, 300, {60, 94}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(place_qr_popup(c.x, c.y, c.height, c.width, c.container_height), c.expected) << c.what;
}

// The inset entry: the container shrunk by 8 (here 8 … 992 across, 8 … 792 down), boxes 12 points
// from the selection; each expected box worked out by hand.
TEST(ResultPanelPlacement, InsetPlacementBesideBelowOrAbove) {
    const RectF container{0, 0, 1000, 800};
    struct Case {
        const char* what;
        RectF target;
        std::vector<RectF> obstacles;
        std::optional<PanelPlacement> expected;
    };
    const Case cases[] = {
        {"right of the selection", {100, 100, 200, 100}, {}, PanelPlacement{{312, 100, 300, 200}, PanelSide::right}},
        {"low selection: top kept inside", {100, 700, 200, 50}, {}, PanelPlacement{{312, 592, 300, 200}, PanelSide::right}},
        {"no room on the right", {700, 100, 280, 100}, {}, PanelPlacement{{388, 100, 300, 200}, PanelSide::left}},
        {"full-width selection: below", {8, 100, 984, 100}, {}, PanelPlacement{{8, 212, 300, 200}, PanelSide::inside}},
        {"full-width low selection: above", {8, 600, 984, 150}, {}, PanelPlacement{{8, 388, 300, 200}, PanelSide::inside}},
        {"toolbar on the right: below", {100, 100, 200, 100}, {{320, 50, 100, 100}},
         PanelPlacement{{100, 212, 300, 200}, PanelSide::inside}},
        {"no clear place", {100, 100, 200, 100}, {{320, 50, 100, 400}}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(place_result_panel_inset(container, c.target, 300, 200, c.obstacles), c.expected) << c.what;
}

TEST(ResultPanelPlacement, InsetPlacementRefusesUnusableInput) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const RectF container{0, 0, 1000, 800}, target{100, 100, 200, 100};
    struct Case {
        const char* what;
        RectF container, target;
        float width, height;
        std::vector<RectF> obstacles;
    };
    const Case cases[] = {
        {"target not finite", container, {nan, 100, 200, 100}, 300, 200, {}},
        {"right edge overflows", {3e38f, 0, 3e38f, 800}, target, 300, 200, {}},
        {"empty container", {0, 0, 0, 800}, target, 300, 200, {}},
        {"empty target", container, {100, 100, 200, 0}, 300, 200, {}},
        {"no preferred width", container, target, 0, 200, {}},
        {"obstacle not finite", container, target, 300, 200, {{inf, 0, 10, 10}}},
        {"wider than the shrunk container", container, target, 985, 200, {}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(place_result_panel_inset(c.container, c.target, c.width, c.height, c.obstacles)) << c.what;
}

}  // namespace
}  // namespace brivanta::canvas
