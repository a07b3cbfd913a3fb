#include <gtest/gtest.h>

#include "toolbar/toolbar_icons.hpp"
#include "ui/box_model.hpp"
#include "ui/display_fixture.hpp"

namespace brivanta::toolbar {
namespace {

using ToolbarIconsDisplay = ui::testing::UiDisplayTest;

// Pixels of a square of the read-back image that differ from the white background.
int inked_pixels(const ui::ReadbackDone& image, std::uint32_t left, std::uint32_t side) {
    int inked = 0;
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = left; x < left + side; ++x) {
            const auto at = (static_cast<std::size_t>(y) * image.width + x) * 4;
            if (image.bgra[at] < 0xF0 || image.bgra[at + 1] < 0xF0 || image.bgra[at + 2] < 0xF0) ++inked;
        }
    }
    return inked;
}

// An icon from the compiled-in set paints; the same icon from a source without it leaves its
// empty box, so the difference is the drawing.
TEST_F(ToolbarIconsDisplay, EmbeddedIconPaintsWhereAMissingOneLeavesItsBox) {
    const IconSource nothing = [](std::string_view) { return std::shared_ptr<const std::string>(); };
    ui::Window& w = open({0, 0, 40, 20}, [&](ui::Window&) {
        return ui::div()
            .size(40, 20)
            .flex_row()
            .bg(ui::rgb(0xFFFFFF))
            .child(toolbar_icon(icon::kClose, 0x202020, embedded_icons()))
            .child(toolbar_icon(icon::kClose, 0x202020, nothing));
    });
    draw_frame(w);
    const auto image = read_back(w, {0, 0, 40, 20});
    ASSERT_EQ(image.width, 40u);
    EXPECT_GT(inked_pixels(image, 0, 20), 20);
    EXPECT_EQ(inked_pixels(image, 20, 20), 0);
}

}  // namespace
}  // namespace brivanta::toolbar
