/*
 * Checks how an arrow's style fields map to the preset shown in the toolbar and back, and how the
 * popup strips report what is checked or disabled. The arrow tables fill a fresh style for each
 * row, call the mapping and compare the outcome with the row's expected values. with_arrow_preset
 * returns a changed copy, while choose_arrow_ends edits the style in place, so its fields are read
 * only after the call. Separate tables cover the custom colour swatch and the names behind the
 * icon ids and share no state with the arrow cases.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/language_scope.hpp"
#include "toolbar/arrow_presets.hpp"
#include "toolbar/text_property_popups.hpp"
#include "toolbar/toolbar_icons.hpp"

namespace brivanta::toolbar {
namespace {

using annotation::AnnotationStyle;
using annotation::ArrowHead;

// The ends are judged before the head: with no head at either end, a Dart style still shows as
// Line. With only the end set, the head decides between Arrow, SolidArrow and DartArrow.
TEST(ArrowPresets, TheShownPresetFollowsTheEndsThenTheHead) {
    struct Case {
        ArrowHead head;
        bool start, end;
        ArrowPreset shown;
    };
    const Case cases[] = {
        {ArrowHead::Dart, false, false, ArrowPreset::Line},
        {ArrowHead::Open, false, true, ArrowPreset::Arrow},
        {ArrowHead::Open, true, false, ArrowPreset::DoubleArrow},  // a start head alone counts as double
        {ArrowHead::Triangle, false, true, ArrowPreset::SolidArrow},
        {ArrowHead::Triangle, true, true, ArrowPreset::SolidDoubleArrow},
        {ArrowHead::Dart, false, true, ArrowPreset::DartArrow},
    };
    for (const auto& c : cases) {
        AnnotationStyle style;
        style.arrow_head = c.head;
        style.arrow_start = c.start;
        style.arrow_end = c.end;
        // The streamed values identify the failing row by the head's number followed by the two
        // end flags.
        EXPECT_EQ(current_arrow_preset(style), c.shown) << static_cast<int>(c.head) << c.start << c.end;
        // Choosing the shown preset again gives a style that shows the same.
        EXPECT_EQ(current_arrow_preset(with_arrow_preset(style, c.shown)), c.shown);
    }
}

// Dashing is lost for good once a style passes through the Dart: the flag is cleared in the
// returned style and no earlier value is kept to restore. Choosing Arrow leaves the flag as it
// finds it, so the same preset gives a dashed line from the first style and a solid one from the
// second.
TEST(ArrowPresets, OnlyTheDartTurnsDashingOff) {
    AnnotationStyle dashed;
    dashed.dashed = true;
    EXPECT_TRUE(with_arrow_preset(dashed, ArrowPreset::Arrow).dashed);
    const auto dart = with_arrow_preset(dashed, ArrowPreset::DartArrow);
    EXPECT_FALSE(dart.dashed);
    EXPECT_FALSE(with_arrow_preset(dart, ArrowPreset::Arrow).dashed);
}

TEST(ArrowPresets, ThePreviewRunsAcrossTheIconThreePixelsInWithHeadsAtTheRightEnds) {
    // A 30 × 16 icon: the shaft from x 3 to 27 at y 8; a single arrow has its head at the right
    // end only, a double arrow at both.
    const auto extent = [](const vector::VectorPath& path) {
        // The bounds start reversed so that the first point replaces both. A path without fills
        // would return 1e9 and -1e9, which fail the range checks below instead of passing by luck.
        float lo = 1e9f, hi = -1e9f;
        for (const auto& polygon : path.fills)
            for (const auto& p : polygon) {
                lo = std::min(lo, p.x);
                hi = std::max(hi, p.x);
            }
        return std::pair{lo, hi};
    };
    // Starting from a default style leaves the preset to decide the head and the ends. The last
    // two arguments are the icon's width and height, so the right tip is expected at 30 - 3 = 27.
    const auto single = arrow_preset_geometry(with_arrow_preset({}, ArrowPreset::SolidArrow), 30, 16);
    ASSERT_FALSE(single.fills.empty());
    const auto [single_lo, single_hi] = extent(single);
    EXPECT_NEAR(single_hi, 27, 0.01);
    // 15 is half the icon's width; a head at the left end would have points near x 3 and pull the
    // minimum below it.
    EXPECT_GT(single_lo, 15);  // nothing at the left end
    const auto both = arrow_preset_geometry(with_arrow_preset({}, ArrowPreset::SolidDoubleArrow), 30, 16);
    const auto [both_lo, both_hi] = extent(both);
    EXPECT_NEAR(both_lo, 3, 0.01);
    EXPECT_NEAR(both_hi, 27, 0.01);
    // Head points may lie up to 4 pixels from y 8, so they stay between 4 and 12, inside the
    // icon's height of 16.
    for (const auto& polygon : both.fills)
        for (const auto& p : polygon) EXPECT_NEAR(p.y, 8, 4) << "heads centred on the icon's middle";
    // The shaft is held as a segment and not as a fill, which is why extent measured the heads
    // alone. front() needs at least one segment to exist.
    EXPECT_FLOAT_EQ(both.segments.front().from.y, 8);
}

TEST(ArrowPresets, StripsExplainTheOptionsThatCannotBeChosen) {
    const auto rows = [](std::size_t n) {
        std::vector<PopupPanelRow> out(n);
        // Rows start checked so that a builder that sets the chosen flag but never clears the
        // others would fail.
        for (auto& row : out) row.checked = true;  // the builders decide
        return out;
    };
    // Neither end has a head: every head is disabled with the hint, none checked.
    for (const auto& row : arrow_head_items(rows(3), true, ArrowHead::Triangle)) {
        EXPECT_FALSE(row.checked);
        EXPECT_TRUE(row.disabled_reason);
    }
    // With false as the second argument a head is present, so the style's own head picks the row:
    // Dart is the third.
    const auto heads = arrow_head_items(rows(3), false, ArrowHead::Dart);
    // The extra parentheses keep the commas in the braced lists from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<bool>{heads[0].checked, heads[1].checked, heads[2].checked}),
              (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(heads[0].disabled_reason);

    struct Case {
        bool brush;
        Tool tool;
        std::uint64_t selected;
        // An empty hint means the row can be chosen. The box hint belongs to row 0 and the brush
        // hint to row 1.
        std::optional<std::string> box_hint, brush_hint;
    };
    const Case cases[] = {
        {true, Tool::LocalFill, 0, "Fill is brush-only", std::nullopt},
        {false, Tool::Mosaic, 2, std::nullopt, "Drawn objects keep their area"},
        {true, Tool::BlurBrush, 0, std::nullopt, std::nullopt},
    };
    // The hints are compared as English text, so this scope has to stay alive while the builder
    // runs. The checks above only ask whether a hint exists and work in any language.
    const testing::LanguageScope english{settings::UiLanguage::english};
    for (const auto& c : cases) {
        const auto region = region_mode_items(rows(2), c.brush, c.tool, c.selected);
        // The two rows are exclusive and follow the brush flag, whether or not one of them is
        // disabled.
        EXPECT_EQ(region[0].checked, !c.brush);
        EXPECT_EQ(region[1].checked, c.brush);
        EXPECT_EQ(region[0].disabled_reason, c.box_hint) << static_cast<int>(c.tool);
        EXPECT_EQ(region[1].disabled_reason, c.brush_hint) << static_cast<int>(c.tool);
    }
}

// The answer depends on the decoration as well as the colour: 0xFF4B5C is a preset for the outline
// but custom for the background, while 0xFFD34D is a preset for both.
TEST(TextDecorations, TheCustomSwatchIsActiveForColoursBesideThePresets) {
    struct Case {
        TextDecoration decoration;
        std::uint32_t colour;
        bool custom;
    };
    const Case cases[] = {
        {TextDecoration::Outline, 0xFFD34D, false}, {TextDecoration::Outline, 0xFF4B5C, false},
        {TextDecoration::Outline, 0x5796FF, true},  {TextDecoration::Background, 0xFFD34D, false},
        {TextDecoration::Background, 0xFF4B5C, true}, {TextDecoration::Background, 0x161B22, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_decoration_custom_active(c.decoration, c.colour), c.custom) << std::hex << c.colour;
}

TEST(ToolbarIcons, NamedIconsDrawTheirOwnAssets) {
    const std::pair<ToolbarIcon, std::string_view> icons[] = {
        {icon::kItalic, "italic"},         {icon::kUnderline, "underline"},      {icon::kStrike, "strike"},
        {icon::kAlignLeft, "align-left"},  {icon::kAlignCenter, "align-center"}, {icon::kAlignRight, "align-right"},
        {icon::kOpacity, "opacity"},       {icon::kRadius, "radius"},           {icon::kRotateLeft, "rotate-left"},
        {icon::kRotateRight, "rotate-right"}, {icon::kFillStroke, "fill-stroke"}, {icon::kFillSolid, "fill-solid"},
        {icon::kLineSolid, "line-solid"},  {icon::kLineDash, "line-dash"},      {icon::kBlendMultiply, "blend-multiply"},
        {icon::kBlendAlpha, "blend-alpha"}, {icon::kSmooth, "smooth"},          {icon::kLine, "line"},
    };
    for (const auto& [id, name] : icons) EXPECT_EQ(toolbar_icon_name(id), name);
}

}  // namespace
}  // namespace brivanta::toolbar

namespace brivanta::toolbar {
namespace {

// The Dart cannot have heads at both ends, so asking for both turns it into Open and the dashes
// survive. Asking for one end keeps the Dart, clears the start and drops the dashes. Asking for
// none keeps the Dart as the stored head and leaves the dashes, since no head is drawn.
TEST(ArrowEnds, ADartStaysOneWayAndLosesItsDashesOnlyWhenItKeepsAHead) {
    using annotation::ArrowHead;
    struct Ends {
        ArrowHead head;
        bool start, end, dashed;
    };
    const struct {
        const char* why;
        // 0 asks for no head, 1 for a head at the end only and 2 for heads at both ends.
        std::uint8_t choice;
        Ends before, after;
        // The expected return value, true when the style still holds the Dart after the choice,
        // even with both ends off.
        bool dart;
    } cases[] = {
        {"both ends on a dashed dart", 2, {ArrowHead::Dart, false, true, true}, {ArrowHead::Open, true, true, true}, false},
        {"one end on a dashed dart", 1, {ArrowHead::Dart, true, true, true}, {ArrowHead::Dart, false, true, false}, true},
        {"no head on a dashed dart", 0, {ArrowHead::Dart, false, true, true}, {ArrowHead::Dart, false, false, true}, true},
        {"both ends on a dashed solid head", 2, {ArrowHead::Triangle, false, false, true},
         {ArrowHead::Triangle, true, true, true}, false},
    };
    for (const auto& row : cases) {
        annotation::AnnotationStyle style;
        style.arrow_head = row.before.head;
        style.arrow_start = row.before.start;
        style.arrow_end = row.before.end;
        style.dashed = row.before.dashed;
        EXPECT_EQ(choose_arrow_ends(row.choice, style), row.dart) << row.why;
        EXPECT_EQ(style.arrow_head, row.after.head) << row.why;
        EXPECT_EQ(style.arrow_start, row.after.start) << row.why;
        EXPECT_EQ(style.arrow_end, row.after.end) << row.why;
        EXPECT_EQ(style.dashed, row.after.dashed) << row.why;
    }
}

}  // namespace
}  // namespace brivanta::toolbar
