#include <gtest/gtest.h>

#include <atomic>

#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/selection_ops.hpp"
#include "annotation/editor/text_edit.hpp"
#include "annotation/lasso_mask.hpp"
#include "annotation/object_geometry.hpp"
#include "capture_view/capture_dispatcher.hpp"
#include "capture_view/editor_setup.hpp"
#include "capture_view/finish_operations.hpp"
#include "capture_view/output_actions.hpp"
#include "capture_view/pin_handover.hpp"
#include "settings/preferences.hpp"
#include "support/offscreen_qt.hpp"
#include "support/temp_data_dir.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using Kind = CaptureActionKind;
using testing::pattern_view;
using testing::RecordingHost;
using testing::shows_pattern;

TEST(CaptureDispatcher, CopyPutsTheAreaOnTheClipboardAndEndsTheCapture) {
    brivanta::testing::TempDataDir folder;
    auto view = pattern_view(PixelRect{50, 5, 30, 20});
    view.session.hold(testing::held_session(folder.path()));
    ASSERT_TRUE(view.session.lock());
    RecordingHost host;
    dispatch_capture_action(view, {Kind::Copy}, host);
    ASSERT_TRUE(host.copied);
    EXPECT_TRUE(shows_pattern(*host.copied, {50, 5, 30, 20}));
    // Placed where it stood on the desktop, whose origin is (-60, 10).
    EXPECT_EQ(host.copied_at, (core::DesktopRect{-10, 15, 30, 20}));
    EXPECT_EQ(host.last_region, (core::DesktopRect{-10, 15, 30, 20}));
    EXPECT_EQ(host.closed, 1);
    EXPECT_TRUE(view.session.lock()->released());
    // Nothing runs after the capture ended.
    dispatch_capture_action(view, {Kind::Copy}, host);
    EXPECT_EQ(host.closed, 1);
}

// In the image editor copying is one step among others: the window stays and editing goes on.
TEST(CaptureDispatcher, CopyInTheImageEditorKeepsTheWindowOpen) {
    auto view = pattern_view(PixelRect{50, 5, 30, 20});
    RecordingHost host;
    host.editor = true;
    dispatch_capture_action(view, {Kind::Copy}, host);
    ASSERT_TRUE(host.copied);
    EXPECT_EQ(host.closed, 0);
    EXPECT_EQ(view.output.status_message(), "已完成，可继续编辑图片");
    host.copied.reset();
    dispatch_capture_action(view, {Kind::Copy}, host); // and copies again
    EXPECT_TRUE(host.copied);
    EXPECT_EQ(host.closed, 0);
}

// Stroke: corners of radius 8 and a white 3-pixel border outside the edge, no shadow. The output
// grows by the border on every side; its corner pixel is cut away, the middle of its top row is
// border white and the content keeps the frozen pixels.
TEST(CaptureDispatcher, CopiedAndSavedOutputsWearTheChosenFinish) {
    for (const auto kind : {Kind::Copy, Kind::QuickSave}) {
        brivanta::testing::TempDataDir folder;
        auto view = pattern_view(PixelRect{5, 5, 30, 20});
        view.session.hold(testing::held_session(folder.path()));
        ASSERT_TRUE(select_selection_finish_preset(view, 3));
        RecordingHost host;
        dispatch_capture_action(view, {kind}, host);
        const auto& image = kind == Kind::Copy ? host.copied : host.saved;
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, 36u);
        ASSERT_EQ(image->height, 26u);
        const auto pixel = [&](std::uint32_t x, std::uint32_t y) { return &image->pixels[(std::size_t{y} * 36 + x) * 4]; };
        EXPECT_EQ(pixel(0, 0)[3], 0);
        EXPECT_EQ(pixel(18, 1)[0], 255);
        EXPECT_EQ(pixel(18, 1)[3], 255);
        // Canvas pixel (20, 15) sits at (20 - 5 + 3, 15 - 5 + 3).
        for (int c = 0; c < 3; ++c) EXPECT_EQ(pixel(18, 13)[c], testing::pattern_channel(20, 15, c));
    }
}

TEST(CaptureDispatcher, RefusalsGoToTheStatusLineAndKeepTheCapture) {
    auto view = pattern_view();
    RecordingHost host;
    dispatch_capture_action(view, {Kind::Copy}, host);
    EXPECT_FALSE(host.copied);
    EXPECT_EQ(host.closed, 0);
    EXPECT_EQ(view.output.status_message(), "请先选择截图范围");

    auto failing = pattern_view(PixelRect{0, 0, 10, 10});
    host.copy_error = core::Error::io({"剪贴板不可用", "No clipboard"});
    dispatch_capture_action(failing, {Kind::Copy}, host);
    EXPECT_EQ(host.closed, 0);
    EXPECT_EQ(failing.output.status_message(), "剪贴板不可用");
}

