#include <gtest/gtest.h>

#include "annotation/object_geometry.hpp"
#include "settings/config_recovery.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

// Notices of damaged settings files found while the capture loaded its settings are shown by the
// view built next, once and in the order they were found.
TEST(CaptureView, StoreRecoveryNoticesShowOnceAtConstruction) {
    ::testing::internal::CaptureStderr();  // recording also prints each notice
    settings::record_store_recovery("/data/tool-presets.json", settings::RecoveryNoticeKind::set_aside, "presets set aside");
    settings::record_store_recovery("/data/settings.json", settings::RecoveryNoticeKind::read_failed, "settings unread");
    (void)::testing::internal::GetCapturedStderr();
    const auto first = testing::pattern_view();
    EXPECT_EQ(first.output.status_message(), "presets set aside  settings unread");
    const auto second = testing::pattern_view();
    EXPECT_TRUE(second.output.status_message().empty());
}

// Ending the transient interactions drops what follows the pointer (the press, its targets, the
// armed click, a text drag selection, the first surface's press) and keeps the click kept for a
// double click, the document, the area and the scene.
TEST(CaptureView, CancellingTheTransientStateKeepsTheDocument) {
    auto view = testing::pattern_view(PixelRect{5, 5, 40, 20});
    auto object = annotation::new_annotation_object(annotation::Tool::Rectangle, {10, 10},
                                                    annotation::tool_default_style(annotation::Tool::Rectangle));
    annotation::annotation_push_point(object, {20, 20});
    view.editing.apply(annotation::editor_insert_object, object);
    view.pointer_press.begin({6, 6}, PixelRect{0, 0, 5, 5});
    view.editing.arm_click(annotation::ClickArm{});
    view.editing.keep_click(annotation::ClickArm{});
    view.pointer.begin_caret_drag();
    view.replay.hold_first_surface_press(FirstSurfacePress{{1, 1}, 5});
    const auto stamp = view.editing.editor().document.change_stamp;
    capture_view_cancel_transient(view);
    EXPECT_FALSE(view.pointer_press.active());
    EXPECT_FALSE(view.pointer_press.probed_target());
    EXPECT_FALSE(view.editing.click_arm());
    EXPECT_TRUE(view.editing.click_arm_cancelled());
    EXPECT_TRUE(view.editing.previous_click());
    EXPECT_FALSE(view.pointer.text_caret().drag_selecting);
    EXPECT_FALSE(view.replay.first_surface_press());
    EXPECT_EQ(view.editing.editor().document.change_stamp, stamp);
    EXPECT_EQ(selection_rect(view), (PixelRect{5, 5, 40, 20}));

    // The pointer's cancel also forgets the wheel's unspent steps and lets the pointer go.
    (void)accumulate_wheel_steps(view.wheel, kWheelTargetArea, 0.5f, std::chrono::steady_clock::now());
    ASSERT_EQ(view.wheel.remainder(), 0.5f);
    testing::RecordingHost host;
    capture_view_cancel_pointer(view, host);
    EXPECT_EQ(view.wheel.remainder(), 0);
    EXPECT_EQ(host.pointer_releases, 1);
    reset_capture_view_timers(view);
    EXPECT_FALSE(view.editing.previous_click());
}

}  // namespace
}  // namespace brivanta::capture_view
