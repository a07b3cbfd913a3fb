#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <filesystem>
#include <string>

#include "capture_view/editor_setup.hpp"
#include "capture_window_display_fixture.hpp"
#include "../ui/xdotool.hpp"
#include "annotation/document.hpp"
#include "annotation/editor/operations.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/pin_handover.hpp"
#include "capture_window/capture_window_root.hpp"
#include "save_panel/save_panel.hpp"
#include "save_panel/save_panel_texts.hpp"
#include "save_panel/save_panel_view.hpp"
#include "settings/ui_language.hpp"
#include "support/temp_data_dir.hpp"
#include "toolbar/popup_kind.hpp"
#include "toolbar/popup_placement.hpp"
#include "toolbar/theme.hpp"
#include "toolbar/toolbar_config.hpp"
#include "ui/appearance.hpp"
#include "ui/executor.hpp"

// The capture window's bars driven by XTest: a capture window over a plain 800 × 600 canvas at the
// top-left corner of the display (window points are screen points), its selection given at the
// start.
namespace brivanta::capture_window {
namespace {

using annotation::Tool;
using toolbar::PopupKind;
using ui::testing::xdotool;

std::string at(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

void click(core::PointF point) {
    xdotool({"mousemove", at(point.x), at(point.y)});
    xdotool({"click", "1"});
}

void drag(core::PointF from, core::PointF to) {
    xdotool({"mousemove", at(from.x), at(from.y), "mousedown", "1", "mousemove", at((from.x + to.x) / 2),
             at((from.y + to.y) / 2), "mousemove", at(to.x), at(to.y), "mouseup", "1"});
}

class CaptureBarsDisplay : public testing::CaptureWindowDisplayTest {
protected:
    ui::Window& open_capture(image::PixelRect area) {
        CaptureWindowServices services;
        services.places = {data_.path(), out_.path()};
        services.open_pin = pin_opener_;
        ui::Window& window = open_capture_window(plain_canvas(), area, services);
        draw_frame(window);
        draw_frame(window);  // anchors are read from the previous frame
        return window;
    }

    PinOpener pin_opener_;

    std::optional<core::PointF> centre(std::string_view id) { return root().bars().registry()->find(id); }

    // Clicks the element and draws the frames after it: its changes show, popups reach their
    // anchors.
    void click_on(ui::Window& window, std::string_view id) {
        const auto point = centre(id);
        ASSERT_TRUE(point) << id;
        click(*point);
        spin(50);
        draw_frame(window);
        draw_frame(window);
    }

    // The shape group's main part chooses its tool (the right part is the flyout's chevron); the
    // pointer leaves at once, before its hover could open the flyout.
    void choose_rectangle(ui::Window& window) {
        const auto shapes = centre("group-shape");
        ASSERT_TRUE(shapes);
        xdotool({"mousemove", at(shapes->x - 7), at(shapes->y), "click", "1", "mousemove", "200", "150"});
        ASSERT_TRUE(wait_until([&] { return view().editing.editor().tool == Tool::Rectangle; }));
        draw_frame(window);
        draw_frame(window);
    }

    // The window pixel at a point, as presented.
    std::array<std::uint8_t, 4> pixel_at(ui::Window& window, std::int32_t x, std::int32_t y) {
        draw_frame(window);
        const auto done = read_back(window, {x, y, 1, 1});
        std::array<std::uint8_t, 4> bgra{};
        if (done.bgra.size() >= 4) std::copy_n(done.bgra.begin(), 4, bgra.begin());
        return bgra;
    }

    // Clicks a point the finish rail recorded in the last frame.
    void click_rail(ui::Window& window, const std::string& id) {
        const auto points = root().bars().finish_rail()->element_points();
        ASSERT_TRUE(points->contains(id)) << id;
        click({points->at(id).x, points->at(id).y});
        spin(50);
        draw_frame(window);
        draw_frame(window);
    }

    ::brivanta::testing::TempDataDir out_;
};

// Under the selection when there is room below it, above it when the screen ends below; right
// aligned with the selection either way.
TEST_F(CaptureBarsDisplay, TheBarsStandBelowOrAboveTheSelection) {
    struct Case {
        image::PixelRect area;
        bool below;
    };
    for (const auto& c : {Case{{60, 80, 720, 250}, true}, Case{{60, 380, 720, 215}, false}}) {
        SCOPED_TRACE(c.area.y);
        ui::Window& window = open_capture(c.area);
        const auto toolbar = root().bars().placement().toolbar;
        const auto panel = centre("primary-toolbar");
        ASSERT_TRUE(panel);
        EXPECT_NEAR(panel->x, toolbar.x + toolbar.width / 2, 1);
        for (const auto id : {"group-shape", "undo", "redo", "pin", "save", "cancel", "copy"}) EXPECT_TRUE(centre(id)) << id;
        const float bottom = static_cast<float>(c.area.y + c.area.height);
        if (c.below)
            EXPECT_GE(toolbar.y, bottom);
        else
            EXPECT_LE(toolbar.y + toolbar.height, static_cast<float>(c.area.y));
        EXPECT_NEAR(toolbar.x + toolbar.width, static_cast<float>(c.area.x + c.area.width), 1);
        EXPECT_FALSE(centre("property-toolbar")) << "the Edit tool has no property row";
        ASSERT_TRUE(app_->close_window(handle_));
        spin(50);
        (void)window;
    }
}

// The grip carries the toolbar anywhere; dropped back near its own place it follows the selection
// again.
TEST_F(CaptureBarsDisplay, TheGripDragsTheToolbarAndItSnapsBackHome) {
    ui::Window& window = open_capture({60, 80, 720, 250});
    const auto home = root().bars().placement().toolbar;
    const auto grip = centre("toolbar-grip");
    ASSERT_TRUE(grip);
    drag(*grip, {grip->x - 30, grip->y - 200});
    spin(50);
    draw_frame(window);
    const auto moved = root().bars().placement().toolbar;
    EXPECT_NEAR(moved.x, home.x - 30, 1);
    EXPECT_NEAR(moved.y, home.y - 200, 1);
    // Back within a few pixels of home: it snaps and follows the selection again.
    const auto grip_now = centre("toolbar-grip");
    ASSERT_TRUE(grip_now);
    drag(*grip_now, {grip_now->x + 27, grip_now->y + 203});
    spin(50);
    draw_frame(window);
    const auto back = root().bars().placement().toolbar;
    EXPECT_FLOAT_EQ(back.x, home.x);
    EXPECT_FLOAT_EQ(back.y, home.y);
    EXPECT_TRUE(capture_view::selection_rect(view())) << "the area stayed";
    EXPECT_EQ(capture_view::selection_rect(view())->y, 80u);
}

// Escape while the grip is dragged ends the drag where the toolbar stands; the capture stays, and
// the release that follows moves the toolbar no further.
TEST_F(CaptureBarsDisplay, EscapeEndsAGripDragWhereItStands) {
    ui::Window& window = open_capture({60, 80, 720, 250});
    const auto home = root().bars().placement().toolbar;
    const auto grip = centre("toolbar-grip");
    ASSERT_TRUE(grip);
    xdotool({"mousemove", at(grip->x), at(grip->y), "mousedown", "1", "mousemove", at(grip->x - 15), at(grip->y - 100),
             "mousemove", at(grip->x - 30), at(grip->y - 200)});
    ASSERT_TRUE(wait_until([&] { return root().bars().dragging(); }));
    spin(50);
    xdotool({"key", "Escape"});
    ASSERT_TRUE(wait_until([&] { return !root().bars().dragging(); }));
    xdotool({"mousemove", at(grip->x - 60), at(grip->y - 220), "mouseup", "1"});
    spin(50);
    draw_frame(window);
    EXPECT_FALSE(view().session.closing()) << "Escape ended the drag, not the capture";
    const auto moved = root().bars().placement().toolbar;
    EXPECT_NEAR(moved.x, home.x - 30, 1);
    EXPECT_NEAR(moved.y, home.y - 200, 1);
}

// The wheel over the selection grows it by a pixel on every side per notch, and shrinks it back.
TEST_F(CaptureBarsDisplay, TheWheelOverTheSelectionGrowsAndShrinksIt) {
    open_capture({100, 80, 500, 300});
    xdotool({"mousemove", "300", "200", "click", "4", "click", "4"});
    ASSERT_TRUE(wait_until([&] { return capture_view::selection_rect(view()) == image::PixelRect{98, 78, 504, 304}; }))
        << capture_view::selection_rect(view())->width;
    xdotool({"click", "5", "click", "5"});
    ASSERT_TRUE(wait_until([&] { return capture_view::selection_rect(view()) == image::PixelRect{100, 80, 500, 300}; }));
    EXPECT_FALSE(view().session.closing());
}

// One wheel notch is one step of a finish value: with Ctrl a tenth.
TEST_F(CaptureBarsDisplay, OneWheelNotchStepsAFinishValueOnce) {
    ui::Window& window = open_capture({100, 120, 300, 200});
    click_on(window, "selection-style-tune");
    click_rail(window, "finish-look-card");
    ASSERT_TRUE(view().output.finish_style().shadow);
    draw_frame(window);
    const auto points = root().bars().finish_rail()->element_points();
    ASSERT_TRUE(points->contains("finish-blur-slider"));
    const auto blur = points->at("finish-blur-slider");
    const float before = view().output.finish_style().shadow_blur;
    xdotool({"mousemove", at(blur.x), at(blur.y), "keydown", "ctrl", "click", "4", "keyup", "ctrl"});
    ASSERT_TRUE(wait_until([&] { return view().output.finish_style().shadow_blur != before; }));
    EXPECT_FLOAT_EQ(view().output.finish_style().shadow_blur, std::round((before + 0.1f) * 10) / 10);
    xdotool({"click", "4"});
    ASSERT_TRUE(wait_until([&] { return view().output.finish_style().shadow_blur > before + 0.5f; }));
    EXPECT_FLOAT_EQ(view().output.finish_style().shadow_blur, std::round((before + 1.1f) * 10) / 10);
}

// The finishing buttons run the window's own actions: a pin that fails to show keeps the capture
// and says why, one that shows ends the capture; cancel ends it too.
TEST_F(CaptureBarsDisplay, PinAndCancelRunTheCapturesActions) {
    std::vector<core::DesktopRect> asked;
    bool shows = false;
    pin_opener_ = [&](ui::App&, const capture_view::PinHandoffRequest& request,
                      capture_view::PinReport report) -> core::Result<void> {
        asked.push_back(request.content.area);
        ui::post_to_ui([report, shows] {
            capture_view::PinFirstShowReport answer;
            if (!shows) answer.failure = "no room";
            report(answer);
        });
        return core::ok();
    };
    ui::Window& window = open_capture({100, 80, 500, 300});
    click_on(window, "pin");
    ASSERT_TRUE(wait_until([&] { return !view().jobs.handing_over(); }));
    EXPECT_FALSE(view().session.closing());
    EXPECT_EQ(view().output.status_message(), "Failed to create the pin: no room; the capture is kept.");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (core::DesktopRect{100, 80, 500, 300}));
    shows = true;
    const auto pin = centre("pin");
    ASSERT_TRUE(pin);
    click(*pin);  // the pin shows and the window goes: no frame is drawn after it
    ASSERT_TRUE(wait_until([&] { return app_->window(handle_) == nullptr; }));
    EXPECT_EQ(asked.size(), 2u);

    open_capture({100, 80, 500, 300});
    const auto cancel = centre("cancel");
    ASSERT_TRUE(cancel);
    click(*cancel);  // the window goes: no frame is drawn after it
    ASSERT_TRUE(wait_until([&] { return app_->window(handle_) == nullptr; }));
}

TEST_F(CaptureBarsDisplay, AToolChosenOnTheToolbarDrawsAndUndoUndoesIt) {
    ui::Window& window = open_capture({100, 80, 500, 300});
    choose_rectangle(window);
    EXPECT_TRUE(centre("property-toolbar")) << "the rectangle's property row shows";
    spin(300);
    draw_frame(window);
    draw_frame(window);
    EXPECT_FALSE(centre("toolbar-flyout")) << "left before its hover opened it";
    drag({200, 150}, {320, 240});
    ASSERT_TRUE(wait_until([&] { return view().editing.editor().document.entries.size() == 1; }));
    EXPECT_EQ(view().editing.editor().document.entries.front().object.tool, Tool::Rectangle);
    EXPECT_EQ(view().editing.editor().document.undo_stack.size(), 1u);
    draw_frame(window);
    click_on(window, "undo");
    EXPECT_TRUE(view().editing.editor().document.entries.empty());
    EXPECT_FALSE(view().session.closing());
}

// A flyout clicked open by its chevron closes on Escape; the capture and its selection stay.
TEST_F(CaptureBarsDisplay, EscapeClosesAClickedFlyoutNotTheCapture) {
    ui::Window& window = open_capture({100, 80, 500, 300});
    const auto shapes = centre("group-shape");
    ASSERT_TRUE(shapes);
    click({shapes->x + 15, shapes->y});
    spin(50);
    draw_frame(window);
    draw_frame(window);
    ASSERT_TRUE(wait_until([&] {
        draw_frame(window);
        return centre("toolbar-flyout").has_value();
    }));
    xdotool({"key", "Escape"});
    spin(100);
    draw_frame(window);
    draw_frame(window);
    EXPECT_FALSE(view().session.closing()) << "Escape closed the flyout, not the capture";
    root().bars().registry()->reset();
    draw_frame(window);
    EXPECT_FALSE(centre("toolbar-flyout")) << "the flyout is closed";
    EXPECT_TRUE(capture_view::selection_rect(view()));
}

// Keys reach an open text: "x" chooses the Text tool, a click opens a text, typed letters (a
// "v" among them, not the Edit tool's shortcut) go into it, and Escape commits it instead of
// cancelling the capture.
TEST_F(CaptureBarsDisplay, TypedTextGoesIntoTheOpenTextAndEscapeCommitsIt) {
    open_capture({100, 80, 500, 300});
    xdotool({"key", "x"});
    ASSERT_TRUE(wait_until([&] { return view().editing.editor().tool == Tool::Text; }));
    click({200, 150});
    ASSERT_TRUE(wait_until([&] { return view().editing.editor().text_edit.has_value(); }));
    xdotool({"type", "hv"});
    ASSERT_TRUE(wait_until([&] { return view().editing.editor().text_edit && view().editing.editor().text_edit->object.text == "hv"; }));
    EXPECT_EQ(view().editing.editor().tool, Tool::Text);
    xdotool({"key", "Escape"});
    ASSERT_TRUE(wait_until([&] { return !view().editing.editor().text_edit; }));
    ASSERT_EQ(view().editing.editor().document.entries.size(), 1u);
    EXPECT_EQ(view().editing.editor().document.entries.front().object.text, "hv");
    EXPECT_FALSE(view().session.closing());
}

// The digit of a group slot runs through the group's tools, then back to the Edit tool.
TEST_F(CaptureBarsDisplay, ASlotsDigitCyclesThroughItsGroup) {
    open_capture({100, 80, 500, 300});
    const auto buttons = toolbar::toolbar_buttons_for_tools(toolbar::default_toolbar_config());
    ASSERT_FALSE(buttons.empty());
    ASSERT_TRUE(buttons[0].is_group);
    const auto members = toolbar::tool_group_info(buttons[0].group()).members;
    for (const auto tool : members) {
        xdotool({"key", "1"});
        ASSERT_TRUE(wait_until([&] { return view().editing.editor().tool == tool; })) << static_cast<int>(tool);
    }
    xdotool({"key", "1"});
    ASSERT_TRUE(wait_until([&] { return view().editing.editor().tool == Tool::Edit; }));
    EXPECT_FALSE(view().session.closing());
}

// Space hides the bars over the settled area and brings them back; the capture stays.
TEST_F(CaptureBarsDisplay, SpaceHidesTheBarsAndShowsThemAgain) {
    ui::Window& window = open_capture({100, 80, 500, 300});
    ASSERT_FALSE(root().bars().rectangles().empty());
    xdotool({"key", "space"});
    ASSERT_TRUE(wait_until([&] { return view().switches.toolbar_hidden(); }));
    draw_frame(window);
    EXPECT_TRUE(root().bars().rectangles().empty());
    xdotool({"key", "space"});
    ASSERT_TRUE(wait_until([&] { return !view().switches.toolbar_hidden(); }));
    draw_frame(window);
    EXPECT_FALSE(root().bars().rectangles().empty());
    EXPECT_FALSE(view().session.closing());
}

// A wheel notch over the width button steps the working width by the editor's step.
TEST_F(CaptureBarsDisplay, TheWheelOverTheWidthButtonStepsTheWidth) {
    ui::Window& window = open_capture({100, 60, 560, 260});
    choose_rectangle(window);
    const auto width_button = toolbar::popup_anchor_id(PopupKind::Width);
    ASSERT_TRUE(width_button);
    const auto at_button = centre(*width_button);
    ASSERT_TRUE(at_button);
    const float before = view().editing.editor().working_style.width;
    xdotool({"mousemove", at(at_button->x), at(at_button->y), "click", "4"});
    ASSERT_TRUE(wait_until([&] { return view().editing.editor().working_style.width > before; }));
    const float up = view().editing.editor().working_style.width;
    xdotool({"click", "5"});
    ASSERT_TRUE(wait_until([&] { return view().editing.editor().working_style.width < up; }));
    EXPECT_FLOAT_EQ(view().editing.editor().working_style.width, before);
    EXPECT_TRUE(capture_view::selection_rect(view())) << "the wheel stayed with the button";
}

// The arrangement popup offers Group for two loose objects and Ungroup once they are a group.
TEST_F(CaptureBarsDisplay, TheArrangePopupGroupsAndUngroupsTheSelection) {
    ui::Window& window = open_capture({100, 60, 560, 260});
    choose_rectangle(window);
    drag({150, 100}, {220, 160});
    drag({300, 100}, {380, 170});
    ASSERT_TRUE(wait_until([&] { return view().editing.editor().document.entries.size() == 2; }));
    const auto& entries = view().editing.editor().document.entries;
    capture_view::testing::select_alone(view().editing, std::nullopt, {entries[0].id, entries[1].id});
    draw_frame(window);
    draw_frame(window);
    click_on(window, "arrange-menu");
    ASSERT_EQ(view().popup.kind(), PopupKind::Arrange);
    click_on(window, "group-selection");
    ASSERT_TRUE(wait_until([&] { return view().editing.editor().document.entries[0].group.has_value(); }));
    EXPECT_EQ(view().editing.editor().document.entries[0].group, view().editing.editor().document.entries[1].group);
    click_on(window, "arrange-menu");
    ASSERT_EQ(view().popup.kind(), PopupKind::Arrange);
    click_on(window, "ungroup-selection");
    ASSERT_TRUE(wait_until([&] { return !view().editing.editor().document.entries[0].group.has_value(); }));
    EXPECT_FALSE(view().session.closing());
}

TEST_F(CaptureBarsDisplay, DraggingTheWidthSliderThenEnterIsOneUndoStep) {
    ui::Window& window = open_capture({100, 60, 560, 260});
    choose_rectangle(window);
    drag({200, 120}, {320, 220});
    ASSERT_TRUE(wait_until([&] { return view().editing.editor().document.entries.size() == 1; }));
    const auto object = view().editing.editor().document.entries.front().id;
    capture_view::testing::select_alone(view().editing, object, view().editing.editor().multi_selection);
    draw_frame(window);
    draw_frame(window);
    const auto width_button = toolbar::popup_anchor_id(PopupKind::Width);
    ASSERT_TRUE(width_button);
    click_on(window, *width_button);
    ASSERT_EQ(view().popup.kind(), PopupKind::Width);
    const auto start = centre("parameter-slider-start");
    const auto end = centre("parameter-slider-end");
    ASSERT_TRUE(start && end);
    const auto before = view().editing.editor().document.undo_stack.size();

    // Only the shown value follows the drag; Enter commits it as one step.
    const float x = std::round(start->x + (end->x - start->x) * 2 / 3);
    drag({start->x + 1, start->y}, {x, start->y});
    spin(100);
    EXPECT_EQ(view().editing.editor().document.undo_stack.size(), before);
    xdotool({"key", "Return"});
    ASSERT_TRUE(wait_until([&] { return !view().popup.is_open(); }));
    EXPECT_EQ(view().editing.editor().document.undo_stack.size(), before + 1);
    // The track spans 1 … 50 for a rectangle: one decimal at the released point.
    const double t = (x - start->x) / (end->x - start->x);
    const float expected = static_cast<float>(std::round((1 + 49 * t) * 10) / 10);
    EXPECT_FLOAT_EQ(annotation::document_find_object(view().editing.editor().document, object)->style.width, expected);
    EXPECT_FLOAT_EQ(view().editing.editor().working_style.width, expected);
    EXPECT_FALSE(view().session.closing()) << "the Enter went to the control, not to the capture";
}

TEST_F(CaptureBarsDisplay, AHexEntryInTheColourPickerAppliesTheColour) {
    ui::Window& window = open_capture({100, 60, 560, 260});
    choose_rectangle(window);
    click_on(window, "custom-color");
    ASSERT_EQ(view().popup.kind(), PopupKind::CustomColor);
    const auto picker = root().bars().picker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(centre("custom-color-hue"));
    window.focus(picker->hex_field().focus_handle());
    draw_frame(window);
    xdotool({"type", "--delay", "20", "#3c9"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(wait_until([&] { return (view().editing.editor().working_style.color & 0xFFFFFF) == 0x33CC99; }));
    EXPECT_EQ(view().popup.kind(), PopupKind::None) << "the colour applied closes the picker";
    EXPECT_FALSE(view().session.closing());

    // Opened again, Escape cancels it: the colour stays, the capture goes on.
    click_on(window, "custom-color");
    ASSERT_EQ(view().popup.kind(), PopupKind::CustomColor);
    window.focus(root().bars().picker()->hex_field().focus_handle());
    draw_frame(window);
    xdotool({"type", "--delay", "20", "#000"});
    xdotool({"key", "Escape"});
    ASSERT_TRUE(wait_until([&] { return !view().popup.is_open(); }));
    EXPECT_EQ(view().editing.editor().working_style.color & 0xFFFFFF, 0x33CC99u);
    spin(100);
    EXPECT_FALSE(view().session.closing()) << "Escape closed the picker, not the capture";
}

// The window's text fields paste the system clipboard's text: the picker's hex field and the size
// input's fields alike.
TEST_F(CaptureBarsDisplay, TheTextFieldsPasteTheClipboard) {
    ui::Window& window = open_capture({100, 60, 560, 260});
    choose_rectangle(window);
    QGuiApplication::clipboard()->setText(QStringLiteral("#3c9"), QClipboard::Clipboard);
    click_on(window, "custom-color");
    ASSERT_EQ(view().popup.kind(), PopupKind::CustomColor);
    window.focus(root().bars().picker()->hex_field().focus_handle());
    draw_frame(window);
    xdotool({"key", "--delay", "20", "ctrl+a", "ctrl+v", "Return"});
    ASSERT_TRUE(wait_until([&] { return (view().editing.editor().working_style.color & 0xFFFFFF) == 0x33CC99; }));

    QGuiApplication::clipboard()->setText(QStringLiteral("120"), QClipboard::Clipboard);
    click_on(window, "selection-size-menu");
    ASSERT_TRUE(root().bars().size_input());
    xdotool({"key", "--delay", "20", "ctrl+a", "ctrl+v"});
    ASSERT_TRUE(wait_until([&] { return root().bars().size_input()->texts()[0] == "120"; }));
    xdotool({"key", "Escape"});
    ASSERT_TRUE(wait_until([&] { return !view().popup.is_open(); }));
}

// A colour picked after the tool changed would land on the wrong target: nothing is applied, the
// status line says so and the picker stays open.
TEST_F(CaptureBarsDisplay, ThePickerRefusesAColourAfterTheToolChanged) {
    ui::Window& window = open_capture({100, 60, 560, 260});
    choose_rectangle(window);
    const auto before = view().editing.editor().working_style.color;
    click_on(window, "custom-color");
    ASSERT_EQ(view().popup.kind(), PopupKind::CustomColor);
    capture_view::testing::set_tool_alone(view().editing, Tool::Arrow);
    window.focus(root().bars().picker()->hex_field().focus_handle());
    draw_frame(window);
    xdotool({"type", "--delay", "20", "#3c9"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(wait_until([&] { return view().output.status_message() == "Editing state changed; color not applied"; }));
    EXPECT_EQ(view().editing.editor().working_style.color, before);
    EXPECT_EQ(view().popup.kind(), PopupKind::CustomColor);
}

TEST_F(CaptureBarsDisplay, TheSavePanelShowsTheEncodedSizeAndCancelHandsNothingBack) {
    ui::Window& window = open_capture({100, 60, 320, 200});
    click_on(window, "save");
    ASSERT_TRUE(wait_until([&] { return app_->windows().size() == 2; }));
    const auto panel_handle = app_->windows().back();
    EXPECT_TRUE(view().jobs.saving());
    std::shared_ptr<save_panel::SavePanel> panel;
    (void)app_->update_root<save_panel::SavePanelView>(panel_handle,
                                                       [&](save_panel::SavePanelView& v, ui::Window&) { panel = v.panel(); });
    ASSERT_TRUE(panel);
    ASSERT_TRUE(wait_until([&] { return panel->work().encoded_bytes() != nullptr; }));
    // The information line names the exact length of the bytes a save would write.
    const auto size = save_panel::file_size_text(panel->work().encoded_bytes()->size(), false);
    const auto line = save_panel::information_line(320, 200, size).en;
    std::string shown;
    (void)app_->update_root<save_panel::SavePanelView>(panel_handle, [&](save_panel::SavePanelView& v, ui::Window& w) {
        std::function<void(const ui::Element&)> collect = [&](const ui::Element& e) {
            if (e.text == line) shown = e.text;
            for (const auto& child : e.children) collect(child);
        };
        collect(v.render(w));
    });
    EXPECT_EQ(shown, line);
    ui::Window* panel_window = app_->window(panel_handle);
    ASSERT_TRUE(panel_window);
    draw_frame(*panel_window);
    const auto points = *panel->element_points();
    ASSERT_TRUE(points.contains("save-cancel"));
    const auto cancel = points.at("save-cancel");
    panel_window->post_input(ui::MouseDownEvent{ui::MouseButton::left, cancel, {}, 1}, 7);
    panel_window->post_input(ui::MouseUpEvent{ui::MouseButton::left, cancel, {}, 1}, 7);
    ASSERT_TRUE(wait_until([&] { return app_->window(panel_handle) == nullptr; }));
    ASSERT_TRUE(wait_until([&] { return !view().jobs.saving(); }));
    EXPECT_FALSE(view().session.closing()) << "the capture goes on after a cancel";
    EXPECT_TRUE(std::filesystem::is_empty(out_.path()));
    (void)window;
}

// The selection bar carries the area's size in physical pixels (its chip toggles the size popup)
// and the capture's "more", which opens the more popup on its actions tab.
TEST_F(CaptureBarsDisplay, TheSizeInputTakesTypedFieldsAndEnterAppliesThem) {
    ui::Window& window = open_capture({100, 120, 300, 200});
    click_on(window, "selection-size-menu");
    ASSERT_TRUE(root().bars().size_input());
    const auto texts = texts_under(window, "selection-size-input");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Selection position and size"), texts.end());
    // The X field has the focus; Tab walks on to Y, W and H.
    for (const char* value : {"40", "50", "7", "260"}) {
        xdotool({"key", "ctrl+a"});
        xdotool({"type", "--delay", "20", value});
        xdotool({"key", "Tab"});
    }
    ASSERT_TRUE(wait_until([&] { return root().bars().size_input()->texts()[3] == "260"; }));
    // A word in a field stays in the error line; the fields keep what was typed.
    xdotool({"key", "shift+Tab", "shift+Tab"});
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "20", "7px"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(wait_until([&] { return root().bars().size_input()->error().has_value(); }));
    EXPECT_EQ(root().bars().size_input()->error()->en, "W must be an integer");
    xdotool({"key", "BackSpace", "BackSpace", "Return"});
    ASSERT_TRUE(wait_until([&] { return !view().popup.is_open(); }));
    EXPECT_EQ(capture_view::selection_rect(view()), (image::PixelRect{40, 50, 7, 260}));
    draw_frame(window);
    EXPECT_FALSE(root().bars().size_input());

    click_on(window, "selection-size-menu");
    ASSERT_TRUE(root().bars().size_input());
    xdotool({"key", "Escape"});
    ASSERT_TRUE(wait_until([&] { return !view().popup.is_open(); }));
    EXPECT_EQ(capture_view::selection_rect(view()), (image::PixelRect{40, 50, 7, 260}));
    EXPECT_FALSE(view().session.closing()) << "Escape closed the popup, not the capture";
}

TEST_F(CaptureBarsDisplay, TheSelectionBarShowsTheSizeAndOpensTheMorePopup) {
    ui::Window& window = open_capture({100, 120, 300, 200});
    const auto& bar = root().bars().selection_bar();
    ASSERT_TRUE(bar);
    const auto chip = centre("selection-size-menu");
    ASSERT_TRUE(chip);
    EXPECT_GE(chip->x, bar->bar.x);
    EXPECT_LE(chip->x, bar->bar.x + bar->bar.width);
    EXPECT_LE(bar->bar.y + bar->bar.height, 120.0f) << "above the selection, where there is room";
    const auto texts = texts_under(window, "selection-size-menu");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "300 × 200"), texts.end());
    draw_frame(window);
    draw_frame(window);
    for (const auto id : {"selection-look-card", "selection-style-tune", "selection-bar-refresh"}) EXPECT_TRUE(centre(id)) << id;
    click_on(window, "selection-size-menu");
    EXPECT_EQ(view().popup.kind(), PopupKind::SelectionSize);
    EXPECT_TRUE(centre("toolbar-popup"));
    click_on(window, "selection-size-menu");
    EXPECT_EQ(view().popup.kind(), PopupKind::None);

    click_on(window, "selection-bar-more");
    EXPECT_EQ(view().popup.kind(), PopupKind::Actions);
    EXPECT_TRUE(centre("more-actions-tab"));
    // 392 wide in English and too tall for the room above or below the bar: it stands 4 pixels
    // right of the selection (which ends at x 400).
    const auto popup = centre("toolbar-popup");
    ASSERT_TRUE(popup);
    EXPECT_NEAR(popup->x, 404 + 196, 1);
}

// Card wears a black shadow of blur 16: a pixel just left of the area darkens once the look is
// chosen in the rail, and the saved image grows by the 16-pixel margin on every side (300 × 200
// becomes 332 × 232), as the copied output does.
TEST_F(CaptureBarsDisplay, ALookChosenInTheFinishRailIsDrawnAndCarriedByTheOutput) {
    ui::Window& window = open_capture({100, 120, 300, 200});
    const auto plain = pixel_at(window, 92, 160);
    click_on(window, "selection-style-tune");
    ASSERT_EQ(view().popup.kind(), PopupKind::Finish);
    draw_frame(window);
    click_rail(window, "finish-look-card");
    EXPECT_EQ(view().output.finish_preset(), 2);
    EXPECT_TRUE(view().output.finish_style().shadow);
    const auto card = pixel_at(window, 92, 160);
    EXPECT_LT(card[1] + 8, plain[1]) << "the shadow darkens the dimmed desktop";

    const auto copied = capture_view::finished_capture_output_image(view());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->image.width, 332u);
    EXPECT_EQ(copied->image.height, 232u);

    click_rail(window, "finish-close");
    EXPECT_EQ(view().popup.kind(), PopupKind::None);
    click_on(window, "save");
    ASSERT_TRUE(wait_until([&] { return app_->windows().size() == 2; }));
    const auto panel_handle = app_->windows().back();
    std::shared_ptr<save_panel::SavePanel> panel;
    (void)app_->update_root<save_panel::SavePanelView>(panel_handle,
                                                       [&](save_panel::SavePanelView& v, ui::Window&) { panel = v.panel(); });
    ASSERT_TRUE(panel);
    ASSERT_TRUE(wait_until([&] { return panel->work().encoded_bytes() != nullptr; }));
    const auto size = save_panel::file_size_text(panel->work().encoded_bytes()->size(), false);
    const auto line = save_panel::information_line(332, 232, size).en;
    std::string shown;
    (void)app_->update_root<save_panel::SavePanelView>(panel_handle, [&](save_panel::SavePanelView& v, ui::Window& w) {
        std::function<void(const ui::Element&)> collect = [&](const ui::Element& e) {
            if (e.text == line) shown = e.text;
            for (const auto& child : e.children) collect(child);
        };
        collect(v.render(w));
    });
    EXPECT_EQ(shown, line);
}

// Hovering another look in the rail previews it until the pointer leaves; the current look stays.
TEST_F(CaptureBarsDisplay, HoveringALookInTheRailPreviewsIt) {
    ui::Window& window = open_capture({100, 120, 300, 200});
    click_on(window, "selection-style-tune");
    draw_frame(window);
    const auto points = root().bars().finish_rail()->element_points();
    ASSERT_TRUE(points->contains("finish-look-window"));
    const auto at_window = points->at("finish-look-window");
    xdotool({"mousemove", at(at_window.x), at(at_window.y)});
    ASSERT_TRUE(wait_until([&] { return view().finish_preview.hovered() == 4; }));
    EXPECT_EQ(view().output.finish_preset(), 0);
    xdotool({"mousemove", "20", "580"});
    ASSERT_TRUE(wait_until([&] { return view().finish_preview.hovered() == 5; }));
    EXPECT_EQ(view().output.finish_preset(), 0);
}


// The Watermark tool opens its input in the property row with the keys: typed text becomes the
// watermark, Escape hands the keys back without closing the capture, the clear button empties it.
TEST_F(CaptureBarsDisplay, TheWatermarkInputTypesTheWatermarkAndItsButtonClearsIt) {
    ui::Window& window = open_capture({100, 60, 560, 260});
    view().editing.apply(annotation::editor_set_tool, Tool::Watermark);
    draw_frame(window);
    draw_frame(window);
    ASSERT_TRUE(root().bars().watermark_input().open());
    ASSERT_TRUE(centre("watermark-field"));
    const auto watermark_text = [&]() -> std::optional<std::string> {
        for (const auto& entry : view().editing.editor().document.entries)
            if (entry.object.tool == Tool::Watermark) return entry.object.text;
        return std::nullopt;
    };
    xdotool({"type", "--delay", "20", "hi"});
    ASSERT_TRUE(wait_until([&] { return watermark_text() == std::optional<std::string>("hi"); }));
    xdotool({"key", "Escape"});
    spin(100);
    draw_frame(window);
    EXPECT_FALSE(view().session.closing()) << "Escape ended the input, not the capture";
    EXPECT_FALSE(root().bars().watermark_input().focused());

    click_on(window, "watermark-clear");
    ASSERT_TRUE(wait_until([&] { return watermark_text() == std::optional<std::string>(""); }));
    EXPECT_TRUE(root().bars().watermark_input().focused());
    EXPECT_FALSE(view().session.closing());
}


// The look chip's form opens the Finish popup with the looks alone, the tune button with their
// parameters; each button switches an open popup to its form and closes the one in its form. A
// finish colour's picker stands beside the selection bar.
TEST_F(CaptureBarsDisplay, TheFinishPopupOpensCollapsedOrWithItsParameters) {
    ui::Window& window = open_capture({100, 120, 300, 200});
    const auto finish = PopupKind::Finish;
    const auto& rail = root().bars().finish_rail();
    click_on(window, "selection-style-tune");
    ASSERT_EQ(view().popup.kind(), finish);
    EXPECT_TRUE(rail->finish_parameters_shown());

    click_rail(window, "finish-look-card");
    ASSERT_TRUE(view().output.finish_style().shadow);
    click_rail(window, "finish-shadow-custom");
    ASSERT_EQ(view().popup.kind(), PopupKind::CustomColor);
    draw_frame(window);
    draw_frame(window);
    const auto& bar = root().bars().selection_bar();
    ASSERT_TRUE(bar);
    const auto picker = toolbar::place_popup_beside_anchor(bar->bar, bar->bounds, 252, 356);
    const auto popup = centre("toolbar-popup");
    ASSERT_TRUE(popup);
    EXPECT_NEAR(popup->x, picker.x + 126, 1);
    EXPECT_NEAR(popup->y, picker.y + 178, 1);
    // Its Cancel applies nothing and goes back to the Finish popup, as OK does.
    const auto shadow = view().output.finish_style().shadow_color;
    click_on(window, "custom-color-cancel");
    ASSERT_TRUE(wait_until([&] { return view().popup.is(finish); }));
    EXPECT_EQ(view().output.finish_style().shadow_color, shadow);
    EXPECT_TRUE(rail->finish_parameters_shown());
    click_on(window, "selection-style-tune");
    ASSERT_EQ(view().popup.kind(), PopupKind::None);

    // Closed, tune opens the parameters; over the collapsed form it shows them; shown, it closes.
    rail->show_finish_parameters(false);
    click_on(window, "selection-style-tune");
    ASSERT_EQ(view().popup.kind(), finish);
    EXPECT_TRUE(rail->finish_parameters_shown());
    rail->show_finish_parameters(false);
    click_on(window, "selection-style-tune");
    EXPECT_EQ(view().popup.kind(), finish);
    EXPECT_TRUE(rail->finish_parameters_shown());
    click_on(window, "selection-style-tune");
    EXPECT_EQ(view().popup.kind(), PopupKind::None);
}


// The bars follow the process's theme: in System mode (the default setting) a dark desktop
// repaints the toolbar in the dark set, and a light one brings the light set back.
TEST_F(CaptureBarsDisplay, TheBarsRepaintWhenTheDesktopTurnsDark) {
    ui::Window& window = open_capture({100, 60, 560, 260});
    const auto toolbar = root().bars().placement().toolbar;
    const auto x = static_cast<std::int32_t>(toolbar.x + toolbar.width / 2);
    const auto y = static_cast<std::int32_t>(toolbar.y + 3);  // the panel's top padding
    const auto surface = [&](std::uint32_t rgb) {
        return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
                                           static_cast<std::uint8_t>(rgb >> 16), 0xFF};
    };
    ui::set_appearance_override(ui::Appearance::light);
    draw_frame(window);
    EXPECT_EQ(pixel_at(window, x, y), surface(theme::palette_for(true).surface));
    ui::set_appearance_override(ui::Appearance::dark);
    draw_frame(window);
    EXPECT_FALSE(view().switches.light_appearance());
    EXPECT_EQ(pixel_at(window, x, y), surface(theme::palette_for(false).surface));
    ui::set_appearance_override(std::nullopt);
}


// The smart redaction's row: the effect switch picks the effect still to come, Done leaves for
// the Edit tool.
TEST_F(CaptureBarsDisplay, TheSmartRedactionRowSwitchesItsEffectAndDoneLeavesIt) {
    ui::Window& window = open_capture({100, 60, 560, 260});
    view().editing.apply(annotation::editor_set_tool, Tool::SmartMosaic);
    draw_frame(window);
    draw_frame(window);
    ASSERT_NE(view().editing.editor().smart_mosaic_effect.tool, Tool::Blur);
    click_on(window, "smart-blur-effect");
    EXPECT_EQ(view().editing.editor().smart_mosaic_effect.tool, Tool::Blur);
    click_on(window, "smart-mosaic-effect");
    EXPECT_EQ(view().editing.editor().smart_mosaic_effect.tool, Tool::Mosaic);
    click_on(window, "smart-leave");
    EXPECT_EQ(view().editing.editor().tool, Tool::Edit);
    EXPECT_FALSE(view().session.closing());
}

}  // namespace
}  // namespace brivanta::capture_window