// The finished image is larger than the area by the finish's margin on every side (the 3-pixel
// outside border of Outline): it stands that much up and left of the area on the desktop, so a
// pin made from the clipboard lands where the capture was.
TEST(CaptureDispatcher, CopyPlacesTheFinishedImageWhereItStandsOnTheDesktop) {
    brivanta::testing::TempDataDir folder;
    auto view = pattern_view(PixelRect{5, 5, 30, 20});
    view.session.hold(testing::held_session(folder.path()));
    ASSERT_TRUE(select_selection_finish_preset(view, 3));
    RecordingHost host;
    dispatch_capture_action(view, {Kind::Copy}, host);
    ASSERT_TRUE(host.copied);
    const auto margin_x = static_cast<std::int32_t>(host.copied->width - 30) / 2;
    const auto margin_y = static_cast<std::int32_t>(host.copied->height - 20) / 2;
    ASSERT_GT(margin_x, 0);
    // The desktop's origin is (-60, 10).
    EXPECT_EQ(host.copied_at, (core::DesktopRect{-60 + 5 - margin_x, 10 + 5 - margin_y, host.copied->width, host.copied->height}));
    // The last region is the area itself.
    EXPECT_EQ(host.last_region, (core::DesktopRect{-55, 15, 30, 20}));
}

// The property row's and the keys' editing commands reach the editor.
TEST(CaptureDispatcher, TheEditingCommandsOfTheBarsRun) {
    using annotation::Tool;
    brivanta::testing::start_offscreen_qt();  // text boxes are measured with the text engine
    const auto insert = [](CaptureView& view, Tool tool, std::vector<annotation::Point> points) {
        auto object = annotation::new_annotation_object(tool, points[0], annotation::tool_default_style(tool));
        for (std::size_t i = 1; i < points.size(); ++i) annotation::annotation_push_point(object, points[i]);
        const auto id = view.editing.apply(annotation::editor_insert_object, object);
        view.editing.apply(annotation::editor_select_in_scope, id);
        return id;
    };
    RecordingHost host;
    {
        // Delete node: the selected node of a polyline goes.
        auto view = pattern_view(PixelRect{0, 0, 100, 40});
        const auto id = insert(view, Tool::Polyline, {{10, 10}, {30, 10}, {30, 30}});
        capture_view::testing::select_node(view.editing, std::pair{id, std::uint64_t{1}});
        dispatch_capture_action(view, {Kind::DeleteNode}, host);
        ASSERT_EQ(view.editing.editor().document.entries.size(), 1u);
        const std::vector<annotation::Point> want{{10, 10}, {30, 30}};
        EXPECT_EQ(view.editing.editor().document.entries[0].object.points, want);
        EXPECT_TRUE(view.output.status_message().empty()) << view.output.status_message();
    }
    {
        // Reset rotation: a turned rectangle stands upright again.
        auto view = pattern_view(PixelRect{0, 0, 100, 40});
        insert(view, Tool::Rectangle, {{10, 10}, {40, 30}});
        view.editing.apply(annotation::editor_rotate_selection, 30);
        ASSERT_NE(view.editing.editor().document.entries[0].object.rotation, 0);
        dispatch_capture_action(view, {Kind::ResetRotation}, host);
        EXPECT_EQ(view.editing.editor().document.entries[0].object.rotation, 0);
    }
    {
        // Apply records the pending lasso as the crop mask; clear takes it off again, as a step of
        // its own.
        auto view = pattern_view(PixelRect{0, 0, 100, 40});
        capture_view::testing::set_tool_alone(view.editing, Tool::Lasso);
        view.editing.hold_lasso_outline(annotation::build_lasso_mask(std::vector<core::PointF>{{5, 5}, {50, 5}, {5, 30}}));
        dispatch_capture_action(view, {Kind::ApplyLasso}, host);
        EXPECT_FALSE(view.editing.editor().lasso_result);
        EXPECT_TRUE(view.editing.editor().document.crop_mask);
        dispatch_capture_action(view, {Kind::ClearLasso}, host);
        EXPECT_FALSE(view.editing.editor().document.crop_mask);
        dispatch_capture_action(view, {Kind::Undo}, host);
        EXPECT_TRUE(view.editing.editor().document.crop_mask);
    }
    {
        // Edit text (F2): the focused text object opens for editing.
        auto view = pattern_view(PixelRect{0, 0, 100, 40});
        capture_view::testing::set_tool_alone(view.editing, Tool::Edit);
        auto text = annotation::new_annotation_object(Tool::Text, {5, 5}, annotation::tool_default_style(Tool::Text));
        annotation::annotation_push_point(text, {60, 25});
        text.text = "hi";
        const auto id = view.editing.apply(annotation::editor_insert_object, text);
        view.editing.apply(annotation::editor_select_in_scope, id);
        dispatch_capture_action(view, {Kind::EditText}, host);
        ASSERT_TRUE(view.editing.editor().text_edit);
        EXPECT_EQ(view.editing.editor().text_edit->id, id);
    }
}

