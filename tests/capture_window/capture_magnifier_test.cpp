#include <gtest/gtest.h>

#include "capture_view/view_fixture.hpp"
#include "capture_window/capture_magnifier.hpp"

// The magnifier's read-out from the view's switches, and its pointer taken from the system
// pointer, over the view fixture's two screens placed at desktop (-60, 10).
namespace brivanta::capture_window {
namespace {

TEST(CaptureMagnifier, TheReadOutFollowsTheViewsSwitches) {
    struct Case {
        bool rgb, relative;
        std::optional<image::PixelRect> area;
        canvas::Readout want;
    };
    const Case cases[] = {
        {false, false, std::nullopt, {"#0A7BC3", "( -53 , 13 )"}},  // desktop: origin plus pointer
        {true, false, std::nullopt, {"rgb(10, 123, 195)", "( -53 , 13 )"}},
        {false, true, std::nullopt, {"#0A7BC3", "( 7 , 3 )"}},  // from the canvas origin
        {true, true, image::PixelRect{5, 1, 20, 10}, {"rgb(10, 123, 195)", "( 2 , 2 )"}},  // from the area
    };
    for (const auto& c : cases) {
        auto view = capture_view::testing::pattern_view(c.area);
        view.pointer_position = {7, 3};
        view.hover_keys.rgb_colour = c.rgb;
        view.hover_keys.relative_coordinates = c.relative;
        EXPECT_EQ(canvas::magnifier_readout(magnifier_readout_input(view, 0xFF0A7BC3)), c.want)
            << c.rgb << c.relative << c.area.has_value();
    }
}

TEST(CaptureMagnifier, ThePointerComesFromTheSystemPointerOverTheCanvas) {
    auto view = capture_view::testing::pattern_view();
    view.pointer_position = {1, 1};
    EXPECT_EQ(sync_view_pointer(view, core::Point<std::int32_t>{13, 39}), canvas::PointerSync::moved);
    EXPECT_EQ(view.pointer_position, (core::Point<std::int32_t>{73, 29}));
    EXPECT_EQ(sync_view_pointer(view, core::Point<std::int32_t>{13, 39}), canvas::PointerSync::unchanged);
    // Off the canvas (left of it, below it) or unreadable, the pixel stays.
    for (const auto& cursor : {std::optional(core::Point<std::int32_t>{-61, 20}),
                               std::optional(core::Point<std::int32_t>{0, 50}), std::optional<core::Point<std::int32_t>>{}}) {
        EXPECT_EQ(sync_view_pointer(view, cursor), canvas::PointerSync::lost);
        EXPECT_EQ(view.pointer_position, (core::Point<std::int32_t>{73, 29}));
    }
}

}  // namespace
}  // namespace brivanta::capture_window
