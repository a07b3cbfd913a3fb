/*
 * Lays out the primary toolbar without a window and checks which entries appear and where they
 * land. laid_out renders the element tree, computes its layout with a fixed text size and collects
 * the bounds by id. The wrapping test feeds it the rectangle from capture_toolbar_placement, so
 * the rows the placement reserves and the rows the layout produces have to agree.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/offscreen_qt.hpp"
#include "toolbar/capture_toolbar.hpp"
#include "toolbar/toolbar_config.hpp"
#include "toolbar/toolbar_layout.hpp"
#include "ui/layout.hpp"

namespace brivanta::toolbar {
namespace {

// Every text measures 6 by 10, which keeps the layout independent of installed fonts.
struct FixedText final : ui::LayoutHost {
    ui::Size measure_text(const ui::Element&, std::optional<float>) override { return {6, 10}; }
    float scroll_offset(const ui::ElementId&) override { return 0; }
};

// The laid-out element of each id.
std::map<std::string, ui::Bounds> laid_out(const ToolbarViewState& view, const core::RectF& rect) {
    auto root = ui::div().size(900, 120).child(render_primary_toolbar(view, rect, {}));
    FixedText host;
    ui::compute_layout(root, {900, 120}, host);
    std::map<std::string, ui::Bounds> out;
    // The lambda is held in a std::function so that it can call itself for the children. Elements
    // without an id are still walked, because their children may have one.
    std::function<void(const ui::Element&)> walk = [&](const ui::Element& e) {
        if (e.id) out[*e.id] = e.bounds;
        for (const auto& c : e.children) walk(c);
    };
    walk(root);
    return out;
}

TEST(PrimaryToolbar, EntriesByViewMode) {
    ToolbarViewState view;
    auto ids = laid_out(view, {10, 10, 704, 48});
    for (const auto id : {"toolbar-grip", "edit", "group-shape", "ocr", "group-recognize", "copy"})
        EXPECT_TRUE(ids.contains(id)) << id;
    EXPECT_FALSE(ids.contains("crop"));
    EXPECT_FALSE(ids.contains("more"));
    EXPECT_FLOAT_EQ(ids["ocr"].size.width, 30);
    // Text recognition and its mode group begin at the same x, so they share one slot.
    EXPECT_FLOAT_EQ(ids["ocr"].origin.x, ids["group-recognize"].origin.x);
    view.edited_image = true;
    // The rectangle is wider here because the edited image adds the crop and more buttons.
    ids = laid_out(view, {10, 10, 900, 48});
    EXPECT_TRUE(ids.contains("crop"));
    EXPECT_TRUE(ids.contains("more"));
}

TEST(PrimaryToolbar, BadgesAndRecognitionModes) {
    // Slots count from 0 and badges from 1, with no badge past 9. With the flag set, numbering
    // moves up by three, so slot 11 shows 14.
    EXPECT_EQ(slot_badge(0, false), "1");
    EXPECT_EQ(slot_badge(8, false), "9");
    EXPECT_EQ(slot_badge(9, false), "");
    EXPECT_EQ(slot_badge(11, true), "14");
    ToolbarViewState view;
    view.recognition_mode = 3;
    EXPECT_EQ(shown_recognition_mode(view), 3);
    view.pin_edit = view.edited_image = true;
    // Mode 3 falls back to 0 while an edited pin is open, but mode 5 remains. The stored mode
    // itself is not changed.
    EXPECT_EQ(shown_recognition_mode(view), 0);
    view.recognition_mode = 5;
    EXPECT_EQ(shown_recognition_mode(view), 5);
    EXPECT_FALSE(smart_mosaic_allowed(view));
}

}  // namespace

TEST(PrimaryToolbar, WrapsIntoTheRowsItsPlacementReserves) {
    testing::start_offscreen_qt();  // the placement measures the property bar's labels
    // A 960-pixel-wide screen at 2x leaves 480 window pixels: the toolbar takes 456 and two rows.
    ToolbarViewState view;
    ToolbarPlacementInput input;
    input.shown_tool = Tool::Rectangle;
    input.screen = {0, 0, 960, 1080};
    input.buttons = toolbar_buttons_for_tools(view.config);
    const auto placed = capture_toolbar_placement(input, {100, 100, 700, 600}, 2, {});
    ASSERT_FLOAT_EQ(placed.toolbar.width, 456);
    // Two rows of 32, one gap of 2 and 16 around them make 82.
    ASSERT_FLOAT_EQ(placed.toolbar.height, 2 * 32 + 2 + 16);
    const auto ids = laid_out(view, placed.toolbar);
    const auto& panel = ids.at("primary-toolbar");
    // Both start at the opposite edge of the panel, so the first button replaces them with its own
    // top.
    float lowest_top = panel.origin.y, highest_top = panel.origin.y + panel.size.height;
    for (const auto& [id, b] : ids) {
        // The panel's own top would otherwise count as the highest button.
        if (id == "primary-toolbar") continue;
        SCOPED_TRACE(id);
        EXPECT_GE(b.origin.x, panel.origin.x);
        EXPECT_LE(b.origin.x + b.size.width, panel.origin.x + panel.size.width);
        EXPECT_GE(b.origin.y, panel.origin.y);
        EXPECT_LE(b.origin.y + b.size.height, panel.origin.y + panel.size.height);
        lowest_top = std::max(lowest_top, b.origin.y);
        highest_top = std::min(highest_top, b.origin.y);
    }
    // The buttons stand on two lines 34 apart (32 high, 2 between lines).
    EXPECT_FLOAT_EQ(lowest_top - highest_top, 34);
}

}  // namespace brivanta::toolbar