// The theme command moves settings.json's theme to the next of light, dark and system, and the
// windows follow; three in a row come back to the start.
TEST(CaptureDispatcher, TheThemeCommandCyclesTheStoredTheme) {
    brivanta::testing::TempDataDir folder;
    const settings::SettingsPlaces places{folder.path(), folder.path() / "quick"};
    auto view = pattern_view(PixelRect{0, 0, 10, 10});
    view.switches.store_settings_in(places);
    RecordingHost host;
    const auto start = settings::load_settings(places).theme;
    for (int i = 1; i <= 3; ++i) {
        dispatch_capture_action(view, {Kind::CycleTheme}, host);
        const auto stored = settings::load_settings(places).theme;
        EXPECT_EQ(static_cast<int>(stored), (static_cast<int>(start) + i) % 3);
        ASSERT_EQ(host.themes.size(), static_cast<std::size_t>(i));
        EXPECT_EQ(host.themes.back(), stored);
        EXPECT_EQ(view.switches.light_appearance(), stored != settings::Theme::dark);
    }
    EXPECT_TRUE(view.output.status_message().empty()) << view.output.status_message();
}

// While the input method composes in the open text, commands that would commit the text are
// refused (the characters being composed would be lost); history moves and Cancel still run.
TEST(CaptureDispatcher, ACompositionInTheOpenTextHoldsBackMostCommands) {
    using annotation::Tool;
    brivanta::testing::start_offscreen_qt();
    const auto composing_view = [] {
        auto view = pattern_view(PixelRect{0, 0, 100, 40});
        capture_view::testing::set_tool_alone(view.editing, Tool::Text);
        view.editing.apply(annotation::editor_begin_text_edit, false, 0, {10, 10});
        view.editing.apply(annotation::editor_replace_edit_text, "ab");
        view.input_holds.set_composing(true);
        return view;
    };
    RecordingHost host;
    for (const auto kind : {Kind::Save, Kind::Copy, Kind::SelectTool, Kind::Pin}) {
        SCOPED_TRACE(static_cast<int>(kind));
        auto view = composing_view();
        dispatch_capture_action(view, {kind}, host);
        EXPECT_EQ(view.output.status_message(), "请先完成输入法组合文字");
        EXPECT_TRUE(view.editing.editor().text_edit);
        EXPECT_FALSE(host.saved);
        EXPECT_FALSE(host.copied);
    }
    auto view = composing_view();
    dispatch_capture_action(view, {Kind::ToggleMagnifier}, host);
    EXPECT_TRUE(view.output.status_message().empty()) << view.output.status_message();
    dispatch_capture_action(view, {Kind::Undo}, host);
    EXPECT_TRUE(view.output.status_message().empty()) << view.output.status_message();
    dispatch_capture_action(view, {Kind::Cancel}, host);
    EXPECT_EQ(host.closed, 1);
}

// Entering or leaving a group changes the scope every edit works in: it waits for a calm editor.
TEST(CaptureDispatcher, GroupCommandsWaitForACalmEditor) {
    auto view = testing::two_selected_rectangles_view();
    RecordingHost host;
    dispatch_capture_action(view, {Kind::GroupObjects}, host);
    view.editing.hold_lasso_outline(annotation::build_lasso_mask(std::vector<core::PointF>{{5, 5}, {50, 5}, {5, 30}}));
    dispatch_capture_action(view, {Kind::EnterGroup}, host);
    EXPECT_EQ(view.output.status_message(), "请先完成当前编辑或文字选择");
    EXPECT_TRUE(annotation::editor_current_scope(view.editing.editor()).empty());
    view.editing.hold_lasso_outline(std::nullopt);
    dispatch_capture_action(view, {Kind::EnterGroup}, host);
    EXPECT_TRUE(view.output.status_message().empty()) << view.output.status_message();
    EXPECT_FALSE(annotation::editor_current_scope(view.editing.editor()).empty());
}

