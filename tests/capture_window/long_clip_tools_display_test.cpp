// The clip editor's tools column and tool palette under real pointer clicks and keys: the buttons
// lie where the column's layout puts them, pick tools and open, close and switch palettes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "capture_window/long_clip_editor_window.hpp"
#include "capture_window/long_clip_tools.hpp"
#include "support/pattern_image.hpp"
#include "ui/display_fixture.hpp"
#include "ui/xdotool.hpp"

namespace brivanta::capture_window {
namespace {

using annotation::Tool;

class LongClipToolsDisplayTest : public ui::testing::UiDisplayTest {
protected:
    void SetUp() override {
        UiDisplayTest::SetUp();
        // The default toolbar: Shapes, Lines, Markup, Text, Redact and Erase, grouped.
        auto opened = open_long_clip_editor(*app_, ::brivanta::testing::asymmetric_pattern(300, 2400), false, {},
                                            toolbar::default_toolbar_config());
        ASSERT_TRUE(opened) << opened.error().message().en;
        editor_ = *opened;
        window_ = app_->window(editor_);
        ASSERT_TRUE(window_);
        ASSERT_TRUE(wait_until([&] { return window_->present_serial() > 0; }));
        draw_frame(*window_);
    }

    LongClipEditorProbe probe() {
        auto p = long_clip_editor_probe(*app_, editor_);
        EXPECT_TRUE(p);
        return p.value_or(LongClipEditorProbe{});
    }

    // A real click at a logical point of the editor window.
    void click(float x, float y) {
        const platform::PhysicalRect at = window_->physical_bounds();
        const float s = window_->scale_factor();
        ui::testing::xdotool({"mousemove", std::to_string(at.x + static_cast<int>(x * s)), std::to_string(at.y + static_cast<int>(y * s))});
        spin(100);
        ui::testing::xdotool({"click", "1"});
        spin(200);
        draw_frame(*window_);
    }

    void key(const char* name) {
        window_->dispatch_input(ui::KeyDownEvent{name, "", {}, false});
        draw_frame(*window_);
    }

    // The column (70 px wide below the 48-px top bar, 10 px of padding) holds 49-px buttons 3 px
    // apart: Clip, Select, a divider with 6 px on each side, then the toolbar's entries.
    static constexpr float kColumnX = 35, kSelectY = 48 + 10 + 49 + 3 + 24.5f, kFirstEntryY = 178 + 24.5f;
    // The palette stands 12 px inside the canvas (which starts at x 70, y 48) with 14 px of
    // padding; its 26-px header and 10 px below it come before the first 39-px tool button.
    static constexpr float kFirstPaletteToolX = 70 + 12 + 14 + 64, kFirstPaletteToolY = 48 + 12 + 14 + 26 + 10 + 19.5f;
    static constexpr float kCloseX = 70 + 12 + 288 - 14 - 13, kCloseY = 48 + 12 + 14 + 13;

    ui::WindowHandle editor_;
    ui::Window* window_ = nullptr;
};

TEST_F(LongClipToolsDisplayTest, TheColumnAndThePaletteAnswerRealClicks) {
    ASSERT_EQ(probe().tool, Tool::Crop);
    click(kColumnX, kSelectY);
    EXPECT_EQ(probe().tool, Tool::Edit);
    // The Shapes group opens its palette; × closes it, the group button again opens it.
    click(kColumnX, kFirstEntryY);
    EXPECT_EQ(probe().open_popup, 0);
    if (const char* shot = std::getenv("LUMETRA_CLIP_TOOLS_SHOT")) (void)std::system((std::string("import -window root ") + shot).c_str());
    click(kCloseX, kCloseY);
    EXPECT_EQ(probe().open_popup, long_clip::kNoClipPopup);
    click(kColumnX, kFirstEntryY);
    click(kColumnX, kFirstEntryY);
    EXPECT_EQ(probe().open_popup, long_clip::kNoClipPopup);
    click(kColumnX, kFirstEntryY + 52);  // Lines
    EXPECT_EQ(probe().open_popup, 1);
    click(kColumnX, kFirstEntryY);  // straight to Shapes
    EXPECT_EQ(probe().open_popup, 0);
    // Its first tool is the rectangle: picking it closes the palette, and the clip is untouched.
    click(kFirstPaletteToolX, kFirstPaletteToolY);
    EXPECT_EQ(probe().tool, Tool::Rectangle);
    EXPECT_EQ(probe().open_popup, long_clip::kNoClipPopup);
    EXPECT_TRUE(probe().clip.cuts.empty());
}

TEST_F(LongClipToolsDisplayTest, DigitsLettersAndEscapeWorkTheColumn) {
    key("0");
    EXPECT_EQ(probe().open_popup, kClipLibraryPalette);
    // Escape closes the palette and leaves the editor open.
    key("escape");
    EXPECT_EQ(probe().open_popup, long_clip::kNoClipPopup);
    EXPECT_TRUE(app_->window(editor_));
    key("4");  // the second entry: Lines
    EXPECT_EQ(probe().open_popup, 1);
    key("9");
    EXPECT_EQ(probe().tool, Tool::Lasso);
    EXPECT_EQ(probe().open_popup, long_clip::kNoClipPopup);
    key("x");
    EXPECT_EQ(probe().tool, Tool::Text);
    // "o" is the lasso only in a plain capture; here it picks nothing.
    key("o");
    EXPECT_EQ(probe().tool, Tool::Text);
    key("1");
    EXPECT_EQ(probe().tool, Tool::Crop);
    // A held Escape does nothing after its first press: the editor stays.
    window_->dispatch_input(ui::KeyDownEvent{"escape", "", {}, true});
    spin(200);
    EXPECT_TRUE(app_->window(editor_));
}

}  // namespace
}  // namespace brivanta::capture_window
