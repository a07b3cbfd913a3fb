/*
 * Tests how one undo or redo press picks among three histories: the annotation steps of the shown
 * content, the processing steps and the snapshots kept when content was flattened. An in-memory
 * host holds the shown content and logs what is done to it, so a test can see that a press moved
 * one history and left the others alone. Restoring a snapshot moves the replaced content to the
 * opposite list, which is what makes redo possible. The limits of the snapshot list are checked
 * separately.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pin_window/chrome/pin_annotation_history.hpp"

namespace brivanta::pin_window {
namespace {

// A content snapshot: which content it is, its annotation steps and its base image size.
struct Content {
    std::string name;
    int annotation_undo = 0;
    std::uint32_t width = 10;
    std::uint32_t height = 10;
    std::uint32_t base_width() const { return width; }
    std::uint32_t base_height() const { return height; }
};

// Annotation and processing steps are offered for undo only, so a redo press in these tests can
// reach nothing but the snapshots.
struct FakePin : PinHistoryHost<Content> {
    Content shown{"current", 0};
    bool view = false;
    int processing_undo = 0;
    bool resize_fails = false;
    float current_zoom = 2.0f;
    std::vector<std::string> log;

    bool has_annotation_view() const override { return view; }
    bool annotation_can_step(bool redo) const override { return !redo && shown.annotation_undo > 0; }
    void annotation_step(bool) override {
        --shown.annotation_undo;
        log.push_back("annotation " + shown.name);
    }
    bool processing_can_step(bool redo) const override { return !redo && processing_undo > 0; }
    core::Result<void> check_finish_frame(const Content&) const override { return core::ok(); }
    Content snapshot_content() override { return shown; }
    void restore_content(Content content) override {
        shown = std::move(content);
        // Content restored with steps left gets its annotation view back, which lets the next
        // press step those.
        view = shown.annotation_undo > 0;
        log.push_back("restore " + shown.name);
    }
    core::Result<void> resize_to_finish_frame() override {
        // The zoom changes before the failure is reported, so a caller that does not put it back
        // is caught.
        current_zoom = 1.0f;
        if (resize_fails) return core::Error::internal("窗口尺寸无效");
        return core::ok();
    }
    float zoom() const override { return current_zoom; }
    void set_zoom(float zoom) override { current_zoom = zoom; }
    core::Result<void> reapply_annotation_mode() override { return core::ok(); }
    void set_status(const core::BilingualText& text) override { log.push_back("status " + text.zh); }
    void redraw() override {}
};

TEST(PinAnnotationHistory, OnePressStepsOneHistory) {
    FakePin pin;
    PinSnapshotHistory<Content> history;
    // Drawn before the flatten: the snapshot keeps the annotation view with two steps.
    history.push_flattened({"before flatten", 2});
    pin.processing_undo = 1;   // an adjustment after the flatten
    pin.view = true;
    pin.shown.annotation_undo = 1;  // drawn again after the adjustment

    EXPECT_EQ(step_pin_annotation_history(pin, history, false), PinHistoryStep::handled);
    EXPECT_EQ(pin.log.back(), "annotation current");
    // `processing` means that the caller still has to run the step; nothing was undone here, hence
    // the manual reset below.
    EXPECT_EQ(step_pin_annotation_history(pin, history, false), PinHistoryStep::processing);
    pin.processing_undo = 0;  // the action runner took that step
    pin.view = false;
    pin.log.clear();
    EXPECT_EQ(step_pin_annotation_history(pin, history, false), PinHistoryStep::handled);
    // The restored content has its own annotation history; this press must not step it too.
    EXPECT_EQ(pin.log, (std::vector<std::string>{"restore before flatten"}));
    EXPECT_EQ(pin.shown.annotation_undo, 2);
    EXPECT_EQ(history.list(true).size(), 1u);
    EXPECT_EQ(history.list(true).back().name, "current");
    EXPECT_EQ(step_pin_annotation_history(pin, history, false), PinHistoryStep::handled);
    EXPECT_EQ(pin.shown.annotation_undo, 1) << "the next press steps it, once";

    // Redo brings the flattened content back.
    pin.shown.annotation_undo = 0;
    EXPECT_EQ(step_pin_annotation_history(pin, history, true), PinHistoryStep::handled);
    EXPECT_EQ(pin.shown.name, "current");
    EXPECT_TRUE(history.list(true).empty());
    // The redo put "before flatten" back on the undo list, so the two lists trade places with each
    // press.
    EXPECT_EQ(history.list(false).size(), 1u);
}

TEST(PinAnnotationHistory, AFailedResizeLosesNothing) {
    FakePin pin;
    PinSnapshotHistory<Content> history;
    history.push_flattened({"before flatten", 0});
    pin.resize_fails = true;
    // The press counts as handled although it failed, so it is not passed on to another history.
    EXPECT_EQ(step_pin_annotation_history(pin, history, false), PinHistoryStep::handled);
    EXPECT_EQ(pin.shown.name, "current");
    // Back at 2.0 although the resize had set 1.0: content, zoom and both lists are as they were
    // before the press.
    EXPECT_FLOAT_EQ(pin.current_zoom, 2.0f);
    ASSERT_EQ(history.list(false).size(), 1u);
    EXPECT_EQ(history.list(false).back().name, "before flatten");
    EXPECT_TRUE(history.list(true).empty());
    EXPECT_EQ(pin.log.back(), "status 窗口尺寸无效");

    FakePin empty;
    PinSnapshotHistory<Content> none;
    EXPECT_EQ(step_pin_annotation_history(empty, none, false), PinHistoryStep::nothing);
    EXPECT_FALSE(pin_toolbar_history_enabled(empty, none, false));
    // The entry survived the failed press, so the button stays enabled and the user can try again.
    EXPECT_TRUE(pin_toolbar_history_enabled(pin, history, false));
}

TEST(PinAnnotationHistory, SnapshotBudget) {
    PinSnapshotHistory<Content> history;
    // Pushes "flatten 0" to "flatten 8" against a limit of eight, so "flatten 0" goes.
    for (int k = 0; k < 9; ++k) history.push_flattened({"flatten " + std::to_string(k)});
    ASSERT_EQ(history.list(false).size(), 8u);
    EXPECT_EQ(history.list(false).front().name, "flatten 1") << "the ninth drops the oldest";
    // 2048 × 2048 × 16 = 64 MiB each: two fit the 128 MiB budget, a third pushes one out.
    PinSnapshotHistory<Content> large;
    for (int k = 0; k < 3; ++k) large.push_flattened({"large " + std::to_string(k), 0, 2048, 2048});
    EXPECT_EQ(large.list(false).size(), 2u);
    PinSnapshotHistory<Content> huge;
    // At 16 bytes per pixel this is 8192 × 8192 × 16 = 1 GiB, far over the budget, yet the newest
    // snapshot is kept so that a flatten can still be undone.
    huge.push_flattened({"huge", 0, 8192, 8192});
    EXPECT_EQ(huge.list(false).size(), 1u) << "one snapshot always stays";
}

}  // namespace
}  // namespace brivanta::pin_window
