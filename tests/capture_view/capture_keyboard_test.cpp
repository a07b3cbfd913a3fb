#include <gtest/gtest.h>

#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/selection_ops.hpp"
#include "annotation/editor/text_edit.hpp"
#include "annotation/lasso_mask.hpp"
#include "annotation/object_geometry.hpp"
#include "capture_view/capture_dispatcher.hpp"
#include "capture_view/capture_keyboard.hpp"
#include "capture_view/capture_pointer.hpp"
#include "capture_view/editor_setup.hpp"
#include "capture_view/output_actions.hpp"
#include "capture_view/first_surface_replay.hpp"
#include "capture_view/presented_rect.hpp"
#include "capture_view/screen_keys.hpp"
#include "support/offscreen_qt.hpp"
#include "support/temp_data_dir.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using testing::pattern_view;
using testing::RecordingHost;

ui::KeyDownEvent key(std::string name, ui::Modifiers modifiers = {}, bool repeat = false) {
    return {std::move(name), "", modifiers, repeat};
}
constexpr ui::Modifiers kCtrl{.control = true};
constexpr ui::Modifiers kShift{.shift = true};
constexpr ui::Modifiers kAlt{.alt = true};

TEST(CaptureKeyboard, EnterFinishesOnceAndEscapeCancels) {
    brivanta::testing::TempDataDir folder;
    auto view = pattern_view(PixelRect{0, 0, 10, 10});
    view.session.hold(testing::held_session(folder.path()));
    RecordingHost host;
    // A held Enter never finishes: its repeats are swallowed.
    EXPECT_TRUE(capture_view_key_down(view, key("enter", {}, true), host).consumed);
    EXPECT_FALSE(host.copied);
    capture_view_key_down(view, key("enter"), host);
    EXPECT_TRUE(host.copied);
    EXPECT_EQ(host.closed, 1);

    auto other = pattern_view();
    RecordingHost second;
    capture_view_key_down(other, key("escape", kShift), second);  // Escape with a modifier: swallowed
    EXPECT_EQ(second.closed, 0);
    other.popup.show(PopupKind::Help);
    capture_view_key_down(other, key("escape"), second);  // closes the popup first
    EXPECT_EQ(other.popup.kind(), PopupKind::None);
    EXPECT_EQ(second.closed, 0);
    capture_view_key_down(other, key("escape"), second);
    EXPECT_EQ(second.closed, 1);
}

