/*
 * Presses F1 and sends the help command to a pattern view, then checks which of two things
 * happens: the shortcut-hint switch flips, or the help popup opens. The switch is read without
 * naming a view, so its value outlives a test; tests that flip it do so twice and leave it as they
 * found it. Holds such as a composition or a running save are set directly on the view before the
 * command is sent. The last test checks which state line wins when several conditions are true at
 * once.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "annotation/editor/operations.hpp"
#include "annotation/editor/text_edit.hpp"
#include "capture_view/capture_dispatcher.hpp"
#include "capture_view/capture_help_context.hpp"
#include "capture_view/capture_keyboard.hpp"
#include "capture_view/editor_setup.hpp"
#include "settings/preferences.hpp"
#include "support/offscreen_qt.hpp"
#include "support/temp_data_dir.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using testing::pattern_view;
using testing::RecordingHost;

ui::KeyDownEvent f1(ui::Modifiers modifiers = {}) { return {"f1", "", modifiers, false}; }

TEST(CaptureHelpContext, PlainF1BeforeAnAreaFlipsTheStoredCardSwitch) {
    brivanta::testing::TempDataDir folder;
    const settings::SettingsPlaces places{folder.path(), folder.path() / "quick"};
    auto view = pattern_view();
    view.switches.store_settings_in(places);
    RecordingHost host;
    const bool before = shortcut_hints_visible(true);
    // With hints on at the start the presses want false, then true; the second press also puts the
    // shared switch back for later tests.
    for (const bool want : {!before, before}) {
        EXPECT_TRUE(capture_view_key_down(view, f1(), host).consumed);
        EXPECT_EQ(shortcut_hints_visible(true), want);
        // Loads the settings afresh from the folder, so a flip that stayed in memory only would
        // fail here.
        EXPECT_EQ(settings::load_settings(places).capture_key_hints, want);
        EXPECT_EQ(view.popup.kind(), PopupKind::None);
    }
    EXPECT_TRUE(view.output.status_message().empty());
    EXPECT_EQ(host.redraws, 2);
}

TEST(CaptureHelpContext, ShiftF1OrAnAreaOpensTheHelpInstead) {
    RecordingHost host;
    auto view = pattern_view();
    const bool before = shortcut_hints_visible(true);
    // Shift alone is enough: this view has no area, where plain F1 would flip the switch.
    capture_view_key_down(view, f1({.shift = true}), host);
    EXPECT_EQ(view.popup.kind(), PopupKind::Help);
    capture_view_key_down(view, f1(), host);  // F1 over the open help closes it
    EXPECT_EQ(view.popup.kind(), PopupKind::None);
    auto with_area = pattern_view(PixelRect{2, 3, 20, 10});
    capture_view_key_down(with_area, f1(), host);
    EXPECT_EQ(with_area.popup.kind(), PopupKind::Help);
    // Covers all three presses above, including the plain F1 that closed the help without an area.
    EXPECT_EQ(shortcut_hints_visible(true), before);
}

TEST(CaptureHelpContext, AFailedSaveKeepsTheSwitchAndSaysSo) {
    brivanta::testing::TempDataDir folder;
    // The data directory is a file: nothing can be stored under it.
    const auto blocked = folder.path() / "not-a-folder";
    { std::ofstream(blocked) << "x"; }
    auto view = pattern_view();
    // Only the first place is unusable; the second is a real directory, so the failure comes from
    // the blocked data directory.
    view.switches.store_settings_in(settings::SettingsPlaces{blocked, folder.path()});
    RecordingHost host;
    const bool before = shortcut_hints_visible(true);
    toggle_shortcut_hints(view, host);
    // The flip holds for this session although it could not be stored.
    EXPECT_EQ(shortcut_hints_visible(true), !before);
    EXPECT_EQ(view.output.status_message(), "快捷键提示的显隐未能保存，下次截图会恢复原设置");
    // Flips the shared switch back; whether this save succeeds does not matter.
    toggle_shortcut_hints(view, host);
}

TEST(CaptureHelpContext, TheHelpDoesNotOpenOverACompositionOrASave) {
    brivanta::testing::start_offscreen_qt();  // text boxes are measured with the text engine
    auto view = pattern_view(PixelRect{0, 0, 100, 40});
    capture_view::testing::set_tool_alone(view.editing, annotation::Tool::Text);
    view.editing.apply(annotation::editor_begin_text_edit, false, 0, {10, 20});
    ASSERT_TRUE(view.editing.editor().text_edit);
    RecordingHost host;
    view.input_holds.set_composing(true);
    dispatch_capture_action(view, {CaptureActionKind::ToggleHelp}, host);
    EXPECT_EQ(view.popup.kind(), PopupKind::None);
    // Ended before the save starts, so that each hold is seen to block the help by itself.
    view.input_holds.end_composition();
    view.jobs.start_save();
    dispatch_capture_action(view, {CaptureActionKind::ToggleHelp}, host);
    EXPECT_EQ(view.popup.kind(), PopupKind::None);
    view.jobs.end_save();
    // With both holds gone the same command works, which shows that the holds caused the two
    // refusals.
    dispatch_capture_action(view, {CaptureActionKind::ToggleHelp}, host);
    EXPECT_EQ(view.popup.kind(), PopupKind::Help);
}

TEST(CaptureHelpContext, StateLineOrder) {
    auto busy_drawing = pattern_view(PixelRect{0, 0, 30, 20});
    // This view meets three conditions at once, a save, a gesture and an area, and the save must
    // win. The next one drops the save, so its gesture must win over its area.
    busy_drawing.jobs.start_save();
    capture_view::testing::hold_gesture(busy_drawing.editing, annotation::AreaDragGesture{});
    auto drawing = pattern_view(PixelRect{0, 0, 30, 20});
    capture_view::testing::hold_gesture(drawing.editing, annotation::AreaDragGesture{});
    const struct {
        const char* name;
        CaptureView view;
        const char* en;
    } cases[] = {
        {"busy comes first", std::move(busy_drawing), "Processing: output and tool commands are temporarily unavailable."},
        {"a gesture", std::move(drawing), "Finish or cancel the current drawing or drag before output."},
        {"an area", pattern_view(PixelRect{0, 0, 30, 20}), "Area selected. Input, parameters and recognition panels take priority."},
        {"nothing yet", pattern_view(), "Select an area to save, record or capture a long page. R reads hovered text."},
    };
    for (const auto& c : cases) EXPECT_EQ(capture_help_state_line(c.view).en, c.en) << c.name;
}

}  // namespace
}  // namespace brivanta::capture_view