TEST(CaptureDispatcher, SavesRunInTheBackgroundAndBlockEveryAction) {
    brivanta::testing::TempDataDir folder;
    auto view = pattern_view(PixelRect{1, 2, 3, 4});
    view.session.hold(testing::held_session(folder.path()));
    RecordingHost host;
    dispatch_capture_action(view, {Kind::QuickSave}, host);
    ASSERT_TRUE(host.saved);
    EXPECT_FALSE(host.save_panel);
    EXPECT_TRUE(shows_pattern(*host.saved, {1, 2, 3, 4}));
    EXPECT_TRUE(view.jobs.saving());
    EXPECT_EQ(view.output.status_message(), "正在快速保存…");
    dispatch_capture_action(view, {Kind::Cancel}, host);
    EXPECT_EQ(host.closed, 0);  // dropped while the save runs

    capture_save_finished(view, core::Error::io({"磁盘已满", "Disk full"}), host);
    EXPECT_FALSE(view.jobs.saving());
    EXPECT_EQ(view.output.status_message(), "磁盘已满");
    EXPECT_EQ(host.closed, 0);

    dispatch_capture_action(view, {Kind::Save}, host);
    EXPECT_TRUE(host.save_panel);
    capture_save_finished(view, core::BilingualText{"已保存：/tmp/a.png", "Saved: /tmp/a.png"}, host);
    EXPECT_EQ(host.closed, 1);
    EXPECT_EQ(view.output.status_message(), "已保存：/tmp/a.png");
}

TEST(CaptureDispatcher, RefreshKeepsTheAreaAndDropsStaleOrCancelledResults) {
    brivanta::testing::TempDataDir folder;
    auto view = pattern_view(PixelRect{5, 5, 20, 20});
    view.session.hold(testing::held_session(folder.path()));
    RecordingHost host;
    dispatch_capture_action(view, {Kind::Refresh}, host);
    ASSERT_EQ(host.refreshes.size(), 1u);
    EXPECT_EQ(view.output.status_message(), "正在刷新截图…");
    // F5 again and every other action are dropped while it runs.
    dispatch_capture_action(view, {Kind::Refresh}, host);
    dispatch_capture_action(view, {Kind::Copy}, host);
    EXPECT_EQ(host.refreshes.size(), 1u);
    EXPECT_FALSE(host.copied);

    // A new freeze: the second screen turned black.
    RefreshedCapture fresh;
    fresh.source.canvas = {0, 0, 100, 40};
    auto black = std::make_shared<image::BgraImage>(*testing::pattern_screen(60, 40, 40));
    for (std::size_t i = 0; i < black->pixels.size(); i += 4) black->pixels[i] = black->pixels[i + 1] = black->pixels[i + 2] = 0;
    fresh.source.images = {view.frozen.source().images[0], {black, {60, 0, 40, 40}}};
    fresh.screens = view.frozen.screens();
    const core::DesktopRect desktop{-60, 10, 100, 40};
    fresh.desktop = desktop;

    RefreshJob stale{std::make_shared<std::atomic<bool>>(false)};
    apply_capture_refresh(view, fresh, stale, desktop, host);
    EXPECT_TRUE(view.jobs.refresh());  // not the running job: dropped

    apply_capture_refresh(view, fresh, host.refreshes[0], desktop, host);
    EXPECT_FALSE(view.jobs.refresh());
    EXPECT_EQ(view.output.status_message(), "截图已刷新");
    EXPECT_EQ(host.toolbar_placement_resets, 1);  // a dragged toolbar goes back beside the area
    EXPECT_EQ(selection_rect(view), (PixelRect{5, 5, 20, 20}));
    EXPECT_EQ(view.frozen.source().images[1].image, black);

    // Esc during a refresh cancels it; the capture stays.
    dispatch_capture_action(view, {Kind::Refresh}, host);
    dispatch_capture_action(view, {Kind::Cancel}, host);
    EXPECT_FALSE(view.jobs.refresh());
    EXPECT_TRUE(host.refreshes.back().cancel->load());
    EXPECT_EQ(view.output.status_message(), "刷新已取消，当前截图已保留");
    EXPECT_EQ(host.closed, 0);

    // A freeze of another layout is not installed.
    dispatch_capture_action(view, {Kind::Refresh}, host);
    fresh.desktop = {0, 0, 100, 40};
    apply_capture_refresh(view, fresh, host.refreshes.back(), desktop, host);
    EXPECT_EQ(view.output.status_message(), "刷新已取消，当前截图已保留");
    dispatch_capture_action(view, {Kind::Refresh}, host);
    apply_capture_refresh(view, core::Error::io({"屏幕不可读", "No screen"}), host.refreshes.back(), desktop, host);
    EXPECT_EQ(view.output.status_message(), "刷新失败，当前截图已保留：屏幕不可读");
}

