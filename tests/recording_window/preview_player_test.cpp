#include <gtest/gtest.h>

#include <thread>

#include "recording_window/preview_player.hpp"
#include "support/temp_data_dir.hpp"
#include "support/test_video.hpp"

namespace brivanta::recording_window {
namespace {

using namespace std::chrono_literals;

// Ten frames at 10 fps, frame i filled with blue = 20 × i.
std::filesystem::path ten_frames(const testing::TempDataDir& dir) {
    std::vector<testing::TestVideoFrame> frames;
    for (int i = 0; i < 10; ++i) frames.push_back({std::vector<std::uint8_t>(16 * 8 * 4, static_cast<std::uint8_t>(20 * i))});
    const auto path = dir.path() / "take.mkv";
    testing::write_test_video(path, 16, 8, 10, frames);
    return path;
}

template <class Done>
bool wait_for(const Done& done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(PreviewPlayer, PlaysToTheEndAndSeeks) {
    testing::TempDataDir dir;
    auto player = PreviewPlayer::open(ten_frames(dir));
    ASSERT_TRUE(player);
    auto& p = **player;
    EXPECT_EQ(p.width(), 16u);
    EXPECT_EQ(p.height(), 8u);
    p.set_rate(8);  // clamped to 4
    ASSERT_TRUE(wait_for([&] { return !p.snapshot().playing; }));
    const auto end = p.snapshot();
    EXPECT_EQ(end.position, end.duration);
    EXPECT_GE(end.frame_serial, 10u);
    ASSERT_TRUE(p.frame());
    EXPECT_EQ(p.frame()->pixels[0], 180);
    // Paused, a seek still shows its frame.
    p.seek_fraction(0.5f);
    ASSERT_TRUE(wait_for([&] { return p.frame()->pixels[0] == 100; }));
    p.seek_fraction(1.5f);  // the end
    ASSERT_TRUE(wait_for([&] { return p.frame()->pixels[0] == 180; }));
    const auto serial = p.snapshot().frame_serial;
    p.seek_fraction(std::numeric_limits<float>::quiet_NaN());
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(p.snapshot().frame_serial, serial);
    // Playing again at the end starts over.
    p.set_playing(true);
    ASSERT_TRUE(wait_for([&] { return p.frame()->pixels[0] < 100; }));
}

}  // namespace
}  // namespace brivanta::recording_window
