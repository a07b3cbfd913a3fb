/*
 * Drives the toolbar's popups in a real window. On every frame the window asks a Host for its
 * elements, which are built from the Host's editor, open popup and picker; the popups answer
 * through callbacks that change or log in the same Host. Painting records the centre of each named
 * element in a shared registry, and the tests aim their clicks with it, so a frame must be drawn
 * after a change of state before an element is looked up. Some tests send input through the X
 * server and have to wait for its effect, the others dispatch events straight to the window.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "annotation/editor/operations.hpp"
#include "annotation/editor/style_application.hpp"
#include "annotation/text/format.hpp"
#include "annotation/editor_fixture.hpp"
#include "toolbar/capture_toolbar.hpp"
#include "toolbar/editor_property_row.hpp"
#include "toolbar/property_popups.hpp"
#include "display_clicks.hpp"
#include "ui/display_fixture.hpp"
#include "ui/appearance.hpp"
#include "ui/xdotool.hpp"

namespace brivanta::toolbar {
namespace {

using PopupDisplay = ui::testing::UiDisplayTest;
using ui::testing::xdotool;

// Shared by the drawn toolbar and the popup layout, so both agree on where the toolbar is.
constexpr core::RectF kToolbarRect{20, 20, 560, 48};

// A capture view of its own: the editor, the open popup, the bars and the colour picker.
struct Host {
    annotation::AnnotationEditor editor = annotation::testing::canvas_editor();
    OpenPopup popup;
    // One registry for toolbar, popups and parameter control, which lets a test find any of their
    // elements in one place.
    SharedCentreRegistry registry = std::make_shared<ElementCentreRegistry>();
    // Null until a test creates one. It lives here and not in the popup state, which is rebuilt on
    // every frame, so typed text and hue last from frame to frame.
    std::shared_ptr<ColorPicker> picker;
    std::vector<std::pair<ColorTarget, std::uint32_t>> applied_colours;
    // Every action received, including those that run() does not carry out.
    std::vector<CaptureAction> actions;
    // Styles handed over by popup rows. Changes made by the parameter control go through apply()
    // and are not listed here.
    std::vector<annotation::AnnotationStyle> styles;
    std::vector<std::uint32_t> swatch_colours;

    // Carries out two commands, the choice of a tool and the popup switch. Anything else, such as
    // a rotation or a duplicate, is only logged, so the document stays as it was.
    void run(CaptureAction action) {
        actions.push_back(action);
        if (action_command(action) == CaptureCommand::SelectTool)
            annotation::editor_set_tool(editor, static_cast<Tool>(action_argument(action)));
        // Unpacks the kind from the argument's low byte and the sub-index from the byte above. The
        // popup is set outright, not flipped: the kind None closes it, and sending the same action
        // twice leaves it open.
        if (action_command(action) == CaptureCommand::TogglePopup)
            popup = {static_cast<PopupKind>(action_argument(action) & 0xFF), static_cast<std::uint8_t>(action_argument(action) >> 8)};
    }

    // Changes one parameter in a copy of the working style and hands the copy to the editor only
    // if it differs, so confirming an unchanged value does not reach the editor. Success is
    // reported in both cases.
    parameter_control::ApplyOutcome apply(const parameter_control::ParameterSpec& spec, float value) {
        auto style = editor.working_style;
        parameter_control::apply_parameter_to_style(spec, style, value);
        if (!annotation::annotation_style_equals(style, editor.working_style)) annotation::editor_apply_style(editor, style);
        return {true, std::nullopt};
    }

    // A state put together by hand from the editor. The current and the effective tool are the
    // same here.
    PropertyPopupState state() const {
        PropertyPopupState s;
        s.row.popup = popup;
        s.row.style = editor.working_style;
        s.row.registry = registry;
        s.current_tool = s.effective_tool = editor.tool;
        // The limits of a parameter follow the selected object's tool, or the active tool without
        // a selection. The lookup is dereferenced directly, so the selection must name an object
        // that is in the document.
        s.parameter.tool = editor.selected ? annotation::document_find_object(editor.document, *editor.selected)->tool
                                           : editor.tool;
        s.parameter.style = editor.working_style;
        s.selection_count = editor.selected ? 1 : 0;
        s.picker = picker;
        s.font_families = annotation::font_families();
        return s;
    }
    // The state as the capture window reads it from its editor.
    PropertyPopupState editor_state() const {
        // The picker is the Host's own and not part of the editor, so it is added to the finished
        // state.
        auto s = editor_property_popup_state(editor, editor_property_row_state(editor, popup, true, registry));
        s.picker = picker;
        return s;
    }
    // The callbacks hold a pointer to this Host, which must therefore stay where it is for as long
    // as they can be called.
    PropertyPopupEvents events() {
        PropertyPopupEvents e;
        e.row.run = [this](CaptureAction a) { run(a); };
        e.row.apply_style = [this](const annotation::AnnotationStyle& style) {
            // Logged before it is applied, so the length of the list is the number of style
            // changes a test's clicks have caused.
            styles.push_back(style);
            annotation::editor_apply_style(editor, style);
        };
        // Only logged: a swatch click does not alter the editor's colour in these tests.
        e.apply_color = [this](std::uint32_t colour) { swatch_colours.push_back(colour); };
        e.parameter.registry = registry;
        e.parameter.host.apply = [this](const auto& spec, float value, const auto&, const auto&, const auto&) {
            return apply(spec, value);
        };
        // Reached when the parameter control finishes, by Enter as well as by Escape; without it
        // the popup would stay open.
        e.parameter.host.closed = [this](PopupKind, std::uint8_t) { popup = {}; };
        return e;
    }

    // Builds the whole content for one frame. With from_editor the popup state comes from
    // editor_state(), otherwise from state().
    ui::Element render(ui::Window& window, bool from_editor = false) {
        ToolbarViewState view;
        view.current_tool = editor.tool;
        view.popup = popup;
        view.registry = registry;
        // The property bar's rectangle is left empty, as only the toolbar and the popup are drawn.
        const ToolbarLayout layout{kToolbarRect, {}, {0, 0, 800, 600}, false};
        auto root = ui::div().size(800, 600).child(
            render_primary_toolbar(view, kToolbarRect, {[this](CaptureAction a) { run(a); }, {}, {}, {}}));
        // The explicit this-> is needed: inside its own initializer the name already means the new
        // local variable, which would hide the method. The same holds for the events below.
        const auto state = from_editor ? editor_state() : this->state();
        const auto events = this->events();
        // No element comes back while no popup is open, and the frame then shows the toolbar
        // alone. The fixed anchor lies at the toolbar's middle height, 20 + 48 / 2 = 44.
        if (auto popup_element = render_property_popups(window, state, events, layout, core::PointF{100, 44}))
            root = ui::Element(std::move(root).child(std::move(*popup_element)));
        return root;
    }
};

// Rounds to a whole pixel, as xdotool moves the pointer by whole pixels.
std::string at(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

// A click through the X server at a point relative to the window. It returns before the window has
// handled the click, so callers wait for the effect.
void click(const std::string& window, core::PointF point) {
    xdotool({"mousemove", "--window", window, at(point.x), at(point.y)});
    xdotool({"click", "1"});
}

TEST_F(PopupDisplay, AToolAWidthSliderDragAndEnterMakeOneUndoStep) {
    Host host;
    const auto rectangle = annotation::editor_insert_object(host.editor, annotation::testing::rectangle_at(40));
    ui::Window& w = open({50, 50, 800, 600}, [&](ui::Window& window) { return host.render(window); });
    w.activate();
    // Keys sent by xdotool go to the window that has the focus, so Return below would be lost
    // without it.
    ASSERT_TRUE(wait_until([&] { return w.is_active(); }));
    const std::string id = std::to_string(w.native_window());
    draw_frame(w);

    // The shape group's main part chooses the rectangle; the canvas then selects the object.
    const auto shapes = *host.registry->find("group-shape");
    click(id, {shapes.x - 7, shapes.y});
    ASSERT_TRUE(wait_until([&] { return host.editor.tool == Tool::Rectangle; }));
    // Selected and opened by hand, so that the rest of the test depends on the slider alone.
    host.editor.selected = rectangle;
    host.popup = {PopupKind::Width, 0};
    draw_frame(w);
    draw_frame(w);
    const auto start = host.registry->find("parameter-slider-start");
    const auto end = host.registry->find("parameter-slider-end");
    ASSERT_TRUE(start && end);
    // Taken after the insertion, whose own undo step must not be counted.
    const auto before = host.editor.document.undo_stack.size();

    // Drag from the left end to about two thirds of the track: only the shown value moves.
    const float x = std::round(start->x + (end->x - start->x) * 2 / 3);
    xdotool({"mousemove", "--window", id, at(start->x + 1), at(start->y)});
    xdotool({"mousedown", "1"});
    // A stop half way gives the drag a move before the last one; none of them may leave an undo
    // step.
    xdotool({"mousemove", "--window", id, at((start->x + x) / 2), at(start->y)});
    xdotool({"mousemove", "--window", id, at(x), at(start->y)});
    xdotool({"mouseup", "1"});
    // The track spans 1 … 50 for a rectangle: one decimal at the released point.
    const double t = (x - start->x) / (end->x - start->x);
    // At exactly two thirds this would be 1 + 49 × 2 / 3 = 33.67, shown as 33.7; the rounded pixel
    // moves it slightly.
    const float expected = static_cast<float>(std::round((1 + 49 * t) * 10) / 10);
    // Nothing is expected to change, so there is no condition to wait for; the pause gives the
    // drag's events time to arrive.
    spin(100);
    EXPECT_EQ(host.editor.document.undo_stack.size(), before);
    xdotool({"key", "Return"});
    ASSERT_TRUE(wait_until([&] { return host.popup.kind == PopupKind::None; }));
    // The whole drag is one step, added by Enter.
    EXPECT_EQ(host.editor.document.undo_stack.size(), before + 1);
    EXPECT_FLOAT_EQ(annotation::document_find_object(host.editor.document, rectangle)->style.width, expected);
    // The working style takes the new width along with the object.
    EXPECT_FLOAT_EQ(host.editor.working_style.width, expected);
}

TEST_F(PopupDisplay, TheColourPickerTakesAHexEntryAPresetAndEscape) {
    Host host;
    host.popup = {PopupKind::CustomColor, 0};
    const auto make_picker = [&] {
        // The first callback logs a colour that is handed over, the second closes the popup when
        // the picker is done.
        host.picker = ColorPicker::create(ColorTarget::Annotation, 0xFF4B5C,
                                          {[&](ColorTarget target, std::uint32_t colour) {
                                               host.applied_colours.emplace_back(target, colour);
                                           },
                                           [&](ColorTarget) { host.popup = {}; }},
                                          {});
    };
    make_picker();
    ui::Window& w = open({50, 50, 800, 600}, [&](ui::Window& window) { return host.render(window); });
    w.activate();
    ASSERT_TRUE(wait_until([&] { return w.is_active(); }));
    const std::string id = std::to_string(w.native_window());
    draw_frame(w);
    EXPECT_TRUE(host.registry->find("custom-color-hue"));
    EXPECT_EQ(host.picker->hex_field().model().text(), "#FF4B5C");

    // Typed over the selected text; three digits double up.
    w.focus(host.picker->hex_field().focus_handle());
    draw_frame(w);
    xdotool({"type", "--delay", "20", "#3c9"});
    xdotool({"key", "Return"});
    // The list is empty until Enter has been handled, so its first entry marks the end of the
    // typing.
    ASSERT_TRUE(wait_until([&] { return !host.applied_colours.empty(); }));
    EXPECT_EQ(host.applied_colours.back(), (std::pair{ColorTarget::Annotation, std::uint32_t{0x33CC99}}));

    // A preset shows its hex form; OK hands it over; Escape cancels without a colour.
    click(id, *host.registry->find("custom-color-preset-5"));
    // Waits for the text before pressing OK, which would otherwise hand over the earlier colour.
    ASSERT_TRUE(wait_until([&] { return host.picker->hex_field().model().text() == "#5796FF"; }));
    click(id, *host.registry->find("custom-color-apply"));
    ASSERT_TRUE(wait_until([&] { return host.applied_colours.size() == 2; }));
    EXPECT_EQ(host.applied_colours.back().second, 0x5796FFu);
    xdotool({"key", "Escape"});
    ASSERT_TRUE(wait_until([&] { return host.popup.kind == PopupKind::None; }));
    EXPECT_TRUE(host.picker->model().closed());
    // One colour from Enter and one from OK: neither the preset nor Escape has added another.
    EXPECT_EQ(host.applied_colours.size(), 2u);
}

TEST_F(PopupDisplay, ArrangeRowsCloseThePopupThenRunAndDisabledRowsStayInert) {
    Host host;
    const auto rectangle = annotation::editor_insert_object(host.editor, annotation::testing::rectangle_at(40));
    host.editor.selected = rectangle;
    host.popup = {PopupKind::Arrange, 0};
    ui::Window& w = open({0, 0, 800, 600}, [&](ui::Window& window) { return host.render(window); });
    draw_frame(w);
    click_at(w, *host.registry->find("exit-group"));  // root level: disabled
    // The click was delivered, but a disabled row sends neither its command nor the action that
    // closes the popup.
    EXPECT_TRUE(host.actions.empty());
    click_at(w, *host.registry->find("duplicate-selection"));
    // The order matters: the popup is closed first and the command comes second. The duplicate
    // itself is only logged by the Host.
    EXPECT_EQ(host.actions, (std::vector<CaptureAction>{toggle_popup_action(PopupKind::None),
                                                        capture_action(CaptureCommand::Duplicate)}));
}

// Clicks on the popups as the capture window builds them from its editor: a watermark angle chip
// turns the layer under editing to the preset and a swatch applies its colour, both keeping the
// popup open; a choice row sets its style and closes the popup.
TEST_F(PopupDisplay, AngleChipsSwatchesAndChoiceRowsAnswerClicks) {
    Host host;
    const auto layer = annotation::editor_insert_object(
        host.editor, annotation::testing::box_object(Tool::Watermark, {20, 20}, {220, 80}));
    // Set directly on the stored object, so the turn to a preset starts from a known angle, 10.
    host.editor.document.entries[0].object.text = "mark";
    host.editor.document.entries[0].object.rotation = 10;
    annotation::editor_set_tool(host.editor, Tool::Watermark);
    // Choosing the watermark tool takes up the layer that is already there. The angle popup works
    // on this layer, so without it the clicks below would have nothing to turn.
    ASSERT_EQ(host.editor.watermark.layer, std::optional(layer));
    ui::Window& w = open({0, 0, 800, 600}, [&](ui::Window& window) { return host.render(window, true); });
    // Draws first, because each step below opens another popup whose elements are not in the
    // registry until they have been painted.
    const auto click = [&](std::string_view id) {
        draw_frame(w);
        const auto at = host.registry->find(id);
        // An ASSERT leaves only the lambda, not the test; it keeps the missing centre from being
        // dereferenced.
        ASSERT_TRUE(at) << id;
        click_at(w, *at);
    };

    // The second watermark preset is -30: from 10 that is a turn by -40.
    host.popup = {PopupKind::Angle, 0};
    click("angle-preset-1");
    click("rotate-right");
    // Both actions are turns relative to the current angle. The first was only logged, so the
    // layer is still at 10 when the second is sent.
    EXPECT_EQ(host.actions, (std::vector<CaptureAction>{rotate_by_action(-40), rotate_by_action(15)}));
    EXPECT_EQ(host.popup.kind, PopupKind::Angle);

    annotation::editor_set_tool(host.editor, Tool::Rectangle);
    host.popup = {PopupKind::Colors, 0};
    click("color-preset-3");
    EXPECT_EQ(host.swatch_colours, (std::vector<std::uint32_t>{0x39C996}));
    EXPECT_EQ(host.popup.kind, PopupKind::Colors);

    // Makes sure that the click has something to change; a style already dashed would pass the
    // checks below without it.
    ASSERT_FALSE(host.editor.working_style.dashed);
    host.popup = {PopupKind::Choice, static_cast<std::uint8_t>(ChoiceMenu::LineStyle)};
    click("choice-dashed");
    // One click is one style change, with no second one from closing the popup.
    ASSERT_EQ(host.styles.size(), 1u);
    EXPECT_TRUE(host.styles.back().dashed);
    EXPECT_TRUE(host.editor.working_style.dashed);
    EXPECT_EQ(host.popup.kind, PopupKind::None);
}

TEST_F(PopupDisplay, SwitchingTheThemeRepaintsEveryBar) {
    const ToolbarLayout layout{kToolbarRect, {20, 76, 760, 48}, {0, 0, 800, 600}, false};
    // The same layout, without an anchor, as the frame below uses, so the sample points fall on
    // the drawn popup.
    const auto popup_rect = place_toolbar_popup(layout, 236, 160, std::nullopt, true);
    ui::Window& w = open({0, 0, 800, 600}, [&](ui::Window& window) {
        // Read anew on every frame; a value captured once outside would keep the old theme after a
        // switch.
        const bool light = theme::theme_is_light(window.app());
        ToolbarViewState view;
        view.light = light;
        PropertyRowState row;
        row.light = light;
        row.request = measuring_request(Tool::Rectangle, 0);
        // The popup kind is fixed to the colours, so there is always an element for the
        // dereference below.
        PropertyPopupState popup;
        popup.row = row;
        popup.row.popup = {PopupKind::Colors, 0};
        return ui::div()
            .size(800, 600)
            .child(render_primary_toolbar(view, layout.toolbar, {}))
            .child(render_property_toolbar(row, {}, layout.property, false, 0))
            .child(*render_property_popups(window, popup, {}, layout, std::nullopt));
    });
    // A point of each panel's own surface inside its border below its content, and the property
    // bar's left border.
    using Word = std::uint32_t theme::ThemePalette::*;
    // Each point is paired with a member of the palette and not with a colour, so one list serves
    // both themes.
    const std::vector<std::pair<core::PointF, Word>> samples{
        {{kToolbarRect.x + 12, kToolbarRect.y + kToolbarRect.height - 3}, &theme::ThemePalette::surface},
        {{layout.property.x, layout.property.y + layout.property.height / 2}, &theme::ThemePalette::border},
        {{popup_rect.x + 12, popup_rect.y + popup_rect.height - 3}, &theme::ThemePalette::surface}};
    const auto expect_theme = [&](bool light) {
        const auto frame = read_back(w, {0, 0, 800, 600});
        for (const auto& [p, word] : samples) {
            // Four bytes per pixel, row by row: at a width of 800 the toolbar's sample (32, 65)
            // starts at byte (65 × 800 + 32) × 4 = 208128.
            const auto at = (static_cast<std::size_t>(p.y) * frame.width + static_cast<std::size_t>(p.x)) * 4;
            // The bytes are stored blue first and are put in red, green, blue order here. Alpha is
            // set to 255 on purpose and so takes no part in the comparison.
            EXPECT_EQ((ui::Rgba{frame.bgra[at + 2], frame.bgra[at + 1], frame.bgra[at], 255}),
                      ui::rgb(theme::palette_for(light).*word))
                << light << " at " << p.x << "," << p.y;
        }
    };
    theme::set_theme_mode(theme::ThemeMode::Light, w.app());
    draw_frame(w);
    expect_theme(true);
    // The mode change alone redraws every window.
    const auto serial = w.present_serial();
    theme::set_theme_mode(theme::ThemeMode::Dark, w.app());
    ASSERT_TRUE(wait_until([&] { return w.present_serial() > serial; }));
    expect_theme(false);
    // Following the desktop: its dark appearance reaches the bars too.
    ui::set_appearance_override(ui::Appearance::light);
    theme::set_theme_mode(theme::ThemeMode::System, w.app());
    draw_frame(w);
    expect_theme(true);
    ui::set_appearance_override(ui::Appearance::dark);
    // The mode stays the same and only the desktop's appearance has changed, so the theme is
    // refreshed instead of set.
    theme::refresh_theme_state(theme::ThemeMode::System, w.app());
    draw_frame(w);
    expect_theme(false);
    // The override is not tied to this window and would otherwise carry over into later tests.
    ui::set_appearance_override(std::nullopt);
}

TEST_F(PopupDisplay, TextAndArrowPopupsChangeTheStyleOnceAClick) {
    Host host;
    ui::Window& w = open({0, 0, 800, 600}, [&](ui::Window& window) { return host.render(window); });
    // Paints the popup that was just opened before looking up the element, then clicks its centre.
    const auto click = [&](std::string_view id) {
        draw_frame(w);
        const auto at = host.registry->find(id);
        ASSERT_TRUE(at) << id;
        click_at(w, *at);
    };
    // A colour of the outline popup turns the outline on with it, in one change.
    host.popup = {PopupKind::TextOutlineStyle, 0};
    click("outline-red");
    ASSERT_EQ(host.styles.size(), 1u);
    EXPECT_TRUE(host.styles.back().text.outline);
    EXPECT_EQ(host.styles.back().text.outline_color, 0xFF4B5Cu);
    // Italic twice comes back to where it started, each click its own change; the popup stays.
    host.popup = {PopupKind::TextFormat, 0};
    // Taken after the outline was switched on, so the comparison below expects the outline to be
    // kept.
    const auto before = host.editor.working_style;
    click("italic");
    click("italic");
    // The outline change and one for each click on italic; the second of them, at index 1, is the
    // one that turned it on.
    ASSERT_EQ(host.styles.size(), 3u);
    EXPECT_TRUE(host.styles[1].text.italic);
    EXPECT_TRUE(annotation::annotation_style_equals(host.editor.working_style, before));
    EXPECT_EQ(host.popup.kind, PopupKind::TextFormat);
    // The dart preset drops dashing and closes the popup.
    host.editor.working_style.dashed = true;
    host.popup = {PopupKind::Arrow, 0};
    click("dartarrow");
    EXPECT_EQ(host.styles.back().arrow_head, annotation::ArrowHead::Dart);
    EXPECT_FALSE(host.styles.back().dashed);
    EXPECT_EQ(host.popup.kind, PopupKind::None);
    // The font list starts with the default family, selected while no font was chosen.
    host.popup = {PopupKind::FontFamily, 0};
    draw_frame(w);
    // No click is needed: being found shows that the row was painted.
    EXPECT_TRUE(host.registry->find("font-yahei"));
}

TEST_F(PopupDisplay, WheelAndKeysOnlyMoveTheShownValueAndEscapeLeavesTheDocument) {
    Host host;
    const auto rectangle = annotation::editor_insert_object(host.editor, annotation::testing::rectangle_at(40));
    // Set directly, as no toolbar button is pressed in this test; the width limits come from the
    // selected rectangle.
    host.editor.tool = Tool::Rectangle;
    host.editor.selected = rectangle;
    host.popup = {PopupKind::Width, 0};
    ui::Window& w = open({0, 0, 800, 600}, [&](ui::Window& window) { return host.render(window); });
    draw_frame(w);
    draw_frame(w);
    // The wheel event needs a position over the control, and this element lies inside it.
    const auto value = *host.registry->find("parameter-value");
    const auto before = host.editor.document.undo_stack.size();
    // Two wheel notches up over the control, then a held Enter that must not commit.
    w.dispatch_input(ui::ScrollWheelEvent{value, {}, false, {0, 2}});
    // The last argument marks the key as held down, which sets it apart from the fresh press
    // further below.
    w.dispatch_input(ui::KeyDownEvent{"enter", "", {}, true});
    draw_frame(w);
    EXPECT_EQ(host.popup.kind, PopupKind::Width);
    EXPECT_EQ(host.editor.document.undo_stack.size(), before);
    // Escape closes the control without a change.
    w.dispatch_input(ui::KeyDownEvent{"escape", "", {}, false});
    // Dispatched events are handled before the call returns, so no waiting is needed here.
    EXPECT_EQ(host.popup.kind, PopupKind::None);
    EXPECT_EQ(host.editor.document.undo_stack.size(), before);
    // The rectangle still has the default width it was created with; the two notches never left
    // the control.
    EXPECT_FLOAT_EQ(annotation::document_find_object(host.editor.document, rectangle)->style.width,
                    annotation::AnnotationStyle{}.width);
    // Opened again: the same two notches and Enter apply the stepped width as one step.
    host.popup = {PopupKind::Width, 0};
    draw_frame(w);
    draw_frame(w);
    w.dispatch_input(ui::ScrollWheelEvent{*host.registry->find("parameter-value"), {}, false, {0, 2}});
    w.dispatch_input(ui::KeyDownEvent{"enter", "", {}, false});
    EXPECT_EQ(host.popup.kind, PopupKind::None);
    EXPECT_EQ(host.editor.document.undo_stack.size(), before + 1);
    // One pixel for each notch. The sum is 2 and not 4, as the reopened control starts from the
    // object's width and not from the value that Escape threw away.
    EXPECT_FLOAT_EQ(annotation::document_find_object(host.editor.document, rectangle)->style.width,
                    annotation::AnnotationStyle{}.width + 2);
}

TEST_F(PopupDisplay, DraggingInThePickersFieldAndStripMovesTheHexText) {
    Host host;
    host.popup = {PopupKind::CustomColor, 0};
    // Grey has no saturation and no hue of its own, so the first drag shows which hue the picker
    // keeps. The callbacks are empty: the test reads the picker itself.
    host.picker = ColorPicker::create(ColorTarget::Annotation, 0x808080, {}, {});
    ui::Window& w = open({0, 0, 800, 600}, [&](ui::Window& window) { return host.render(window); });
    draw_frame(w);
    draw_frame(w);
    const auto drag = [&](std::string_view id, float fx, float fy) {
        // Looked up again for every drag, from the frame drawn last.
        const auto centre = *host.registry->find(id);
        // Pressed at the centre and dragged on: the drag keeps the pointer beyond the area's edge.
        const ui::Point at{centre.x + fx, centre.y + fy};
        // Press, move and release form one gesture. With an offset of 0 the pointer does not
        // travel and the press alone sets the value.
        w.dispatch_input(ui::MouseDownEvent{ui::MouseButton::left, centre, {}, 1});
        w.dispatch_input(ui::MouseMoveEvent{at, ui::MouseButton::left, {}});
        w.dispatch_input(ui::MouseUpEvent{ui::MouseButton::left, at, {}, 1});
        draw_frame(w);
    };
    // Top right of the field: full saturation and value, at the kept hue of grey (0: red).
    drag("custom-color-field", 500, -500);
    EXPECT_EQ(host.picker->hex_field().model().text(), "#FF0000");
    // Half way along the strip: hue 180, cyan, at the field's saturation and value.
    drag("custom-color-hue", 0, 0);
    // Relies on the drag before it, which left saturation and value at 1; from the grey start the
    // strip would change the hue but not the text.
    const auto hsv = host.picker->model().hsv();
    EXPECT_NEAR(hsv.h, 359.9f / 2, 2);
    // Computed from the hue that was reached, as the strip's centre need not fall on 180 exactly.
    EXPECT_EQ(host.picker->hex_field().model().text(), hex_color_text(hsv_to_rgb(hsv.h, 1, 1)));
    // Bottom left: black, whatever the hue.
    drag("custom-color-field", -500, 500);
    EXPECT_EQ(host.picker->hex_field().model().text(), "#000000");
}

}  // namespace
}  // namespace brivanta::toolbar
