// The clip editor's tools column and tool palette under real pointer clicks and keys: the buttons
// lie where the column's layout puts them, pick tools and open, close and switch palettes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "capture_window/long_clip_tools.hpp"
#include "long_clip_editor_display_fixture.hpp"
#include "support/pattern_image.hpp"

namespace brivanta::capture_window {
namespace {

using annotation::Tool;

class LongClipToolsDisplayTest : public testing::LongClipEditorDisplayTest {
protected:
    void SetUp() override {
        LongClipEditorDisplayTest::SetUp();
        open(::brivanta::testing::asymmetric_pattern(300, 2400), {});
    }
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
