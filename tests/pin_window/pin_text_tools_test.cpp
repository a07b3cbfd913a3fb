// Where the selected-text tools go, and the sweep band of a running recognition.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "pin_window/pin_ocr_overlay.hpp"
#include "pin_window/pin_text_tools.hpp"

namespace brivanta::pin_window {
namespace {

// Corners run clockwise from the top left, with y growing downwards.
ocr::TextLayerQuad rect_quad(float x, float y, float w, float h) {
    return {core::PointF{x, y}, core::PointF{x + w, y}, core::PointF{x + w, y + h}, core::PointF{x, y + h}};
}

// Each case gives one selection and the area the bar may use; an empty placement means no bar is
// shown. The two sizes are 286 × 38 and, when compact, 180 × 64.
TEST(PinTextTools, TheBarGoesBesideTheSelectionInTheVisibleArea) {
    struct Case {
        std::string what;
        ocr::TextLayerQuad selection;
        ViewRect visible;
        std::optional<ViewRect> avoid;
        std::optional<SelectionBarPlacement> placement;
    };
    // The selection spans x 100..200, so the bar's centre is 150; it sits 6 pixels off.
    const auto middle = rect_quad(100, 150, 100, 20);
    // The middle selection covers y 150..170. Above it the bar starts at x 150 − 143 = 7 and y 150
    // − 6 − 38 = 106, below it at y 170 + 6 = 176. The compact bar would span x 60..240, so a 200
    // wide pin pushes it left to 20. The area to avoid at y 90..120 overlaps a bar at 106..144,
    // which sends it below. With the pin filled, the bottom bar stands at y 300 − 38 = 262.
    const std::vector<Case> cases{
        {"a single row above", middle, {0, 0, 400, 300}, std::nullopt, SelectionBarPlacement{7, 106, 286, 38, false}},
        {"a pin narrower than 286: compact, pushed inside", middle, {0, 0, 200, 300}, std::nullopt,
         SelectionBarPlacement{20, 80, 180, 64, true}},
        {"narrower than 180: nothing", middle, {0, 0, 150, 300}, std::nullopt, std::nullopt},
        {"a selection outside what is visible", rect_quad(500, 150, 40, 20), {0, 0, 400, 300}, std::nullopt,
         std::nullopt},
        {"something to avoid above: below", middle, {0, 0, 400, 300}, ViewRect{0, 90, 400, 30},
         SelectionBarPlacement{7, 176, 286, 38, false}},
        {"no room above: below", rect_quad(100, 10, 100, 20), {0, 0, 400, 300}, std::nullopt,
         SelectionBarPlacement{7, 36, 286, 38, false}},
        {"the selection fills the pin: along its bottom", rect_quad(0, 0, 400, 300), {0, 0, 400, 300}, std::nullopt,
         SelectionBarPlacement{57, 262, 286, 38, false}},
        {"... and the top when the bottom is taken", rect_quad(0, 0, 400, 300), {0, 0, 400, 300},
         ViewRect{0, 250, 400, 50}, SelectionBarPlacement{57, 0, 286, 38, false}},
        {"a work area cutting the pin", middle, {50, 0, 350, 300}, std::nullopt,
         SelectionBarPlacement{50, 106, 286, 38, false}},
    };
    for (const auto& c : cases) {
        const std::vector<ocr::TextLayerQuad> quads{c.selection};
        EXPECT_EQ(place_selection_action_bar(quads, c.visible, c.avoid), c.placement) << c.what;
    }
}

// A chosen colour wins over everything. Without one, annotation_colour reaches kind 2 but leaves
// kind 0 at its own yellow.
TEST(PinTextTools, MarkColoursFollowTheChosenColour) {
    SelectedTextToolsLook look;
    EXPECT_EQ(pin_mark_colour(0, look), 0xFFD54Fu);
    EXPECT_EQ(pin_mark_colour(3, look), 0xFF4B5Cu);
    look.annotation_colour = 0x123456;
    EXPECT_EQ(pin_mark_colour(2, look), 0x123456u);
    EXPECT_EQ(pin_mark_colour(0, look), 0xFFD54Fu);
    look.chosen_colour = 0x30B884;
    // All four kinds are tried, including kind 0, which ignored the annotation colour above.
    for (std::uint8_t kind = 0; kind < 4; ++kind) EXPECT_EQ(pin_mark_colour(kind, look), 0x30B884u);
}

TEST(PinOcrOverlay, TheSweepBandRunsDownAndBackEvery1600Milliseconds) {
    using std::chrono::milliseconds;
    // Smoothstep of the triangle wave: a quarter period is half way down.
    struct Case {
        double height;
        milliseconds elapsed;
        SweepBand band;
    };
    // The band travels the height less its own: 500 − 38 = 462 at 800 ms, and 231 at both 400 and
    // 1200 ms, once on the way down and once on the way back. Alpha goes from 72 at the top to 108
    // at the bottom, 90 half way. 2400 ms is 800 ms into the second period, so a height of 100
    // gives 100 − 12 = 88. At height 4 the band fills the pin and has nowhere to move.
    const std::vector<Case> cases{
        {20, milliseconds(0), {0, 6, 72}},
        {500, milliseconds(0), {0, 38, 72}},
        {500, milliseconds(800), {462, 38, 108}},
        {500, milliseconds(400), {231, 38, 90}},
        {500, milliseconds(1200), {231, 38, 90}},
        {500, milliseconds(1600), {0, 38, 72}},
        {100, milliseconds(2400), {88, 12, 108}},
        {4, milliseconds(800), {0, 4, 108}},
    };
    for (const auto& c : cases) {
        const SweepBand got = recognition_sweep_band(c.height, c.elapsed);
        // The offset comes out of floating-point easing, so it is compared with a tolerance; alpha
        // is a whole step and must match exactly.
        EXPECT_NEAR(got.offset, c.band.offset, 1e-6) << c.height << " at " << c.elapsed.count();
        EXPECT_NEAR(got.height, c.band.height, 1e-9) << c.height << " at " << c.elapsed.count();
        EXPECT_EQ(got.alpha, c.band.alpha) << c.height << " at " << c.elapsed.count();
    }
}

}  // namespace
}  // namespace brivanta::pin_window
