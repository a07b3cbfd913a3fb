// The pin's property bar as a user drives it: the pointer's wheel over its width button (real X
// input through XTest) changes the width the next stroke is drawn with, and a change made to a
// selected stroke is one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "annotation/document.hpp"
#include "annotation/editor/editor.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/pointer.hpp"
#include "pin_window/chrome/pin_property_bar_window.hpp"
#include "platform/process.hpp"
#include "toolbar/editor_property_row.hpp"
#include "toolbar/theme.hpp"
#include "ui/display_fixture.hpp"

namespace brivanta::pin_window {
namespace {

using annotation::Tool;

// A pin as the bar sees it: a plain window and an annotation editor with the pen.
class FakePin final : public PinHost {
public:
    FakePin(ui::App& app, ui::WindowHandle window) : app_(app), window_(window) {
        const annotation::EditorRect area{0, 0, 300, 200};
        editor = annotation::new_annotation_editor(area, area);
        annotation::editor_set_tool(editor, Tool::Pen);
    }

    ui::App& app() const override { return app_; }
    ui::WindowHandle pin_window() const override { return window_; }
    PinMenuSnapshot menu_snapshot() const override { return {}; }
    void run_action(PinAction) override {}
    void show_status(core::BilingualText text) override { statuses.push_back(text.en); }
    std::shared_ptr<const image::BgraImage> current_frame() const override { return nullptr; }
    float zoom() const override { return 1; }
    std::optional<Tool> annotation_tool() const override { return editor.tool; }
    annotation::AnnotationEditor* annotation_editor() override { return &editor; }
    void annotation_edited() override { ++edits; }
    void take_key(const ui::KeyDownEvent& key) override { keys.push_back(key.key); }

