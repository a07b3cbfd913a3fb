#include "capture_window/selection_bar.hpp"

#include <gtest/gtest.h>

#include "selection_finish/style.hpp"
#include "settings/ui_language.hpp"
#include "support/language_scope.hpp"

namespace brivanta::capture_window {
namespace {

using selection_finish::SelectionFinishPreset;

class SelectionBarTexts : public ::testing::Test {
protected:
    brivanta::testing::LanguageScope english_{settings::UiLanguage::english};
};

// The position is the area's top-left on the desktop, whose origin may lie left of or above the
// primary screen.
TEST_F(SelectionBarTexts, TheSizeChipNamesSizeAndDesktopPosition) {
    const image::PixelRect area{5, 7, 30, 20};
    EXPECT_EQ(selection_size_text(area), "30 × 20");
    EXPECT_EQ(selection_size_tooltip(area, {-60, 10}), "30 × 20 · (-55, 17) · Click to enter exact position and size");
}

// Card's blur of 16 adds 16 pixels on every side (200 × 100 exports 232 × 132); Raw changes nothing
// and so adds no suffix.
TEST_F(SelectionBarTexts, TheExportSuffixAppearsOnlyWhenTheFinishChangesTheSize) {
    const image::PixelRect area{0, 0, 200, 100};
    auto card = selection_finish::get_selection_finish_preset(SelectionFinishPreset::Card);
    EXPECT_EQ(finish_export_suffix(card, area), " · exports 232 × 132");
    EXPECT_EQ(finish_export_suffix(selection_finish::get_selection_finish_preset(SelectionFinishPreset::Raw), area), "");
    settings::resolve_ui_language(settings::UiLanguage::chinese);
    EXPECT_EQ(finish_export_suffix(card, area), " · 导出 232 × 132");
}

}  // namespace
}  // namespace brivanta::capture_window