// A refresh replaces the pixels under the editor: it waits until nothing is half-done.
TEST(CaptureDispatcher, RefreshWaitsForAnIdleView) {
    brivanta::testing::TempDataDir folder;
    struct Case {
        const char* name;
        void (*prepare)(CaptureView&);
        bool allowed;
    };
    const Case cases[] = {
        {"idle", [](CaptureView&) {}, true},
        {"popup 2 open", [](CaptureView& v) { v.popup.show(PopupKind::Actions); }, true},
        {"help open", [](CaptureView& v) { v.popup.show(PopupKind::Help); }, false},
        {"not activated", [](CaptureView& v) { v.session.set_activated(false); }, false},
        {"toolbar drag", [](CaptureView& v) { v.input_holds.set_toolbar_drag(true); }, false},
        {"text drag-select", [](CaptureView& v) { v.pointer.begin_caret_drag(); }, false},
        {"lasso pending", [](CaptureView& v) { v.editing.hold_lasso_outline(annotation::LassoMask{}); }, false},
        {"crop committed", [](CaptureView& v) { capture_view::testing::set_crop_mask_alone(v.editing, annotation::LassoMask{}); }, false},
        {"watermark typed", [](CaptureView& v) { capture_view::testing::type_into_watermark(v.editing, "x"); }, false},
    };
    for (const auto& c : cases) {
        auto view = pattern_view(PixelRect{5, 5, 20, 20});
        view.session.hold(testing::held_session(folder.path()));
        c.prepare(view);
        EXPECT_EQ(capture_refresh_allowed(view), c.allowed) << c.name;
        view.session.drop_lock();
    }
}

TEST(CaptureDispatcher, AreaActionsAndSwitches) {
    auto view = pattern_view();
    RecordingHost host;
    view.pointer.move_to({70, 20});
    dispatch_capture_action(view, {Kind::SelectCurrentScreen}, host);
    EXPECT_EQ(selection_rect(view), (PixelRect{60, 0, 40, 40}));
    dispatch_capture_action(view, {Kind::SelectAll}, host);
    EXPECT_EQ(selection_rect(view), (PixelRect{0, 0, 100, 40}));
    dispatch_capture_action(view, {Kind::Reselect}, host);
    EXPECT_FALSE(selection_rect(view));

    dispatch_capture_action(view, {Kind::ToggleMousePointer}, host);
    EXPECT_TRUE(view.frozen.include_cursor());
    EXPECT_EQ(view.output.status_message(), "开始截图时没有可绘制的鼠标指针");
    dispatch_capture_action(view, {Kind::ToggleHelp}, host);
    EXPECT_EQ(view.popup.kind(), PopupKind::Help);
    dispatch_capture_action(view, {Kind::SelectTool, static_cast<std::uint8_t>(annotation::Tool::Arrow)}, host);
    EXPECT_EQ(view.editing.editor().tool, annotation::Tool::Arrow);
    EXPECT_EQ(view.popup.kind(), PopupKind::None);
}

// Action 55 toggles the popup of its kind and page (kind 0 closes any); action 50 toggles the more
// popup from either tab; any other action closes the open popup first.
TEST(CaptureDispatcher, PopupTogglesOpenSwitchAndClose) {
    auto view = pattern_view();
    RecordingHost host;
    struct Step {
        CaptureAction action;
        std::uint8_t popup, page;
    };
    const Step steps[] = {
        {{Kind::TogglePopup, 3}, 3, 0},      // Width opens
        {{Kind::TogglePopup, 17, 2}, 17, 2}, // CustomColor, background slot, replaces it
        {{Kind::TogglePopup, 17, 1}, 17, 1}, // another slot switches
        {{Kind::TogglePopup, 17, 1}, 0, 0},  // the same again closes
        {{Kind::TogglePopup, 21, 3}, 21, 3}, // Choice, stroke list
        {{Kind::TogglePopup, 0}, 0, 0},      // None closes any
        {{Kind::ToggleMore}, 1, 0},          // the more popup on its tools tab
        {{Kind::TogglePopup, 2}, 2, 0},      // its actions tab
        {{Kind::ToggleMore}, 0, 0},          // closed from either tab
        {{Kind::TogglePopup, 5}, 5, 0},
        {{Kind::Undo}, 0, 0},                // another action closes it
    };
    for (const auto& step : steps) {
        dispatch_capture_action(view, step.action, host);
        EXPECT_EQ(view.popup.current(), (toolbar::OpenPopup{static_cast<PopupKind>(step.popup), step.page}))
            << int(step.action.payload);
    }
    EXPECT_TRUE(view.output.status_message().empty()) << view.output.status_message();
}

