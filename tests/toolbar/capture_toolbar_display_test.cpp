/*
 * Renders the primary toolbar in a real window, clicks its buttons and reads back its pixels. The
 * view state lives in a Host, which the render callback reads on every frame and whose events
 * collect what the clicks send. Drawing fills the registry with element centres, so a frame must
 * be drawn before a centre can be looked up, and again after a state change.
 */
#include <gtest/gtest.h>

#include "toolbar/capture_toolbar.hpp"
#include "toolbar/toolbar_config.hpp"
#include "toolbar/toolbar_layout.hpp"
#include "display_clicks.hpp"
#include "ui/display_fixture.hpp"

namespace brivanta::toolbar {
namespace {

using ToolbarDisplay = ui::testing::UiDisplayTest;

// The callbacks keep a pointer to this object, so it has to outlive every frame and click that
// uses them. The last two events are left empty.
struct Host {
    ToolbarViewState view;
    std::vector<CaptureAction> actions;
    std::vector<std::pair<FlyoutInput, std::uint8_t>> flyout;
    ToolbarEvents events() {
        return {[this](CaptureAction a) { actions.push_back(a); },
                [this](FlyoutInput input, std::uint8_t group) { flyout.emplace_back(input, group); }, {}, {}};
    }
};

core::RectF toolbar_rect() {
    const auto buttons = toolbar_buttons_for_tools(default_toolbar_config());
    const auto widths = toolbar_item_widths(buttons, false);
    // 18 is the 1-pixel border plus 8 of padding on both sides.
    float natural = 18;
    for (const float w : widths) natural += w;
    // One 2-pixel gap stands between neighbours, so there is one fewer than items. The subtraction
    // is unsigned and needs at least one item.
    natural += 2 * static_cast<float>(widths.size() - 1);
    return {10, 10, natural, 48};
}

// The image stores blue first and the result is red, green, blue. Rows are taken to be packed
// without padding, and the point must lie inside the image.
std::array<std::uint8_t, 3> pixel(const ui::ReadbackDone& image, std::uint32_t x, std::uint32_t y) {
    const auto at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.bgra[at + 2], image.bgra[at + 1], image.bgra[at]};
}

TEST_F(ToolbarDisplay, ButtonsRecordTheirCentresAndClicksLeaveAsActions) {
    Host host;
    host.view.registry = std::make_shared<ElementCentreRegistry>();
    const auto rect = toolbar_rect();
    ui::Window& w = open({0, 0, 800, 80}, [&](ui::Window&) {
        return ui::div().size(800, 80).child(render_primary_toolbar(host.view, rect, host.events()));
    });
    draw_frame(w);
    const auto& registry = *host.view.registry;
    for (const auto id : {"primary-toolbar", "toolbar-grip", "edit", "group-shape", "group-eraser", "undo", "redo",
                          "long-capture-primary", "record-primary", "ocr", "group-recognize", "pin", "save", "cancel",
                          "copy"})
        EXPECT_TRUE(registry.find(id)) << id;
    // A fresh screen capture has neither the crop nor the more button.
    EXPECT_FALSE(registry.find("crop"));
    EXPECT_FALSE(registry.find("more"));
    // Grip 14, Edit 32 with 2-pixel gaps, after the 1-pixel border and 8 of padding: Edit's centre.
    EXPECT_FLOAT_EQ(registry.find("edit")->x, 10 + 1 + 8 + 14 + 2 + 16);
    EXPECT_FLOAT_EQ(registry.find("primary-toolbar")->x, rect.x + rect.width / 2);

    click_at(w, *registry.find("undo"));  // nothing to undo: disabled
    click_at(w, *registry.find("edit"));  // Edit while Edit is current adjusts the area
    click_at(w, *registry.find("copy"));
    const auto shapes = *registry.find("group-shape");
    // A group button has two targets around its centre: 7 pixels to the left hits the main part
    // and 15 to the right hits the chevron.
    click_at(w, {shapes.x - 7, shapes.y});   // the main part selects the shown tool
    click_at(w, {shapes.x + 15, shapes.y});  // the chevron toggles the flyout
    // Five clicks leave three actions, because the disabled undo sends nothing and the chevron
    // reports through the flyout event instead.
    EXPECT_EQ(host.actions, (std::vector<CaptureAction>{select_tool_action(Tool::Crop), capture_action(CaptureCommand::Copy),
                                                        select_tool_action(Tool::Rectangle)}));
    EXPECT_EQ(host.flyout.back(), (std::pair{FlyoutInput::ChevronClick, std::uint8_t{0}}));
    host.view.undo_available = true;
    // Undo becomes clickable only once the toolbar has been rendered again with the new state.
    draw_frame(w);
    click_at(w, *registry.find("undo"));
    EXPECT_EQ(host.actions.back(), capture_action(CaptureCommand::Undo));
}

TEST_F(ToolbarDisplay, SwitchingTheThemeRepaintsThePanel) {
    Host host;
    const auto rect = toolbar_rect();
    ui::Window& w = open({0, 0, 800, 80}, [&](ui::Window&) {
        return ui::div().size(800, 80).child(render_primary_toolbar(host.view, rect, host.events()));
    });
    // A point of the panel between the separators' margins: below the buttons' row.
    for (const bool light : {true, false, true}) {
        host.view.light = light;
        draw_frame(w);
        const auto image = read_back(w, {0, 0, 800, 80});
        const auto surface = theme::palette_for(light).surface;
        // The surface colour is packed as 0xRRGGBB, so the shifts by 16 and 8 take out red and
        // green, and the final cast keeps blue.
        EXPECT_EQ(pixel(image, 30, 54), (std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(surface >> 16),
                                                                     static_cast<std::uint8_t>(surface >> 8),
                                                                     static_cast<std::uint8_t>(surface)}))
            << light;
        const auto border = theme::palette_for(light).border;
        // y 10 is the toolbar's top edge, where the border is drawn. Comparing its red channel is
        // enough to tell it from an unpainted edge in this check.
        EXPECT_EQ(pixel(image, 200, 10)[0], static_cast<std::uint8_t>(border >> 16)) << light;
    }
}

}  // namespace
}  // namespace brivanta::toolbar
