/*
 * Follows the property bar from a request to its rows. A request and a fold level give an ordered
 * list of tagged entries, each entry has a width, and the layout breaks the list into rows with
 * separators between groups. Widths of the property bar come from a fixed table, so they are
 * compared as exact numbers; labels of the selection bar are measured by the text engine and are
 * compared only with each other or with whole pixels. Label and hint texts follow the interface
 * language at the time of the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/language_scope.hpp"
#include "support/offscreen_qt.hpp"
#include "toolbar/property_items.hpp"

namespace brivanta::toolbar {
namespace {

using K = PropertyItemKind;
using Tag = PropertyGroupTag;

// Drops tags, counts and flags, so that a comparison covers just the choice of items and their
// order.
std::vector<K> kinds(const std::vector<PropertyEntry>& entries) {
    std::vector<K> out;
    for (const auto& e : entries) out.push_back(e.item.kind);
    return out;
}

// The selection bar's labels are measured as the text engine shapes them in the interface font:
// a combining accent adds nothing to its letter, a wide letter is wider than a narrow one, and
// every width is a whole pixel with one pixel to spare.
TEST(PropertyItems, SelectionBarLabelWidthsAreShapedInTheInterfaceFont) {
    testing::start_offscreen_qt();
    EXPECT_EQ(measure_text_width("e\u0301"), measure_text_width("e"));
    EXPECT_GT(measure_text_width("WWWW"), measure_text_width("iiii"));
    EXPECT_EQ(measure_text_width(""), 1);
    for (const auto* label : {"99", "9.5", "100%", "四角", "Mixed"}) {
        const float width = measure_text_width(label);
        EXPECT_EQ(width, std::floor(width)) << label;
        EXPECT_GT(width, 1) << label;
    }
}

// The property bar's widths come from the fixed advance table, whatever fonts are installed.
TEST(PropertyItems, PropertyBarWidthsFollowTheAdvanceTable) {
    // At size 12 a digit takes 7.044, a point 2.892 and a percent sign 10.68, so "100%" is 3 ×
    // 7.044 + 10.68. No Qt start is needed, as the text engine is not asked.
    EXPECT_FLOAT_EQ(estimate_text_width("99", 12), 14.088f);
    EXPECT_FLOAT_EQ(estimate_text_width("9.5", 12), 16.98f);
    EXPECT_FLOAT_EQ(estimate_text_width("100%", 12), 31.812f);
    // The widest of the labels counts, rounded up to a whole pixel: 16.98 gives 17.
    EXPECT_EQ(measure_label_width({"99", "9.5"}), 17);
    EXPECT_EQ(measure_label_width({"100%"}), 32);
    EXPECT_EQ(opacity_sample_width(), 32);
    // "°" and "·" have advances of their own, CJK a full em, anything else 0.6 of it: a combining
    // accent counts as a letter.
    EXPECT_FLOAT_EQ(estimate_text_width("个°·", 10), 10 + 4.08f + 2.41f);
    EXPECT_FLOAT_EQ(estimate_text_width("e\u0301", 10), 5.68f + 6);
    struct Case {
        PropertyItem item;
        float width;
    };
    // Each expected width is the item's text width plus a fixed allowance for the rest of the
    // cell. The text part is mostly the widest sample and not the current value, so a cell keeps
    // its width while its value changes.
    const Case cases[] = {
        {{K::StrokeWidth, 0, false, {}}, 17 + 48},
        {{K::Opacity, 0, false, {}}, 32 + 48},
        {{K::ColorMenu, 0, true, {}}, 32 + 50},
        {{K::ColorMenu, 0, false, {}}, 45},
        {{K::BrushSize, 0, false, {}}, 22 + 48},       // "200": 21.132
        {{K::WatermarkAngle, 0, false, {}}, 32 + 48},  // "-180°": 31.224
        {{K::CornerRadius, 0, false, {}}, 24 + 48},    // "四角": two ems
        {{K::SmartDone, 0, false, {}}, 48 + 22},       // "完成选择"
        // "2 个对象": 10.596 + 36, not rounded.
        {{K::SelectionCount, 2, false, {}}, 46.596f + 18},
        {{K::Hint, 0, false, {PropertyHintKind::Lasso, 0, 0}}, 72 + 12},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(property_item_width(c.item), c.width) << static_cast<int>(c.item.kind);
    // Comes after the loop, whose widths are those of the Chinese labels.
    testing::LanguageScope english{settings::UiLanguage::english};
    EXPECT_EQ(property_item_width({K::SmartDone, 0, false, {}}), 31 + 22);  // "Done": 30.996
}

TEST(PropertyItems, SeveralObjectsWithoutRadius) {
    // Two objects are selected and none of them can have a radius: the radius item is left out and
    // a hint takes its place.
    PropertyBarRequest request{2, 0, Tool::Rectangle, true, false, false, true, false};
    const auto entries = build_property_entries(request, 0);
    EXPECT_EQ(kinds(entries), (std::vector{K::SelectionCount, K::Hint, K::RotationAngle, K::ArrangeMenu, K::DeleteObject}));
    EXPECT_EQ(entries[0].item.count, 2u);
    EXPECT_EQ(property_hint_text(entries[1].item.hint), "所选 2 个对象均不支持圆角");
    testing::LanguageScope english{settings::UiLanguage::english};
    // The same entry, built before the switch, now reads in English: an entry stores the hint's
    // kind and numbers, and the words are chosen when the text is asked for.
    EXPECT_EQ(property_hint_text(entries[1].item.hint), "None of the 2 objects support radius");
    request.radius_capable_count = 1;
    // One capable object is enough to bring the radius item back; the hint moves behind it and
    // gives the share, 1 of 2.
    const auto with_radius = build_property_entries(request, 0);
    EXPECT_EQ(with_radius[1].item.kind, K::CornerRadius);
    EXPECT_EQ(property_hint_text(with_radius[2].item.hint), "Radius applies to 1/2");
}

TEST(PropertyItems, LevelsFoldTheOptions) {
    // The second argument is the number of selected objects. With 0 the items for rotation,
    // arranging and deletion stay away; the cases with 1 below show them at the end.
    const auto rectangle = measuring_request(Tool::Rectangle, 0);
    EXPECT_EQ(kinds(build_property_entries(rectangle, 0)),
              (std::vector{K::ColorPalette, K::StrokeWidth, K::Opacity, K::FillMode, K::LineStyle, K::CornerRadius}));
    EXPECT_EQ(kinds(build_property_entries(rectangle, 2)),
              (std::vector{K::ColorMenu, K::StrokeWidth, K::Opacity, K::FillModeMenu, K::LineStyleMenu, K::CornerRadius}));
    // The last level folds opacity, fill, line style and radius into one style menu. As opacity
    // has lost its own item, the colour menu is flagged, which widens it from 45 to 82.
    const auto level3 = build_property_entries(rectangle, 3);
    EXPECT_EQ(kinds(level3), (std::vector{K::ColorMenu, K::StrokeWidth, K::StyleMenu}));
    EXPECT_TRUE(level3[0].item.flag);
    EXPECT_FALSE(build_property_entries(rectangle, 2)[0].item.flag);
    // There is nothing to fold for the lasso, so every level gives the same list, with a hint at
    // each end.
    for (std::uint8_t level = 0; level <= 3; ++level)
        EXPECT_EQ(kinds(build_property_entries(measuring_request(Tool::Lasso, 0), level)),
                  (std::vector{K::Hint, K::ApplyLasso, K::ClearLasso, K::Hint}));
    EXPECT_EQ(kinds(build_property_entries(measuring_request(Tool::MosaicBrush, 1), 0)),
              (std::vector{K::BlockSize, K::BrushSize, K::EffectKind, K::RegionMode, K::SmartRedact, K::RotationAngle,
                           K::ArrangeMenu, K::DeleteObject}));
    EXPECT_EQ(kinds(build_property_entries(measuring_request(Tool::Text, 1), 1)),
              (std::vector{K::ColorPalette, K::FontSize, K::Opacity, K::FontFamily, K::BoldToggle, K::TextStyleMenu,
                           K::TextOutline, K::TextBackground, K::EditText, K::RotationAngle, K::ArrangeMenu,
                           K::DeleteObject}));
    const auto spotlight = build_property_entries(measuring_request(Tool::Spotlight, 0), 0);
    EXPECT_EQ(kinds(spotlight), (std::vector{K::ColorPalette, K::BorderWidth, K::Dim, K::CornerRadius}));
    EXPECT_FALSE(spotlight[0].item.flag);
    EXPECT_TRUE(build_property_entries(measuring_request(Tool::Watermark, 1), 1)[0].item.flag);
    // A watermark has its own angle item as the last one; the rotation, arrange and delete items
    // do not follow it, though the count is 1.
    EXPECT_EQ(kinds(build_property_entries(measuring_request(Tool::Watermark, 1), 2)).back(), K::WatermarkAngle);
}

TEST(PropertyItems, RowsSeparateGroupsAndWrapWideGroupsItemByItem) {
    // The middle group measures 123 + 4 + 123 = 250. In the expected rows C{true} is a separator
    // and C{false, n} is entry n. At 200 the second font item leaves room for the next group
    // behind a separator: 123 + 17 + 28 = 168.
    const std::vector<PropertyEntry> entries{
        {Tag::Leading, {K::BoldButton, 0, false, {}}},       // 28
        {Tag::ColorAndSizes, {K::FontFamily, 0, false, {}}}, // 123
        {Tag::ColorAndSizes, {K::FontFamily, 0, false, {}}}, // 123
        {Tag::ToolOptions, {K::DeleteObject, 0, false, {}}}, // 28
    };
    using C = PropertyCell;
    // Room for everything: 28 + 17 + 250 + 17 + 28.
    EXPECT_EQ(layout_property_rows(entries, 340),
              (std::vector<PropertyRow>{{C{false, 0}, C{true}, C{false, 1}, C{false, 2}, C{true}, C{false, 3}}}));
    // The middle group (250) does not fit beside the first: a new row, no leading separator; at
    // 200 it wraps item by item.
    EXPECT_EQ(layout_property_rows(entries, 200),
              (std::vector<PropertyRow>{{C{false, 0}}, {C{false, 1}}, {C{false, 2}, C{true}, C{false, 3}}}));
    // No entries give no rows, not one empty row.
    EXPECT_TRUE(layout_property_rows({}, 100).empty());
}

}  // namespace
}  // namespace brivanta::toolbar