TEST(CaptureDispatcher, PinHandOverWaitsForThePinAndKeepsTheCaptureOnFailure) {
    brivanta::testing::TempDataDir folder;
    auto view = pattern_view(PixelRect{10, 10, 20, 10});
    view.session.hold(testing::held_session(folder.path()));
    RecordingHost host;
    const CaptureWindowIdentity window{0x1234, 10, 11};
    hand_capture_to_pin(view, window, host);
    ASSERT_EQ(host.pins.size(), 1u);
    const auto& content = host.pins[0].content;
    EXPECT_EQ(content.area, (core::DesktopRect{-50, 20, 20, 10}));
    EXPECT_TRUE(shows_pattern(content.pixels, {10, 10, 20, 10}));
    EXPECT_TRUE(shows_pattern(content.rendered, {10, 10, 20, 10}));
    EXPECT_TRUE(view.jobs.handing_over());
    // A second pin command while the first waits does nothing, and the capture stays.
    hand_capture_to_pin(view, window, host);
    EXPECT_EQ(host.pins.size(), 1u);
    EXPECT_EQ(host.closed, 0);

    PinFirstShowReport failed;
    failed.failure = "窗口创建失败";
    EXPECT_FALSE(finish_capture_pin_handoff(view, window, host.pins[0], failed, host));
    EXPECT_FALSE(view.jobs.handing_over());
    EXPECT_EQ(view.output.status_message(), "贴图创建失败：窗口创建失败；截图已保留。");

    hand_capture_to_pin(view, window, host);
    ASSERT_EQ(host.pins.size(), 2u);
    // A report for another window (the capture window changed) is not accepted.
    EXPECT_FALSE(finish_capture_pin_handoff(view, {0x999, 10, 11}, host.pins[1], {}, host));
    EXPECT_EQ(host.closed, 0);
    EXPECT_TRUE(finish_capture_pin_handoff(view, window, host.pins[1], {}, host));
    EXPECT_EQ(host.closed, 1);
    EXPECT_TRUE(view.session.lock()->released());

    auto refused = pattern_view(PixelRect{10, 10, 20, 10});
    RecordingHost refusing;
    refusing.pin_error = core::Error::unavailable({"贴图窗口尚未构建，截图已保留", "Pin windows are not built yet; the capture is kept"});
    hand_capture_to_pin(refused, window, refusing);
    EXPECT_FALSE(refused.jobs.handing_over());
    EXPECT_EQ(refused.output.status_message(), "贴图窗口尚未构建，截图已保留");
}

TEST(CaptureDispatcher, ThePinCommandReachesTheHost) {
    // The toolbar's pin button and the selection action send it; the host starts the hand-over
    // with its own identity (it answered "not built" before).
    auto view = pattern_view(PixelRect{10, 10, 20, 10});
    RecordingHost host;
    dispatch_capture_action(view, {Kind::Pin}, host);
    EXPECT_EQ(host.pin_commands, 1);
    EXPECT_TRUE(view.output.status_message().empty());
}

TEST(CaptureDispatcher, TheRecordButtonHandsTheSelectionToTheRecordingWindow) {
    // The selection goes out in global pixels and the frozen capture ends (it said "not built").
    auto view = pattern_view(PixelRect{10, 20, 30, 16});
    testing::move_desktop(view, {-1920, 40});
    RecordingHost host;
    dispatch_capture_action(view, {Kind::Record}, host);
    ASSERT_EQ(host.recordings.size(), 1u);
    EXPECT_EQ(host.recordings[0], (core::DesktopRect{-1910, 60, 30, 16}));
    EXPECT_EQ(host.closed, 1);
    EXPECT_TRUE(view.output.status_message().empty());
}

}  // namespace
}  // namespace brivanta::capture_view
