#include <gtest/gtest.h>

#include "capture_view/view_fixture.hpp"
#include "capture_view/magnifier_keys.hpp"
#include "capture_window/capture_magnifier.hpp"
#include "support/offscreen_qt.hpp"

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
        view.pointer.move_to({7, 3});
        view.hover_keys.rgb_colour = c.rgb;
        view.hover_keys.relative_coordinates = c.relative;
        EXPECT_EQ(canvas::magnifier_readout(magnifier_readout_input(view, 0xFF0A7BC3)), c.want)
            << c.rgb << c.relative << c.area.has_value();
    }
}

TEST(CaptureMagnifier, ThePointerComesFromTheSystemPointerOverTheCanvas) {
    auto view = capture_view::testing::pattern_view();
    view.pointer.move_to({1, 1});
    EXPECT_EQ(sync_view_pointer(view, core::Point<std::int32_t>{13, 39}), canvas::PointerSync::moved);
    EXPECT_EQ(view.pointer.position(), (core::Point<std::int32_t>{73, 29}));
    EXPECT_EQ(sync_view_pointer(view, core::Point<std::int32_t>{13, 39}), canvas::PointerSync::unchanged);
    // Off the canvas (left of it, below it) or unreadable, the pixel stays.
    for (const auto& cursor : {std::optional(core::Point<std::int32_t>{-61, 20}),
                               std::optional(core::Point<std::int32_t>{0, 50}), std::optional<core::Point<std::int32_t>>{}}) {
        EXPECT_EQ(sync_view_pointer(view, cursor), canvas::PointerSync::lost);
        EXPECT_EQ(view.pointer.position(), (core::Point<std::int32_t>{73, 29}));
    }
}

void collect_texts(const ui::Element& e, std::vector<std::string>& texts) {
    if (!e.text.empty()) texts.push_back(e.text);
    for (const auto& child : e.children) collect_texts(child, texts);
}

// The magnifier shows the colour C copies: over the captured pointer while it is shown, the
// pointer's pixel, else the desktop's.
TEST(CaptureMagnifier, ShowsTheColourThatCCopies) {
    brivanta::testing::start_offscreen_qt();
    for (const bool with_pointer : {true, false}) {
        SCOPED_TRACE(with_pointer);
        auto view = capture_view::testing::pattern_view();
        view.frozen.set_cursor_overlay(capture_view::CursorOverlay{capture_view::testing::solid_screen(6, 6, {0x30, 0xA0, 0xE0, 0xFF}),
                                                          {20, 10, 6, 6}});
        view.frozen.set_include_cursor(with_pointer);
        view.pointer.move_to({22, 12});
        CaptureMagnifier magnifier;
        const auto shown = magnifier.render(view);
        ASSERT_TRUE(shown);
        std::vector<std::string> texts;
        collect_texts(*shown, texts);
        capture_view::testing::RecordingHost host;
        capture_view::copy_magnifier_colour(view, host);
        ASSERT_TRUE(host.copied_text);
        // The pattern's pixel (22, 12) is B 67, G 62, R 35.
        EXPECT_EQ(*host.copied_text, with_pointer ? "#E0A030" : "#233E43");
        EXPECT_NE(std::find(texts.begin(), texts.end(), *host.copied_text), texts.end());
    }
}

}  // namespace
}  // namespace brivanta::capture_window
