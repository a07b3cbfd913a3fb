#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "capture/session_lock.hpp"
#include "capture_window/capture_window_host.hpp"
#include "grab/fast_capture.hpp"
#include "platform/named_mutex.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::capture_window {
namespace {

// A first surface whose window is gone by the time the capture window is placed behind it:
// either it still claims to run (the restack is a real failure) or the user cancelled on it.
class GoneSurface final : public capture::FirstSurfaceControl {
public:
    explicit GoneSurface(bool cancelled) : cancelled_(cancelled) {}
    capture::FirstSurfaceEnding ending() const override { return {cancelled_, false}; }
    bool wait_ended(std::optional<std::chrono::milliseconds>) override { return cancelled_; }
    core::Result<void> close() override {
        ++closes;
        return core::ok();
    }
    // An id no window of the display has.
    platform::NativeWindow window() const override { return 0x1ffffff0; }
    core::Result<capture::EarlySelection> request_handover(platform::NativeWindow) override {
        capture::EarlySelection early;
        early.cancelled = cancelled_;
        return early;
    }
    std::atomic<int> closes{0};

private:
    bool cancelled_;
};

std::optional<std::string> run_behind(std::shared_ptr<GoneSurface> surface) {
    testing::TempDataDir dir;
    auto mutex = platform::NamedMutex::try_acquire_in(dir.path(), "capture");
    EXPECT_TRUE(mutex) << mutex.error().message().en;
    if (!mutex) return "no session lock";
    auto session = std::make_shared<capture::CaptureSessionLock>(std::move(*mutex));

    const core::DesktopRect desktop{0, 0, 64, 48};
    auto screen = grab::FrozenDesktop::create(desktop, std::vector<std::uint8_t>(64 * 48 * 4, 0x80));
    EXPECT_TRUE(screen) << screen.error().message().en;
    if (!screen) return "no frozen desktop";
    auto frozen = std::make_shared<grab::FrozenScreens>();
    frozen->screens.push_back(std::move(*screen));
    frozen->bounds = desktop;

    capture::CaptureErrorText error;
    capture::CaptureWindowInput input;
    input.session = session;
    input.prepared.frozen = frozen;
    input.prepared.first_surface = std::move(surface);
    input.error = &error;
    CaptureWindowRunner runner{CaptureWindowServices{}};
    // The build completes and the UI loop ends either way.
    EXPECT_TRUE(runner.run(std::move(input)));
    return error.text();
}

TEST(CaptureWindowPlacement, ARefusedRestackEndsTheRunWithItsMessage) {
    auto surface = std::make_shared<GoneSurface>(false);
    const auto message = run_behind(surface);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->rfind("截图窗口定位失败：", 0), 0u) << *message;
    EXPECT_GE(surface->closes.load(), 1);
}

// Escape on the surface while the capture window was being built took the surface's window: the
// capture ends as the cancel it is, not as a placement failure.
TEST(CaptureWindowPlacement, ASurfaceCancelledDuringTheBuildEndsTheRunAsACancel) {
    auto surface = std::make_shared<GoneSurface>(true);
    const auto message = run_behind(surface);
    EXPECT_FALSE(message) << *message;
    EXPECT_GE(surface->closes.load(), 1);
}

}  // namespace
}  // namespace brivanta::capture_window
