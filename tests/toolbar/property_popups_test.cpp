/*
 * Checks popup sizes and the blend switch by calling the functions directly, without opening a
 * window. The size tests fill a PropertyPopupState by hand and pass it to property_popup_size,
 * which answers with an optional size. The blend test chains with_highlighter_blend calls, feeding
 * one result into the next.
 */
#include <gtest/gtest.h>

#include "toolbar/property_popups.hpp"

namespace brivanta::toolbar {
namespace {

TEST(PropertyPopups, SizesFollowTheToolTheGroupDepthAndTheCompactionLevel) {
    struct Case {
        PopupKind kind;
        Tool tool;
        std::uint64_t depth;
        std::uint8_t level;
        std::optional<core::SizeF> size;
    };
    // Paired rows isolate one input: Arrange grows from 321 to 345 when the group depth goes from
    // 0 to 2, and Colors for the pen grows from 160 to 198 between levels 2 and 3, while the
    // spotlight has 160 at level 3.
    const Case cases[] = {
        {PopupKind::Arrow, Tool::Arrow, 0, 0, core::SizeF{196, 206}},
        {PopupKind::Angle, Tool::Rectangle, 0, 0, core::SizeF{236, 170}},
        {PopupKind::Angle, Tool::Watermark, 0, 0, core::SizeF{236, 136}},
        {PopupKind::Arrange, Tool::Edit, 0, 0, core::SizeF{240, 321}},
        {PopupKind::Arrange, Tool::Edit, 2, 0, core::SizeF{240, 345}},
        {PopupKind::Colors, Tool::Pen, 0, 2, core::SizeF{236, 160}},
        {PopupKind::Colors, Tool::Pen, 0, 3, core::SizeF{236, 198}},
        {PopupKind::Colors, Tool::Spotlight, 0, 3, core::SizeF{236, 160}},
        {PopupKind::CustomColor, Tool::Pen, 0, 0, core::SizeF{252, 356}},
        {PopupKind::Choice, Tool::Pen, 0, 0, core::SizeF{164, 74}},
        {PopupKind::Width, Tool::Pen, 0, 0, std::nullopt},
        {PopupKind::Finish, Tool::Pen, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        PropertyPopupState state;
        state.current_tool = state.effective_tool = c.tool;
        state.row.group_depth = c.depth;
        state.compaction_level = c.level;
        const auto size = property_popup_size(state, c.kind);
        // Ends the test on a mismatch, so c.size is known to hold a value wherever size does
        // below.
        ASSERT_EQ(size.has_value(), c.size.has_value()) << static_cast<int>(c.kind);
        if (size) {
            EXPECT_EQ(size->width, c.size->width) << static_cast<int>(c.kind);
            EXPECT_EQ(size->height, c.size->height) << static_cast<int>(c.kind) << " depth " << c.depth;
        }
    }
}

TEST(PropertyPopups, ToolStyleRowsAreThirtyEightPixelsApart) {
    PropertyPopupState state;
    state.row.request = measuring_request(Tool::Rectangle, 0);
    const auto n = tool_property_items(state.row.request).size();
    // With no items the formula below would shrink to its constant 14 and say nothing about the
    // spacing; three items would give 38 × 3 + 14 = 128.
    ASSERT_GT(n, 0u);
    EXPECT_EQ(property_popup_size(state, PopupKind::ToolStyle)->height, 38.0f * static_cast<float>(n) + 14);
}

TEST(PropertyPopups, TheOverlayBlendDimsAndChoosingItAgainChangesNothing) {
    annotation::AnnotationStyle multiply;
    multiply.highlighter_blend = annotation::HighlighterBlend::Multiply;
    multiply.opacity = 1;
    const auto overlay = with_highlighter_blend(multiply, annotation::HighlighterBlend::Alpha);
    EXPECT_FLOAT_EQ(overlay.opacity, 96.0f / 255.0f);
    // 0.2 is below the 96/255 (about 0.376) that the switch sets, so a repeated choice that reset
    // the opacity would show.
    auto dimmer = overlay;
    dimmer.opacity = 0.2f;
    EXPECT_FLOAT_EQ(with_highlighter_blend(dimmer, annotation::HighlighterBlend::Alpha).opacity, 0.2f);
    EXPECT_FLOAT_EQ(with_highlighter_blend(overlay, annotation::HighlighterBlend::Multiply).opacity, 1.0f);
}

}  // namespace
}  // namespace brivanta::toolbar