    annotation::AnnotationEditor editor;
    std::vector<std::string> statuses;
    std::vector<std::string> keys;
    int edits = 0;

private:
    ui::App& app_;
    ui::WindowHandle window_;
};

void run_tool(const std::string& program, std::vector<std::string> arguments) {
    auto process = platform::Process::spawn({program, std::move(arguments), {}});
    ASSERT_TRUE(process) << process.error().message().en;
    auto ended = process->wait(30'000);
    ASSERT_TRUE(ended && *ended) << program;
}

void stroke(annotation::AnnotationEditor& editor, float y) {
    annotation::editor_pointer_down(editor, {20, y}, 3);
    for (float x : {60.0f, 100.0f, 140.0f}) annotation::editor_pointer_move(editor, {x, y});
    annotation::editor_pointer_up(editor, {180, y});
}

class PinPropertyBarDisplay : public ui::testing::UiDisplayTest {
protected:
    // The bar window beside a toolbar standing under the pin.
    ui::Window* bar_window(ui::WindowHandle pin) {
        for (const auto handle : app_->windows()) {
            if (handle != pin) return app_->window(handle);
        }
        return nullptr;
    }

    // Where the bar draws its width button (logical, window-relative): the same row, drawn by the
    // same renderer at the bar's size.
    std::optional<core::PointF> width_button(const annotation::AnnotationEditor& editor, ui::Size size) {
        auto registry = std::make_shared<toolbar::ElementCentreRegistry>();
        const auto row = toolbar::editor_property_row_state(editor, {}, theme::theme_is_light(*app_), registry);
        ui::Window& probe = open({0, 0, static_cast<std::int32_t>(size.width), static_cast<std::int32_t>(size.height)},
                                 [row, size](ui::Window&) {
                                     return toolbar::render_property_toolbar(row, {}, {0, 0, size.width, size.height},
                                                                             true, 0);
                                 });
        draw_frame(probe);
        const auto found = registry->find("width-menu");
        probe.close();
        if (!found) return std::nullopt;
        return *found;
    }

    // Clicks the bar at a point of its own (logical pixels) through the X server.
    void click_on(ui::Window& bar, core::PointF at) {
        const auto bounds = bar.physical_bounds();
        const float scale = bar.scale_factor();
        run_tool("/usr/bin/xdotool", {"mousemove", "--sync", std::to_string(bounds.x + static_cast<std::int32_t>(at.x * scale)),
                                      std::to_string(bounds.y + static_cast<std::int32_t>(at.y * scale))});
        run_tool("/usr/bin/xdotool", {"click", "1"});
    }

    // Turns the wheel up over the bar's width button, `notches` times, through the X server.
    void wheel_over_width(ui::Window& bar, core::PointF centre, int notches) {
        const auto bounds = bar.physical_bounds();
        const float scale = bar.scale_factor();
        const auto x = bounds.x + static_cast<std::int32_t>(centre.x * scale);
        const auto y = bounds.y + static_cast<std::int32_t>(centre.y * scale);
        run_tool("/usr/bin/xdotool", {"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        for (int i = 0; i < notches; ++i) run_tool("/usr/bin/xdotool", {"click", "4"});
    }
};

TEST_F(PinPropertyBarDisplay, AWidthChangeAppliesToTheNextStrokeAndToASelectionAsOneStep) {
    ui::Window& pin = open({100, 100, 300, 200}, [](ui::Window&) { return ui::div().size(300, 200); });
    FakePin host(*app_, pin.handle());
    PinPropertyBarWindow bar(*app_, host);
    bar.sync({100, 310, 400, 52}, false);
    ui::Window* window = bar_window(pin.handle());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(wait_until([&] { return window->present_serial() > 0; }));
    // Below the toolbar, on its side away from the pin. A window manager that starts late may move
    // the window once it takes it over; the next sync puts it back, as the toolbar's syncs do.
    ASSERT_TRUE(wait_until([&] {
        bar.sync({100, 310, 400, 52}, false);
        return window->physical_bounds().y >= 362;
    }));
    const auto centre = width_button(host.editor, window->viewport_size());
    ASSERT_TRUE(centre);

    const float before = host.editor.working_style.width;
    wheel_over_width(*window, *centre, 2);
    ASSERT_TRUE(wait_until([&] { return host.editor.working_style.width > before; }));
    const float wider = host.editor.working_style.width;
    // The working style is no document change: nothing to undo yet.
    EXPECT_TRUE(host.editor.document.undo_stack.empty());

    stroke(host.editor, 60);
    const auto drawn = annotation::document_objects(host.editor.document);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].style.width, wider);
    ASSERT_EQ(host.editor.document.undo_stack.size(), 1u);

    // With the stroke selected the same turn changes the stroke: one step, undone by one undo.
    ASSERT_EQ(host.editor.document.entries.size(), 1u);
    host.editor.selected = host.editor.document.entries[0].id;
    bar.sync({100, 310, 400, 52}, false);
    wheel_over_width(*window, *centre, 1);
    ASSERT_TRUE(wait_until([&] {
        const auto now = annotation::document_objects(host.editor.document);
        return !now.empty() && now[0].style.width > wider;
    }));
    spin(200);
    EXPECT_EQ(host.editor.document.undo_stack.size(), 2u);
    EXPECT_GT(host.edits, 0) << "the pin draws its annotations anew";
    annotation::editor_undo(host.editor);
    EXPECT_EQ(annotation::document_objects(host.editor.document)[0].style.width, wider);
    EXPECT_TRUE(host.statuses.empty());
}

// The width button opens its popup in a window beside the bar; closing it, as a press on the pin
// asks, takes the popup's window away and keeps the bar.
TEST_F(PinPropertyBarDisplay, ClosingThePopupKeepsTheBar) {
    ui::Window& pin = open({100, 100, 300, 200}, [](ui::Window&) { return ui::div().size(300, 200); });
    FakePin host(*app_, pin.handle());
    PinPropertyBarWindow bar(*app_, host);
    bar.sync({100, 310, 400, 52}, false);
    ui::Window* window = bar_window(pin.handle());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(wait_until([&] {
        bar.sync({100, 310, 400, 52}, false);
        return window->present_serial() > 0 && window->physical_bounds().y >= 362;
    }));
    const auto centre = width_button(host.editor, window->viewport_size());
    ASSERT_TRUE(centre);
    const auto windows = app_->windows().size();
    click_on(*window, *centre);
    ASSERT_TRUE(wait_until([&] {
        bar.sync({100, 310, 400, 52}, false);
        return app_->windows().size() == windows + 1;
    }));
    bar.close_popup();
    EXPECT_TRUE(wait_until([&] { return app_->windows().size() == windows; }));
    EXPECT_NE(bar_window(pin.handle()), nullptr) << "the bar stays";
}

// A key typed while the bar has the keyboard (the Watermark's bar can take it) goes to the pin.
TEST_F(PinPropertyBarDisplay, KeysTypedIntoTheBarGoToThePin) {
    ui::Window& pin = open({100, 100, 300, 200}, [](ui::Window&) { return ui::div().size(300, 200); });
    FakePin host(*app_, pin.handle());
    PinPropertyBarWindow bar(*app_, host);
    annotation::editor_set_tool(host.editor, Tool::Watermark);
    bar.sync({100, 310, 400, 52}, false);
    ui::Window* window = bar_window(pin.handle());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(wait_until([&] { return window->present_serial() > 0; }));
    window->activate();
    ASSERT_TRUE(wait_until([&] { return window->is_active(); }));
    run_tool("/usr/bin/xdotool", {"key", "ctrl+z"});
    ASSERT_TRUE(wait_until([&] { return !host.keys.empty(); }));
    EXPECT_EQ(host.keys.front(), "z");
}

// The Watermark's bar holds its text box: typed into once the bar has the keyboard, the text
// becomes the watermark's, and the pin draws it anew.
TEST_F(PinPropertyBarDisplay, TextTypedIntoTheWatermarkBoxBecomesTheWatermark) {
    ui::Window& pin = open({100, 100, 300, 200}, [](ui::Window&) { return ui::div().size(300, 200); });
    FakePin host(*app_, pin.handle());
    PinPropertyBarWindow bar(*app_, host);
    annotation::editor_set_tool(host.editor, Tool::Watermark);
    bar.sync({100, 310, 400, 52}, false);
    ui::Window* window = bar_window(pin.handle());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(wait_until([&] { return window->present_serial() > 0; }));
    window->activate();
    ASSERT_TRUE(wait_until([&] { return window->is_active(); }));
    const auto watermark_text = [&]() -> std::optional<std::string> {
        for (const auto& entry : host.editor.document.entries)
            if (entry.object.tool == Tool::Watermark) return entry.object.text;
        return std::nullopt;
    };
    run_tool("/usr/bin/xdotool", {"type", "--delay", "20", "hi"});
    ASSERT_TRUE(wait_until([&] { return watermark_text() == std::optional<std::string>("hi"); }));
    EXPECT_GT(host.edits, 0);
    EXPECT_TRUE(host.keys.empty()) << "the box used the letters";
}

// The Edit tool with nothing selected shows no bar; the Watermark's bar is made anew so it can
// take the keyboard, and closing takes the bar away.
TEST_F(PinPropertyBarDisplay, TheBarComesAndGoesWithTheTool) {
    ui::Window& pin = open({100, 100, 300, 200}, [](ui::Window&) { return ui::div().size(300, 200); });
    FakePin host(*app_, pin.handle());
    PinPropertyBarWindow bar(*app_, host);
    annotation::editor_set_tool(host.editor, Tool::Edit);
    bar.sync({100, 310, 400, 52}, false);
    EXPECT_EQ(bar_window(pin.handle()), nullptr);

    annotation::editor_set_tool(host.editor, Tool::Rectangle);
    bar.sync({100, 310, 400, 52}, true);
    ui::Window* window = bar_window(pin.handle());
    ASSERT_NE(window, nullptr);
    // Above a toolbar that stands above the pin (synced again should a late window manager move it).
    EXPECT_TRUE(wait_until([&] {
        bar.sync({100, 310, 400, 52}, true);
        const auto bounds = window->physical_bounds();
        return bounds.y > 0 && bounds.y + bounds.height <= 310;
    }));
    const auto first = window->handle();

    annotation::editor_set_tool(host.editor, Tool::Watermark);
    bar.sync({100, 310, 400, 52}, true);
    ASSERT_NE(bar_window(pin.handle()), nullptr);
    EXPECT_NE(bar_window(pin.handle())->handle(), first);

    bar.close();
    spin(100);
    EXPECT_EQ(bar_window(pin.handle()), nullptr);
}

}  // namespace
}  // namespace brivanta::pin_window
