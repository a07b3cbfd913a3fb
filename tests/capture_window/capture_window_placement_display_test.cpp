#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "capture/session_lock.hpp"
#include "capture_window/capture_window_host.hpp"
#include "grab/fast_capture.hpp"
#include "platform/named_mutex.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::capture_window {
namespace {

// A first surface whose window is gone by the time the capture window is placed behind it.
class GoneSurface final : public capture::FirstSurfaceControl {
public:
    capture::FirstSurfaceEnding ending() const override { return {}; }
    bool wait_ended(std::optional<std::chrono::milliseconds>) override { return true; }
    core::Result<void> close() override {
        ++closes;
        return core::ok();
    }
    // An id no window of the display has.
    platform::NativeWindow window() const override { return 0x1ffffff0; }
    std::atomic<int> closes{0};
};

TEST(CaptureWindowPlacement, ARefusedRestackEndsTheRunWithItsMessage) {
    testing::TempDataDir dir;
    auto mutex = platform::NamedMutex::try_acquire_in(dir.path(), "capture");
    ASSERT_TRUE(mutex) << mutex.error().message().en;
    auto session = std::make_shared<capture::CaptureSessionLock>(std::move(*mutex));

    const core::DesktopRect desktop{0, 0, 64, 48};
    auto screen = grab::FrozenDesktop::create(desktop, std::vector<std::uint8_t>(64 * 48 * 4, 0x80));
    ASSERT_TRUE(screen) << screen.error().message().en;
    auto frozen = std::make_shared<grab::FrozenScreens>();
    frozen->screens.push_back(std::move(*screen));
    frozen->bounds = desktop;
    auto surface = std::make_shared<GoneSurface>();

    capture::CaptureErrorText error;
    capture::CaptureWindowInput input;
    input.session = session;
    input.prepared.frozen = frozen;
    input.prepared.first_surface = surface;
    input.error = &error;
    CaptureWindowRunner runner{CaptureWindowServices{}};
    // The build completes and the UI loop ends; the run is left the message.
    ASSERT_TRUE(runner.run(std::move(input)));
    ASSERT_TRUE(error.text());
    EXPECT_EQ(error.text()->rfind("截图窗口定位失败：", 0), 0u) << *error.text();
    EXPECT_GE(surface->closes.load(), 1);
}

}  // namespace
}  // namespace brivanta::capture_window
