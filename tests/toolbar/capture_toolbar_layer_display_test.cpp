/*
 * Drives the toolbar together with its flyouts and popups in a real window. A click goes from the
 * rendered element through the Host's events, which either change the layer state or append to a
 * log. The next frame is then drawn from the changed state. The log keeps the order of events,
 * which lets the tests require that a flyout or popup closes before its action runs.
 */
#include <gtest/gtest.h>

#include "toolbar/capture_toolbar_layer.hpp"
#include "toolbar/toolbar_config.hpp"
#include "display_clicks.hpp"
#include "ui/display_fixture.hpp"

namespace brivanta::toolbar {
namespace {

using LayerDisplay = ui::testing::UiDisplayTest;

struct Host {
    CaptureLayerState state;
    std::vector<std::string> log;
    CaptureLayerEvents events() {
        CaptureLayerEvents e;
        e.toolbar.run = [this](CaptureAction a) { log.push_back("action " + std::to_string(a)); };
        // Only a chevron click changes the flyout here; other inputs, such as those from moving
        // the pointer, are ignored so they cannot disturb the test.
        e.toolbar.flyout = [this](FlyoutInput input, std::uint8_t group) {
            if (input == FlyoutInput::ChevronClick) flyout_chevron_click(state.toolbar.flyout, group);
        };
        // The state is changed as well as logged, as the layer only reports the request and leaves
        // closing to its host.
        e.close_flyout = [this] {
            close_flyout(state.toolbar.flyout);
            log.push_back("close");
        };
        return e;
    }
};

TEST_F(LayerDisplay, AChevronOpensItsFlyoutAtTheGroupAndARowClosesItAndSelects) {
    Host host;
    ToolbarPlacementInput input;
    input.shown_tool = Tool::Edit;
    input.screen = {0, 0, 1000, 600};
    input.buttons = toolbar_buttons_for_tools(default_toolbar_config());
    host.state.placement = capture_toolbar_placement(input, {200, 100, 700, 200}, 1, {});
    ui::Window& w = open({0, 0, 1000, 600}, [&](ui::Window&) { return render_capture_toolbar_layer(host.state, host.events()); });
    draw_frame(w);
    auto& registry = *host.state.toolbar.registry;
    const auto group = *registry.find("group-line");
    click_at(w, {group.x + 15, group.y});  // the chevron
    // The open field holds the group's number, and the line group is number 1.
    EXPECT_EQ(host.state.toolbar.flyout.open, 1);
    draw_frame(w);
    draw_frame(w);  // the flyout sits at its anchor from the second frame on
    ASSERT_TRUE(registry.find("toolbar-flyout"));
    ASSERT_TRUE(registry.find("flyout-arrow"));
    ASSERT_TRUE(registry.find("flyout-polyline"));
    // The flyout starts 22 pixels left of the group's centre but no closer than 12 to the window's
    // edge, and the row's centre lies 84 further right.
    EXPECT_NEAR(registry.find("flyout-arrow")->x, std::max(group.x - 22, 12.0f) + 84, 1);
    EXPECT_GT(registry.find("toolbar-flyout")->y, host.state.placement.toolbar.y + host.state.placement.toolbar.height);
    click_at(w, *registry.find("flyout-polyline"));
    // Exactly two entries in this order: the flyout closes first, then the tool is selected.
    EXPECT_EQ(host.log, (std::vector<std::string>{"close", "action " + std::to_string(select_tool_action(Tool::Polyline))}));
    EXPECT_EQ(host.state.toolbar.flyout.open, kNoFlyout);
}

TEST_F(LayerDisplay, TheMorePopupListsToolsAndActions) {
    Host host;
    ToolbarPlacementInput input;
    input.screen = {0, 0, 1000, 700};
    input.buttons = toolbar_buttons_for_tools(default_toolbar_config());
    host.state.placement = capture_toolbar_placement(input, {200, 100, 700, 200}, 1, {});
    // The popup is opened by setting the state directly, so no click precedes the first frame and
    // the log stays empty.
    host.state.toolbar.popup = {PopupKind::Tools, 0};
    ui::Window& w = open({0, 0, 1000, 700}, [&](ui::Window&) { return render_capture_toolbar_layer(host.state, host.events()); });
    draw_frame(w);
    auto& registry = *host.state.toolbar.registry;
    for (const auto id : {"toolbar-popup", "more-tools-tab", "more-actions-tab", "lasso", "smart-regions", "pixel-eraser"})
        EXPECT_TRUE(registry.find(id)) << id;
    host.state.toolbar.popup = {PopupKind::Actions, 0};
    // Grouping is the one command reported as unavailable. It stays listed, as the lookup below
    // shows, but its row does not react.
    host.state.command_available = [](CaptureCommand command) { return command != CaptureCommand::GroupObjects; };
    draw_frame(w);
    for (const auto id : {"delete", "group-objects", "clear", "monitor", "refresh", "theme", "settings"})
        EXPECT_TRUE(registry.find(id)) << id;
    click_at(w, *registry.find("group-objects"));  // unavailable: nothing
    click_at(w, *registry.find("duplicate"));
    // The dead click leaves no trace, not even a close, so both entries come from the duplicate
    // row. 38 is that action in decimal.
    EXPECT_EQ(host.log, (std::vector<std::string>{"close", "action 38"}));
}

}  // namespace
}  // namespace brivanta::toolbar
