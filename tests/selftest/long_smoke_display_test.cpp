#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "image/image_file_loading.hpp"
#include "platform/layered_window.hpp"
#include "platform/process.hpp"
#include "selftest/long_smoke.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::selftest {
namespace {

using namespace std::chrono_literals;

std::string printed;
void keep_line(const std::string& line) { printed += line; }

// The test writes "target/qa" below the current folder, as the console command does.
class LongSmokeDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
        printed.clear();
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    testing::TempDataDir folder_;
    std::filesystem::path previous_;
};

// Without a compositor the server keeps nothing of what the panel covers, so our grab shows the
// panel and the first comparison must say so.
TEST_F(LongSmokeDisplay, WithoutACompositorThePanelShowsAndTheFirstFrameFails) {
    const auto running = platform::compositing_manager_running();
    ASSERT_TRUE(running);
    if (*running) GTEST_SKIP() << "a compositor already runs on this display";
    const auto ran = run_long_self_test(keep_line);
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error().message().zh, "DXGI 首帧与自绘源图不一致，或排除面板进入了画面");
    EXPECT_TRUE(printed.empty());
}

TEST_F(LongSmokeDisplay, UnderACompositorTheScrollIsStitchedSavedAndUndone) {
    if (!std::filesystem::exists("/usr/bin/xcompmgr")) GTEST_SKIP() << "xcompmgr is not installed";
    auto compositor = platform::Process::spawn({"/usr/bin/xcompmgr", {}, {}});
    ASSERT_TRUE(compositor);
    for (int i = 0; i < 200; ++i) {
        const auto running = platform::compositing_manager_running();
        if (running && *running) break;
        std::this_thread::sleep_for(25ms);
    }
    const auto ran = run_long_self_test(keep_line);
    (void)compositor->kill(SIGTERM);
    (void)compositor->wait(5000);
    ASSERT_TRUE(ran) << ran.error().message().zh;
    EXPECT_EQ(printed, "{\"test\":\"dxgi_scroll_stitch_excluded_panel_undo\",\"width\":320,\"height\":225,\"ok\":true}\n");

    // The saved long image is the source's rows 0 to 224: the first frame and the scrolled one's
    // last 45 rows.
    const auto saved = image::load_image_file("target/qa/v04-long.png");
    ASSERT_TRUE(saved) << saved.error().message().en;
    ASSERT_EQ(saved->width, 320u);
    ASSERT_EQ(saved->height, 225u);
    const auto top = long_smoke_pattern(0);
    const auto bottom = long_smoke_pattern(45);
    const std::size_t row = 320 * 4;
    EXPECT_TRUE(std::equal(top.pixels.begin(), top.pixels.end(), saved->pixels.begin()));
    EXPECT_TRUE(std::equal(bottom.pixels.end() - 45 * row, bottom.pixels.end(), saved->pixels.begin() + 180 * row));
}

}  // namespace
}  // namespace brivanta::selftest
