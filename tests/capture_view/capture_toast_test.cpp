#include <gtest/gtest.h>

#include <limits>

#include "capture_view/capture_dispatcher.hpp"
#include "capture_view/capture_toast.hpp"
#include "capture_view/output_actions.hpp"
#include "support/temp_data_dir.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using testing::pattern_view;
using testing::RecordingHost;

// A quick save closes the window and leaves where the file went as a toast on the capture's
// current screen (the fixture's desktop starts at (-60, 10)); a save through the panel, where the
// user chose the file, and a failed save leave none.
TEST(CaptureToast, AQuickSaveLeavesWhereTheFileWent) {
    const core::BilingualText saved{"已保存：/tmp/a.png", "Saved: /tmp/a.png"};
    struct Case {
        const char* name;
        CaptureActionKind command;
        bool fails;
        std::size_t toasts;
    };
    const Case cases[] = {
        {"quick save", CaptureActionKind::QuickSave, false, 1},
        {"failed quick save", CaptureActionKind::QuickSave, true, 0},
        {"save through the panel", CaptureActionKind::Save, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        brivanta::testing::TempDataDir folder;
        auto view = pattern_view(PixelRect{62, 2, 20, 10});
        view.session.hold(testing::held_session(folder.path()));
        view.frozen.choose_screen(1);
        RecordingHost host;
        dispatch_capture_action(view, {c.command}, host);
        ASSERT_TRUE(view.jobs.saving());
        if (c.fails) {
            capture_save_finished(view, core::Error::io({"磁盘已满", "Disk full"}), host);
        } else {
            capture_save_finished(view, saved, host);
        }
        ASSERT_EQ(host.toasts.size(), c.toasts);
        if (c.toasts == 0) continue;
        EXPECT_EQ(host.toasts[0].first, "已保存：/tmp/a.png");
        EXPECT_EQ(host.toasts[0].second, (core::DesktopRect{0, 10, 40, 40}));
        EXPECT_EQ(host.closed, 1);
    }
}

// The corner saturates at the 32-bit limit; without a resident to ask, the text goes to standard
// error with a line feed; an empty text shows nothing.
TEST(CaptureToast, TheScreenSaturatesAndTheTextFallsBackToStandardError) {
    auto view = pattern_view();
    testing::move_desktop(view, {std::numeric_limits<std::int32_t>::max() - 5, -7});
    view.frozen.choose_screen(1);
    EXPECT_EQ(capture_toast_screen(view), (core::DesktopRect{std::numeric_limits<std::int32_t>::max(), -7, 40, 40}));

    RecordingHost host;
    host.resident_takes_toasts = false;
    ::testing::internal::CaptureStderr();
    show_capture_quick_toast(view, host, "Saved: /tmp/b.png");
    show_capture_quick_toast(view, host, "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Saved: /tmp/b.png\n");
    EXPECT_EQ(host.toasts.size(), 1u) << "the empty text is not asked for";
}

}  // namespace
}  // namespace brivanta::capture_view
