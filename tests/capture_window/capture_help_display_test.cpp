#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "capture_view/editor_setup.hpp"
#include "capture_window_display_fixture.hpp"
#include "../ui/xdotool.hpp"
#include "canvas/capture_hints.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_window/capture_window_root.hpp"
#include "settings/ui_language.hpp"
#include "support/temp_data_dir.hpp"
#include "toolbar/tool_preset_styles.hpp"
#include "toolbar/toolbar_store.hpp"

// The help overlay and the style memory of a capture window driven by XTest: a window over a
// plain 800 × 600 canvas at the top-left corner of the display.
namespace brivanta::capture_window {
namespace {

using ui::testing::xdotool;

std::string at(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

class CaptureHelpDisplay : public testing::CaptureWindowDisplayTest {
protected:
    ui::Window& open_capture(std::optional<image::PixelRect> area, bool remember_styles = false) {
        CaptureWindowServices services;
        services.places = {data_.path(), data_.path() / "quick"};
        ui::Window& window = open_capture_window(plain_canvas(), area, services, [&](capture_view::CaptureViewInput& input) {
            if (!remember_styles) return;
            input.style_memory.data_dir = data_.path();
            input.style_memory.tool_form.name = [](annotation::Tool tool) { return std::string(toolbar::tool_name(tool)); };
            input.style_memory.tool_form.fields = annotation::preset_tree_of;
        });
        draw_frame(window);
        return window;
    }

    void key(const std::string& name, ui::Window& window) {
        xdotool({"key", name});
        spin(50);
        draw_frame(window);
    }

};

bool holds(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Shift+F1 opens the help without an area; a click inside it reaches nothing under it, Escape
// closes it, and over an area F1 opens it again and its close button closes it.
TEST_F(CaptureHelpDisplay, TheHelpOpensWithOrWithoutAnAreaAndCloses) {
    ui::Window& window = open_capture(std::nullopt);
    key("shift+F1", window);
    ASSERT_EQ(view().popup.kind(), toolbar::PopupKind::Help);
    const auto texts = texts_under(window, "capture-help");
    EXPECT_TRUE(holds(texts, "Capture shortcuts"));
    EXPECT_TRUE(holds(texts, "Select an area to save, record or capture a long page. R reads hovered text."));
    EXPECT_TRUE(holds(texts, "Lumetra 0.4.18"));
    EXPECT_TRUE(holds(texts, "Commands and workflows"));

    const auto panel = canvas::capture_help_bounds({{0, 0}, {800, 600}});
    xdotool({"mousemove", at(panel.origin.x + 100), at(panel.origin.y + 200), "click", "1"});
    spin(50);
    draw_frame(window);
    EXPECT_FALSE(capture_view::selection_rect(view())) << "the click stayed in the panel";
    EXPECT_EQ(view().popup.kind(), toolbar::PopupKind::Help);
    key("Escape", window);
    EXPECT_EQ(view().popup.kind(), toolbar::PopupKind::None);
    EXPECT_FALSE(view().session.closing());

    capture_view::set_selection(view(), image::PixelRect{100, 100, 300, 200});
    key("F1", window);
    ASSERT_EQ(view().popup.kind(), toolbar::PopupKind::Help);
    EXPECT_TRUE(holds(texts_under(window, "capture-help"), "Area selected. Input, parameters and recognition panels take priority."));
    // The close button stands at the panel's top-right corner, inside its padding.
    xdotool({"mousemove", at(panel.origin.x + panel.size.width - 30), at(panel.origin.y + 25), "click", "1"});
    ASSERT_TRUE(wait_until([&] { return !view().popup.is_open(); }));
    EXPECT_EQ(capture_view::selection_rect(view()), (image::PixelRect{100, 100, 300, 200}));
}

// The help's list is longer than the panel: the wheel over it scrolls it, and so do Down and
// Up (a line), End (to the end, where it stops) and Home (back to the start); the capture's own
// wheel and keys take none of it.
TEST_F(CaptureHelpDisplay, TheHelpScrollsWithTheWheelAndTheKeys) {
    ui::Window& window = open_capture(image::PixelRect{100, 100, 300, 200});
    key("shift+F1", window);
    ASSERT_TRUE(view().popup.is(capture_view::PopupKind::Help));
    const ui::ElementId list{"capture-help-scroll"};
    const auto offset = [&] { return window.scroll_offset(list); };
    ASSERT_EQ(offset(), 0.0f);
    const auto panel = canvas::capture_help_bounds({{0, 0}, {800, 600}});
    xdotool({"mousemove", at(panel.origin.x + 100), at(panel.origin.y + 300)});
    xdotool({"click", "5"});
    ASSERT_TRUE(wait_until([&] { return offset() > 0; }));
    key("Home", window);
    EXPECT_EQ(offset(), 0.0f);
    key("Down", window);
    EXPECT_EQ(offset(), 40.0f);
    key("End", window);
    const float end = offset();
    EXPECT_GT(end, 200.0f) << "the list reaches well past the panel";
    key("Down", window);
    EXPECT_EQ(offset(), end) << "it stops at the end";
    key("Up", window);
    EXPECT_EQ(offset(), end - 40.0f);
    EXPECT_TRUE(view().popup.is(capture_view::PopupKind::Help));
    EXPECT_EQ(capture_view::selection_rect(view()), (image::PixelRect{100, 100, 300, 200})) << "the area stayed";
}

// A tool style changed without any output is saved when the window goes.
TEST_F(CaptureHelpDisplay, ChangedToolStylesAreSavedWhenTheWindowCloses) {
    ui::Window& window = open_capture(image::PixelRect{100, 100, 300, 200}, true);
    capture_view::testing::set_tool_alone(view().editing, annotation::Tool::Rectangle);
    auto style = view().editing.editor().working_style;
    style.width = 9;
    capture_view::testing::set_working_style(view().editing, style);
    (void)window;
    ASSERT_TRUE(app_->close_window(handle_));
    spin(100);
    EXPECT_TRUE(std::filesystem::exists(data_.path() / "tool-presets.json"));
}

}  // namespace
}  // namespace brivanta::capture_window