TEST(CaptureKeyboard, ArrowKeysMoveAndAltArrowsResizeTheArea) {
    struct Case {
        const char* name;
        ui::KeyDownEvent key;
        PixelRect want;
    };
    const Case cases[] = {
        {"right", key("right"), {21, 10, 30, 20}},
        {"shift up", key("up", kShift), {20, 0, 30, 20}},
        {"shift left", key("left", kShift), {10, 10, 30, 20}},
        {"alt right grows", key("right", kAlt), {20, 10, 31, 20}},
        {"alt shift down grows to the edge", key("down", {.alt = true, .shift = true}), {20, 10, 30, 30}},
        {"ctrl does nothing", key("right", kCtrl), {20, 10, 30, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = pattern_view(PixelRect{20, 10, 30, 20});
        RecordingHost host;
        capture_view_key_down(view, c.key, host);
        EXPECT_EQ(selection_rect(view), c.want);
    }
    auto edge = pattern_view(PixelRect{70, 30, 30, 10});
    RecordingHost host;
    capture_view_key_down(edge, key("right", kShift), host);
    capture_view_key_down(edge, key("down"), host);
    EXPECT_EQ(selection_rect(edge), (PixelRect{70, 30, 30, 10}));  // stops at the canvas edges
    capture_view_key_down(edge, key("left", kAlt), host);
    EXPECT_EQ(selection_rect(edge), (PixelRect{70, 30, 29, 10}));
}

TEST(CaptureKeyboard, ToolShortcutsAndUndoRedo) {
    using annotation::Tool;
    EXPECT_EQ(tool_for_shortcut_key(key("e"), false), Tool::PixelEraser);
    EXPECT_EQ(tool_for_shortcut_key(key("e", kShift), false), Tool::Eraser);
    EXPECT_EQ(tool_for_shortcut_key(key("o"), true), Tool::Lasso);
    EXPECT_FALSE(tool_for_shortcut_key(key("o"), false));
    EXPECT_FALSE(tool_for_shortcut_key(key("v", kCtrl), true));
    EXPECT_FALSE(tool_for_shortcut_key(key("m", kShift), true));

    auto view = pattern_view(PixelRect{0, 0, 50, 30});
    RecordingHost host;
    capture_view_key_down(view, key("h"), host);
    EXPECT_EQ(view.editing.editor().tool, Tool::Highlighter);
    capture_view_key_down(view, key("0"), host);
    EXPECT_EQ(view.editing.editor().tool, Tool::Edit);
    capture_view_key_down(view, key("0"), host);
    EXPECT_EQ(view.editing.editor().tool, Tool::Crop);

    auto object = annotation::new_annotation_object(Tool::Rectangle, {2, 2}, annotation::tool_default_style(Tool::Rectangle));
    annotation::annotation_push_point(object, {20, 20});
    view.editing.apply(annotation::editor_insert_object, object);
    ASSERT_EQ(annotation::document_objects(view.editing.editor().document).size(), 1u);
    capture_view_key_down(view, key("z", kCtrl), host);
    EXPECT_TRUE(annotation::document_objects(view.editing.editor().document).empty());
    capture_view_key_down(view, key("y", kCtrl), host);
    EXPECT_EQ(annotation::document_objects(view.editing.editor().document).size(), 1u);
    capture_view_key_down(view, key("z", {.control = true, .shift = true}), host);
    EXPECT_EQ(annotation::document_objects(view.editing.editor().document).size(), 1u);  // Ctrl+Shift+Z redoes: nothing to redo
}

// With the Edit tool the arrows move the area while nothing is selected, else the selection (1, or
// 10 with Shift, one step each); Delete removes the selection and Ctrl+Z brings it back.
TEST(CaptureKeyboard, ArrowsAndDeleteWorkOnTheSelection) {
    using annotation::Tool;
    auto view = pattern_view(PixelRect{20, 10, 30, 20});
    RecordingHost host;
    capture_view_key_down(view, key("0"), host);
    ASSERT_EQ(view.editing.editor().tool, Tool::Edit);
    capture_view_key_down(view, key("left"), host);
    EXPECT_EQ(selection_rect(view), (PixelRect{19, 10, 30, 20}));

    auto object = annotation::new_annotation_object(Tool::Rectangle, {22, 12}, annotation::tool_default_style(Tool::Rectangle));
    annotation::annotation_push_point(object, {30, 20});
    const auto id = view.editing.apply(annotation::editor_insert_object, object);
    view.editing.apply(annotation::editor_select_in_scope, id);
    const auto steps = view.editing.editor().document.undo_stack.size();
    capture_view_key_down(view, key("right"), host);
    capture_view_key_down(view, key("down", kShift), host);
    EXPECT_EQ(annotation::annotation_bounds(view.editing.editor().document.entries[0].object), (annotation::Rect{23, 22, 8, 8}));
    EXPECT_EQ(selection_rect(view), (PixelRect{19, 10, 30, 20}));
    EXPECT_EQ(view.editing.editor().document.undo_stack.size(), steps + 2);

    capture_view_key_down(view, key("delete"), host);
    EXPECT_TRUE(view.editing.editor().document.entries.empty());
    capture_view_key_down(view, key("z", kCtrl), host);
    ASSERT_EQ(view.editing.editor().document.entries.size(), 1u);
    EXPECT_EQ(annotation::annotation_bounds(view.editing.editor().document.entries[0].object), (annotation::Rect{23, 22, 8, 8}));
}

// Shift+C, and R before an area exists, read the text of the hovered control or window; R with an
// area is the recognition of its pixels, and a held key starts nothing again.
TEST(CaptureKeyboard, TextCaptureKeys) {
    struct Case {
        const char* name;
        std::optional<PixelRect> area;
        ui::KeyDownEvent event;
        int text_captures;
    };
    const Case cases[] = {
        {"R without an area", std::nullopt, key("r"), 1},
        {"Shift+C without an area", std::nullopt, key("c", kShift), 1},
        {"Shift+C with an area", PixelRect{0, 0, 10, 10}, key("c", kShift), 1},
        {"R with an area", PixelRect{0, 0, 10, 10}, key("r"), 0},
        {"held R", std::nullopt, key("r", {}, true), 0},
        {"Ctrl+Shift+C", std::nullopt, key("c", {.control = true, .shift = true}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = pattern_view(c.area);
        RecordingHost host;
        capture_view_key_down(view, c.event, host);
        EXPECT_EQ(host.text_captures, c.text_captures);
    }
}

// Escape while the toolbar's grip is dragged ends the drag where it stands; the capture and its
// annotations stay, and only the next Escape cancels.
TEST(CaptureKeyboard, EscapeDuringAToolbarDragEndsOnlyTheDrag) {
    auto view = pattern_view(PixelRect{0, 0, 10, 10});
    view.input_holds.set_toolbar_drag(true);
    RecordingHost host;
    EXPECT_TRUE(capture_view_key_down(view, key("escape"), host).consumed);
    EXPECT_EQ(host.toolbar_drags_ended, 1);
    EXPECT_FALSE(view.input_holds.toolbar_dragged());
    EXPECT_EQ(host.closed, 0);
    capture_view_key_down(view, key("escape"), host);
    EXPECT_EQ(host.closed, 1);
}

// While the pin is being made of the capture no key changes the document or the tool; Escape
// cancels the capture.
TEST(CaptureKeyboard, KeysWaitWhileThePinIsBeingMade) {
    using annotation::Tool;
    struct Case {
        const char* name;
        Tool tool;
        bool lasso;
        ui::KeyDownEvent key;
    };
    const Case cases[] = {
        {"an arrow moves no object", Tool::Rectangle, false, key("right")},
        {"Backspace deletes no node", Tool::Edit, false, key("backspace")},
        {"Delete deletes nothing", Tool::Edit, false, key("delete")},
        {"Enter applies no lasso", Tool::Lasso, true, key("enter")},
        {"V chooses no tool", Tool::Rectangle, false, key("v")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = pattern_view(PixelRect{20, 10, 60, 25});
        auto object = annotation::new_annotation_object(Tool::Polyline, {22, 12}, annotation::tool_default_style(Tool::Polyline));
        for (const annotation::Point p : {annotation::Point{40, 12}, annotation::Point{40, 30}}) annotation::annotation_push_point(object, p);
        const auto id = view.editing.apply(annotation::editor_insert_object, object);
        view.editing.apply(annotation::editor_select_in_scope, id);
        capture_view::testing::select_node(view.editing, std::pair{id, std::uint64_t{1}});
        capture_view::testing::set_tool_alone(view.editing, c.tool);
        if (c.lasso) view.editing.hold_lasso_outline(annotation::build_lasso_mask(std::vector<core::PointF>{{25, 12}, {60, 12}, {25, 30}}));
        view.jobs.start_handover();
        const auto stamp = view.editing.editor().document.change_stamp;
        const auto points = view.editing.editor().document.entries[0].object.points;
        RecordingHost host;
        EXPECT_TRUE(capture_view_key_down(view, c.key, host).consumed);
        EXPECT_EQ(view.editing.editor().document.change_stamp, stamp);
        EXPECT_EQ(view.editing.editor().document.entries.at(0).object.points, points);
        EXPECT_FALSE(view.editing.editor().document.crop_mask);
        EXPECT_EQ(view.editing.editor().tool, c.tool);
        capture_view_key_down(view, key("escape"), host);
        EXPECT_EQ(host.closed, 1);
        EXPECT_FALSE(view.jobs.handing_over());
    }
}

// Ctrl+A with the Edit tool selects every annotation; with a drawing tool it selects them too,
// keeps the tool and says how to edit them.
TEST(CaptureKeyboard, CtrlASelectsEveryAnnotation) {
    using annotation::Tool;
    for (const auto tool : {Tool::Edit, Tool::Rectangle}) {
        SCOPED_TRACE(static_cast<int>(tool));
        auto view = pattern_view(PixelRect{0, 0, 100, 40});
        for (const float x : {5.0f, 40.0f}) {
            auto object = annotation::new_annotation_object(Tool::Rectangle, {x, 5}, annotation::tool_default_style(Tool::Rectangle));
            annotation::annotation_push_point(object, {x + 20, 30});
            view.editing.apply(annotation::editor_insert_object, object);
        }
        view.editing.apply(annotation::editor_set_tool, tool);
        RecordingHost host;
        const auto outcome = capture_view_key_down(view, key("a", kCtrl), host);
        EXPECT_TRUE(outcome.redraw);
        EXPECT_EQ(annotation::editor_selection_ids(view.editing.editor()).size(), 2u);
        EXPECT_EQ(view.editing.editor().tool, tool);
        EXPECT_EQ(view.output.status_message(), tool == Tool::Edit ? "" : "绘制模式：V 切换编辑 · Ctrl+A 全选标注");
        EXPECT_EQ(selection_rect(view), (PixelRect{0, 0, 100, 40}));
    }
}

// Escape goes back from a nested popup to the one it came from, then closes that one; the third
// Escape cancels the capture.
TEST(CaptureKeyboard, EscapeLeavesANestedPopupForItsParent) {
    struct Case {
        PopupKind popup;
        std::uint8_t page;
        PopupKind parent;
    };
    using enum PopupKind;
    const Case cases[] = {
        {TextOutline, 0, TextOutlineStyle},         {TextBackgroundAlpha, 0, TextBackgroundStyle},
        {TextBackgroundRadius, 0, TextBackgroundStyle}, {CustomColor, 0, None},
        {CustomColor, 1, TextOutlineStyle},         {CustomColor, 2, TextBackgroundStyle},
        {CustomColor, 3, Finish},                   {CustomColor, 4, Finish},
        {CustomColor, 9, None},                     {Opacity, 0, None},
        {Help, 0, None},                            {Angle, 0, None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.popup)) + "/" + std::to_string(c.page));
        auto view = pattern_view(PixelRect{0, 0, 10, 10});
        view.popup.show(c.popup, c.page);
        RecordingHost host;
        EXPECT_TRUE(capture_view_key_down(view, key("escape"), host).consumed);
        EXPECT_EQ(view.popup.kind(), c.parent);
        EXPECT_EQ(view.popup.page(), 0);
        EXPECT_EQ(host.closed, 0);
    }
    auto view = pattern_view(PixelRect{0, 0, 10, 10});
    view.popup.show(PopupKind::TextOutline);
    RecordingHost host;
    capture_view_key_down(view, key("escape"), host);
    capture_view_key_down(view, key("escape"), host);
    EXPECT_EQ(view.popup.kind(), PopupKind::None);
    EXPECT_EQ(host.closed, 0);
    capture_view_key_down(view, key("escape"), host);
    EXPECT_EQ(host.closed, 1);
}

// Escape over the size input closes it and forgets what it opened on; the keys of an open popup
// (kind 3 and above) are the popup's, and reach no tool shortcut.
TEST(CaptureKeyboard, AnOpenPopupKeepsItsKeys) {
    auto view = pattern_view(PixelRect{0, 0, 10, 10});
    view.popup.show(PopupKind::SelectionSize);
    view.selection.open_size_input(SelectionSizeOrigin{{0, 0, 10, 10}, canvas_rect(view), view.frozen.source_stamp()});
    RecordingHost host;
    EXPECT_FALSE(capture_view_key_down(view, key("v"), host).consumed);
    EXPECT_EQ(view.editing.editor().tool, annotation::Tool::Crop);
    capture_view_key_down(view, key("escape"), host);
    EXPECT_EQ(view.popup.kind(), PopupKind::None);
    EXPECT_FALSE(view.selection.size_input());
    capture_view_key_down(view, key("v"), host);
    EXPECT_EQ(view.editing.editor().tool, annotation::Tool::Edit);
}

// The general gate: any key ends the preview of a hovered look and forgets the double click's
// press records; the watermark field and a composition in the open text keep the keys.
TEST(CaptureKeyboard, TheGeneralGate) {
    brivanta::testing::start_offscreen_qt();  // text boxes are measured with the text engine
    RecordingHost host;
    auto view = pattern_view(PixelRect{0, 0, 50, 30});
    view.finish_preview.hover(2, true);
    view.editing.keep_click(annotation::ClickArm{});
    EXPECT_TRUE(capture_view_key_down(view, key("q"), host).redraw);
    EXPECT_EQ(view.finish_preview.hovered(), 5);
    EXPECT_FALSE(view.editing.previous_click());

    view.input_holds.set_watermark_focus(true);
    EXPECT_FALSE(capture_view_key_down(view, key("escape"), host).consumed);
    EXPECT_EQ(host.closed, 0);
    view.input_holds.set_watermark_focus(false);

    capture_view::testing::set_tool_alone(view.editing, annotation::Tool::Text);
    view.editing.apply(annotation::editor_begin_text_edit, false, 0, {10, 10});
    view.input_holds.set_composing(true);
    EXPECT_TRUE(capture_view_key_down(view, key("escape"), host).consumed);
    EXPECT_TRUE(view.editing.editor().text_edit);
    EXPECT_EQ(host.closed, 0);
}

// Before an area exists Enter copies the window drawn round the pointer, at its place on the
// desktop, without making it the selection. While the drawn frame has not reached the target yet
// (it is still steadying), Enter copies nothing.
TEST(CaptureKeyboard, EnterBeforeAnAreaCopiesTheWindowDrawnRoundThePointer) {
    brivanta::testing::TempDataDir folder;
    const PixelRect target{10, 5, 30, 20};
    auto view = pattern_view();
    view.session.hold(testing::held_session(folder.path()));
    view.selection.set_hover_target(target);
    view.selection.set_hover_frame(HoverFrame{target, "window"});
    RecordingHost host;
    present(view, host);
    EXPECT_TRUE(capture_view_key_down(view, key("enter"), host).consumed);
    ASSERT_TRUE(host.copied);
    EXPECT_TRUE(testing::shows_pattern(*host.copied, target));
    EXPECT_EQ(host.copied_at, (core::DesktopRect{-50, 15, 30, 20}));  // the desktop starts at (-60, 10)
    EXPECT_EQ(host.closed, 1);

    auto moving = pattern_view();
    moving.selection.set_hover_target(target);
    moving.selection.set_hover_frame(HoverFrame{{12, 5, 30, 20}, "window"});
    RecordingHost second;
    present(moving, second);
    capture_view_key_down(moving, key("enter"), second);
    EXPECT_FALSE(second.copied);
    EXPECT_EQ(moving.output.status_message(), "请先选择截图范围");
}

using P = core::Point<std::int32_t>;

void click(CaptureView& view, RecordingHost& host, P at) {
    capture_view_pointer_down(view, {at, ui::MouseButton::left, 1, {}}, host);
    capture_view_pointer_up(view, {at, ui::MouseButton::left, 1, {}}, host);
}

// Enter with an arrow waiting for its end point or a polyline being placed finishes that shape
// as one step and keeps the capture open for more.
TEST(CaptureKeyboard, EnterFinishesAWaitingArrowOrPolylineAndKeepsTheCapture) {
    struct Case {
        const char* name;
        annotation::Tool tool;
        std::vector<P> clicks;  // then the pointer moves on to (80, 35)
        bool (*waits)(const annotation::PendingGesture&);
    };
    const Case cases[] = {
        {"arrow waiting for its end", annotation::Tool::Arrow, {{10, 10}},
         [](const annotation::PendingGesture& g) { return std::holds_alternative<annotation::ArrowSecondClickGesture>(g); }},
        {"polyline of two nodes", annotation::Tool::Polyline, {{10, 10}, {60, 12}},
         [](const annotation::PendingGesture& g) { return std::holds_alternative<annotation::PolylineGesture>(g); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        brivanta::testing::TempDataDir folder;
        auto view = pattern_view(PixelRect{0, 0, 100, 40});
        view.session.hold(testing::held_session(folder.path()));
        view.editing.apply(annotation::editor_set_tool, c.tool);
        RecordingHost host;
        for (const auto at : c.clicks) {
            capture_view_pointer_move(view, at, false);
            click(view, host, at);
        }
        capture_view_pointer_move(view, {80, 35}, false);
        ASSERT_TRUE(c.waits(view.editing.editor().gesture));
        const auto outcome = capture_view_key_down(view, key("enter"), host);
        EXPECT_FALSE(outcome.consumed);
        EXPECT_TRUE(outcome.redraw);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(view.editing.editor().gesture));
        EXPECT_EQ(view.editing.editor().document.entries.size(), 1u);
        EXPECT_FALSE(host.copied);
        EXPECT_EQ(host.closed, 0);
    }
}

// While a lasso is drawn Enter never applies or finishes anything; with the pointer outside the
// area the lasso began in, Escape drops just the outline and keeps the Lasso tool.
TEST(CaptureKeyboard, KeysWhileALassoIsDrawn) {
    const PixelRect area{5, 5, 50, 30};
    const auto drawing = [&](P pointer) {
        auto view = pattern_view(area);
        view.editing.apply(annotation::editor_set_tool, annotation::Tool::Lasso);
        RecordingHost host;
        capture_view_pointer_down(view, {{10, 10}, ui::MouseButton::left, 1, {}}, host);
        capture_view_pointer_move(view, {30, 12}, false);
        capture_view_pointer_move(view, pointer, false);
        return view;
    };
    for (const P pointer : {P{40, 30}, P{80, 38}}) {
        SCOPED_TRACE(pointer.x);
        auto view = drawing(pointer);
        ASSERT_TRUE(std::holds_alternative<annotation::LassoGesture>(view.editing.editor().gesture));
        RecordingHost host;
        const auto outcome = capture_view_key_down(view, key("enter"), host);
        EXPECT_EQ(outcome.consumed, pointer.x == 80) << "outside the area the key is swallowed";
        EXPECT_TRUE(std::holds_alternative<annotation::LassoGesture>(view.editing.editor().gesture));
        EXPECT_FALSE(host.copied);
        EXPECT_EQ(host.closed, 0);
    }
    auto view = drawing({80, 38});
    RecordingHost host;
    const auto outcome = capture_view_key_down(view, key("escape"), host);
    EXPECT_TRUE(outcome.consumed);
    EXPECT_TRUE(outcome.redraw);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(view.editing.editor().gesture));
    EXPECT_FALSE(view.pointer_press.active());
    EXPECT_EQ(view.editing.editor().tool, annotation::Tool::Lasso);
    EXPECT_EQ(host.pointer_releases, 1);
    EXPECT_EQ(host.closed, 0);
}

// Escape while a quick save writes cancels it and keeps the capture; a save through the panel
// has no such cancel and Escape waits for the panel.
// Inside an entered group Escape leaves the group and keeps the capture; the next Escape ends it.
TEST(CaptureKeyboard, EscapeLeavesAnEnteredGroupBeforeItCancels) {
    auto view = testing::two_selected_rectangles_view();
    RecordingHost host;
    dispatch_capture_action(view, {CaptureActionKind::GroupObjects}, host);
    dispatch_capture_action(view, {CaptureActionKind::EnterGroup}, host);
    ASSERT_FALSE(annotation::editor_current_scope(view.editing.editor()).empty());
    EXPECT_TRUE(capture_view_key_down(view, key("escape"), host).consumed);
    EXPECT_TRUE(annotation::editor_current_scope(view.editing.editor()).empty());
    EXPECT_EQ(host.closed, 0);
    capture_view_key_down(view, key("escape"), host);
    EXPECT_EQ(host.closed, 1);
}

// Space over the settled area hides the toolbar and shows it again; held, with a modifier or
// before an area it hides nothing.
TEST(CaptureKeyboard, SpaceHidesTheToolbarOverASettledArea) {
    auto view = pattern_view(PixelRect{0, 0, 10, 10});
    RecordingHost host;
    EXPECT_TRUE(capture_view_key_down(view, key("space"), host).consumed);
    EXPECT_TRUE(view.switches.toolbar_hidden());
    capture_view_key_down(view, key("space", {}, true), host);
    EXPECT_TRUE(view.switches.toolbar_hidden());
    capture_view_key_down(view, key("space"), host);
    EXPECT_FALSE(view.switches.toolbar_hidden());
    capture_view_key_down(view, key("space", kShift), host);
    EXPECT_FALSE(view.switches.toolbar_hidden());
    auto before_area = pattern_view();
    capture_view_key_down(before_area, key("space"), host);
    EXPECT_FALSE(before_area.switches.toolbar_hidden());
    EXPECT_EQ(host.closed, 0);
}

TEST(CaptureKeyboard, EscapeCancelsARunningQuickSave) {
    brivanta::testing::TempDataDir folder;
    auto view = pattern_view(PixelRect{0, 0, 20, 10});
    view.session.hold(testing::held_session(folder.path()));
    RecordingHost host;
    capture_view_key_down(view, key("s", {.control = true, .shift = true}), host);
    ASSERT_TRUE(view.jobs.saving());
    ASSERT_FALSE(host.save_cancel.is_cancelled());
    const auto outcome = capture_view_key_down(view, key("escape"), host);
    EXPECT_TRUE(outcome.consumed);
    EXPECT_TRUE(host.save_cancel.is_cancelled());
    capture_save_finished(view, core::Error(core::ErrorKind::cancelled, {"快速保存已取消", "Quick save canceled"}), host);
    EXPECT_FALSE(view.jobs.saving());
    EXPECT_FALSE(view.jobs.quick_saving());
    EXPECT_EQ(view.output.status_message(), "快速保存已取消");
    EXPECT_EQ(host.closed, 0);

    RecordingHost panel;
    capture_view_key_down(view, key("s", kCtrl), panel);
    ASSERT_TRUE(view.jobs.saving());
    EXPECT_FALSE(capture_view_key_down(view, key("escape"), panel).consumed);
    EXPECT_FALSE(panel.save_cancel.is_cancelled());
    EXPECT_TRUE(view.jobs.saving());
    EXPECT_EQ(panel.closed, 0);
}

TEST(CaptureKeyboard, NudgeKeysMoveThePointerBeforeAnAreaExists) {
    brivanta::testing::TempDataDir folder;
    auto view = pattern_view();
    view.session.hold(testing::held_session(folder.path()));
    RecordingHost host;
    host.cursor = {-40, 30};  // global: canvas (20, 20), on the first screen
    view.pointer.move_to({20, 20});
    for (bool repeat : {false, true, true, true}) {
        EXPECT_TRUE(capture_view_key_down(view, key("d", {}, repeat), host).consumed);
    }
    const std::vector<core::Point<std::int32_t>> want = {{-39, 30}, {-38, 30}, {-36, 30}, {-34, 30}};
    EXPECT_EQ(host.moves, want);
    // Once an area exists W, A, S, D are free for other keys again.
    set_selection(view, PixelRect{0, 0, 10, 10});
    host.moves.clear();
    capture_view_key_down(view, key("d"), host);
    EXPECT_TRUE(host.moves.empty());
    // A replayed nudge key moved the pointer on the first surface already.
    set_selection(view, std::nullopt);
    view.replay.mark_nudge_key(true);
    capture_view_key_down(view, key("d"), host);
    EXPECT_TRUE(host.moves.empty());
}

TEST(ScreenKeys, KindsAndTargets) {
    struct Case {
        ui::KeyDownEvent key;
        bool selection;
        ScreenKeyKind want;
    };
    const Case cases[] = {
        {key("a", {.control = true, .shift = true}), false, ScreenKeyKind::StartScreen},
        {key("a", kCtrl), false, ScreenKeyKind::None},
        {key("a", kAlt), false, ScreenKeyKind::UnderPointer},
        {key("a", {.alt = true, .shift = true}), false, ScreenKeyKind::None},
        {key("a"), true, ScreenKeyKind::Swallowed},
        {key("a", kShift), false, ScreenKeyKind::None},
        {key("a", {.alt = true, .platform = true}), false, ScreenKeyKind::None},
        {key("b", kAlt), false, ScreenKeyKind::None},
    };
    for (const auto& c : cases) EXPECT_EQ(select_screen_key_kind(c.key, true, c.selection), c.want);
    EXPECT_EQ(select_screen_key_kind(key("a", kAlt), false, false), ScreenKeyKind::None);

    const std::vector<PixelRect> screens = {{0, 0, 60, 40}, {60, 0, 40, 40}};
    const PixelRect canvas{0, 0, 100, 40};
    EXPECT_EQ(find_screen_selection_target(ScreenKeyKind::UnderPointer, screens, 0, canvas, {60, 0}), 1u);
    EXPECT_EQ(find_screen_selection_target(ScreenKeyKind::UnderPointer, screens, 0, canvas, {59, 39}), 0u);
    EXPECT_FALSE(find_screen_selection_target(ScreenKeyKind::UnderPointer, screens, 0, canvas, {100, 0}));
    EXPECT_EQ(find_screen_selection_target(ScreenKeyKind::StartScreen, screens, 1, canvas, {0, 0}), 1u);
    EXPECT_FALSE(find_screen_selection_target(ScreenKeyKind::StartScreen, screens, 2, canvas, {0, 0}));
}

TEST(ScreenKeys, AltASelectsTheScreenUnderThePointerOnlyWhenReady) {
    testing::HeldCapture held;
    auto& view = held.view;
    auto& host = held.host;
    host.cursor = {15, 15};  // global: canvas (75, 5), on the second screen
    view.pointer.move_to({5, 5});  // where the last move left the view: the system pointer counts
    EXPECT_TRUE(select_screen_by_key(view, key("a", kAlt), host));  // nothing presented yet: nothing
    EXPECT_FALSE(selection_rect(view));
    present(view, host);
    host.buttons.primary = true;
    EXPECT_TRUE(select_screen_by_key(view, key("a", kAlt), host));  // a button held: nothing
    EXPECT_FALSE(selection_rect(view));
    host.buttons = {};
    EXPECT_TRUE(select_screen_by_key(view, key("a", kAlt), host));
    EXPECT_EQ(selection_rect(view), (PixelRect{60, 0, 40, 40}));
    EXPECT_EQ(view.frozen.screen_index(), 1u);
    // The new selection is not on screen yet: the next screen key waits for its frame.
    EXPECT_TRUE(select_screen_by_key(view, key("a", {.control = true, .shift = true}), host));
    EXPECT_EQ(view.frozen.screen_index(), 1u);
    present(view, host);
    EXPECT_TRUE(select_screen_by_key(view, key("a", {.control = true, .shift = true}), host));
    EXPECT_EQ(selection_rect(view), (PixelRect{60, 0, 40, 40}));  // the start screen is now the second
    view.output.set_status_message("kept");
    EXPECT_TRUE(select_screen_by_key(view, key("a", kAlt), host));
    EXPECT_EQ(view.output.status_message(), "kept");  // nothing changed
}

// Each of these keeps Alt+A from selecting: typing or dragging in the open text, a LocalFill that
// waits for its fill, the pointer held by a press, the window without the keyboard.
TEST(ScreenKeys, AltAWaitsWhileTheViewIsBusy) {
    struct Case {
        const char* name;
        void (*make_busy)(CaptureView&, RecordingHost&);
    };
    const Case cases[] = {
        {"composing", [](CaptureView& v, RecordingHost&) { v.input_holds.set_composing(true); }},
        {"drag-selecting text", [](CaptureView& v, RecordingHost&) { v.pointer.begin_caret_drag(); }},
        {"toolbar drag", [](CaptureView& v, RecordingHost&) { v.input_holds.set_toolbar_drag(true); }},
        {"pointer held", [](CaptureView&, RecordingHost& h) { h.pointer_held = true; }},
        {"side button held", [](CaptureView&, RecordingHost& h) { h.buttons.back = true; }},
        {"no keyboard", [](CaptureView&, RecordingHost& h) { h.focused = false; }},
        {"window not at the canvas size", [](CaptureView&, RecordingHost& h) { h.presented.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::HeldCapture held;
        auto& view = held.view;
        auto& host = held.host;
        host.cursor = {15, 15};
        present(view, host);
        c.make_busy(view, host);
        EXPECT_TRUE(select_screen_by_key(view, key("a", kAlt), host));
        EXPECT_FALSE(selection_rect(view));
    }
}

TEST(FirstSurfaceReplay, MarksLiveOnlyWhileTheirRecordIsDispatched) {
    auto view = pattern_view(PixelRect{0, 0, 10, 10});
    capture::ReplayInput enter;
    enter.kind = capture::ReplayInput::Kind::KeyDown;
    enter.keystroke.key = "Enter";
    std::vector<ReplayMarks> seen;
    std::vector<std::string> keys;
    const auto dispatch = [&](const ui::InputEvent& event) {
        seen.push_back(view.replay);
        keys.push_back(std::get<ui::KeyDownEvent>(event).key);
    };
    RecordingHost host;
    replay_first_surface_input(view, enter, 1.0f, dispatch, host);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].enter());
    EXPECT_TRUE(seen[0].dispatching());
    EXPECT_EQ(keys[0], "enter");
    EXPECT_FALSE(view.replay.any());

    // An Enter the first surface acted on is not replayed, and leaves no mark behind.
    enter.taken_over = true;
    replay_first_surface_input(view, enter, 1.0f, dispatch, host);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_FALSE(view.replay.any());

    capture::ReplayInput arrow;
    arrow.kind = capture::ReplayInput::Kind::KeyDown;
    arrow.keystroke.key = "right";
    replay_first_surface_input(view, arrow, 1.0f, dispatch, host);
    EXPECT_TRUE(seen.back().nudge_key());
    EXPECT_FALSE(seen.back().enter());

    capture::ReplayInput press;
    press.kind = capture::ReplayInput::Kind::PointerDown;
    press.button = capture::ReplayInput::Button::Left;
    press.x = 10.5f;
    press.y = 4;
    press.received_qpc = 77;
    std::optional<FirstSurfacePress> pressed;
    replay_first_surface_input(view, press, 2.0f, [&](const ui::InputEvent&) { pressed = view.replay.first_surface_press(); },
                               host);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(pressed->pixel, (core::Point<std::int32_t>{21, 8}));
    EXPECT_EQ(pressed->received_qpc, 77);
    EXPECT_FALSE(view.replay.first_surface_press());

    capture::ReplayInput control_text;
    control_text.kind = capture::ReplayInput::Kind::KeyDown;
    control_text.keystroke.key = "C";
    control_text.modifiers.shift = true;
    EXPECT_TRUE(is_control_text_key(control_text));
    control_text.modifiers.control = true;
    EXPECT_FALSE(is_control_text_key(control_text));
}

}  // namespace
}  // namespace brivanta::capture_view
