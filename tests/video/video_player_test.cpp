/*
 * Checks the playback clock's arithmetic and then the video player as a whole, from a clip on disk
 * to the pixels handed over. The clock test passes in its own instants, so it runs without
 * waiting. The player tests build a short clip or a broken file, poll take_frame or text until an
 * answer comes, and compare it with the known time and drawing. Most of them start paused, so that
 * a step or a seek is what brings the next frame.
 */
#include "video/playback_clock.hpp"
#include "video/video_player.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <thread>

#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"
#include "support/test_video_frames.hpp"

namespace brivanta::video {
namespace {

using std::chrono::milliseconds;

TEST(PlaybackClock, AdvancesAtItsRateOnlyWhilePlaying) {
    const WallInstant t0{};
    PlaybackClock clock;
    // The clock is paused here, so 500 ms of wall time leave the position at 1000. Play at 500
    // then counts from that instant: 1000 + (900 - 500) = 1400.
    clock.set_position(milliseconds(1000), t0);
    EXPECT_EQ(clock.position(t0 + milliseconds(500)), milliseconds(1000));  // paused
    clock.play(t0 + milliseconds(500));
    EXPECT_EQ(clock.position(t0 + milliseconds(900)), milliseconds(1400));
    // A change of rate must keep the 400 ms already played at the old rate and apply 1.5 from this
    // instant on.
    clock.set_rate(1.5f, t0 + milliseconds(900));
    // 1400 + 200 × 1.5, computed by hand.
    EXPECT_EQ(clock.position(t0 + milliseconds(1100)), milliseconds(1700));
    // The reverse question, when a position will be reached: 2000 is 300 ms past 1700, which takes
    // 300 / 1.5 = 200 ms of wall time after 1100, so 1300.
    EXPECT_EQ(clock.instant_of(milliseconds(2000)), t0 + milliseconds(1300));
    clock.pause(t0 + milliseconds(1100));
    EXPECT_EQ(clock.position(t0 + milliseconds(5000)), milliseconds(1700));
    // Rates outside the range are pulled to its nearest end, not refused.
    clock.set_rate(9.0f, t0);
    EXPECT_EQ(clock.rate(), kMaxPlaybackRate);
    clock.set_rate(0.0f, t0);
    EXPECT_EQ(clock.rate(), kMinPlaybackRate);
    // NaN compares false with every number, so a plain range check could let it through and spoil
    // later positions.
    clock.set_rate(std::numeric_limits<float>::quiet_NaN(), t0);
    EXPECT_EQ(clock.rate(), kMinPlaybackRate);
}

// Waits for the player's next frame, for at most five seconds.
std::optional<PlayerFrame> next_frame(VideoPlayer& player) {
    for (int i = 0; i < 500; ++i) {
        // An empty answer means no frame is ready yet, so it is asked for again after a pause.
        if (auto frame = player.take_frame()) return frame;
        std::this_thread::sleep_for(milliseconds(10));
    }
    // Callers assert on this, so a player that delivers nothing fails its test instead of hanging
    // it.
    return std::nullopt;
}

// Draws the picture of that index again and compares it byte by byte, so the clip has to survive
// writing and decoding without loss. Bytes 3, 7, 11 and so on are the fourth channel, which must
// be 255 whatever the drawing holds there. The size check comes first and keeps the loop inside
// both buffers.
bool frame_is(const PlayerFrame& frame, int width, int height, int index) {
    const auto drawn = testing::moving_square_frame(width, height, index).bgrx;
    if (frame.image->pixels.size() != drawn.size()) return false;
    for (std::size_t i = 0; i < drawn.size(); ++i)
        if (frame.image->pixels[i] != (i % 4 == 3 ? 255 : drawn[i])) return false;
    return true;
}

// Gives each test a fresh directory and clip. Ten frames at ten a second put frame n at n × 100 ms
// and make the clip 1000 ms long, which is where the expected times below come from.
class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        clip_ = dir_.path() / "clip.mkv";
        testing::write_test_video(clip_, kWidth, kHeight, 10, testing::moving_square_frames(kWidth, kHeight, 10));
    }
    static constexpr int kWidth = 48, kHeight = 32;
    testing::TempDataDir dir_;
    std::filesystem::path clip_;
};

TEST_F(VideoPlayerTest, ShowsTheFirstFrameThenStepsAndSeeks) {
    // The false leaves the player paused, yet the first frame must still arrive without a call to
    // play.
    VideoPlayer player(clip_, false);
    auto first = next_frame(player);
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(player.frame_size(), std::make_pair(48u, 32u));
    EXPECT_EQ(first->time, milliseconds(0));
    EXPECT_TRUE(frame_is(*first, kWidth, kHeight, 0));
    EXPECT_EQ(player.position().duration, milliseconds(1000));

    player.step_frame();
    auto second = next_frame(player);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->time, milliseconds(100));
    // Serials grow from frame to frame, which lets a later report name exactly one of them.
    EXPECT_GT(second->serial, first->serial);
    EXPECT_TRUE(frame_is(*second, kWidth, kHeight, 1));
    // A step also moves the paused position to the time of the frame it shows.
    EXPECT_EQ(player.position().position, milliseconds(100));

    // 0.7 of 1000 ms is 700 ms, the start of frame 7. As a float 0.7 is slightly too small, and a
    // result cut down to 699 ms would show frame 6.
    player.seek_fraction(0.7f);
    auto sought = next_frame(player);
    ASSERT_TRUE(sought.has_value());
    EXPECT_EQ(sought->time, milliseconds(700));
    EXPECT_TRUE(frame_is(*sought, kWidth, kHeight, 7));
    EXPECT_FALSE(player.seek_pending());
    EXPECT_FALSE(player.playing());
}

// A seek between two frames shows the one on screen at that time, the position stays where it was
// asked, and a step shows the next frame.
TEST_F(VideoPlayerTest, ASeekBetweenFramesShowsTheFrameThatCoversIt) {
    VideoPlayer player(clip_, false);
    // Takes the opening frame out of the way, so that the next one to arrive belongs to the seek.
    ASSERT_TRUE(next_frame(player).has_value());
    player.seek(milliseconds(250));
    auto sought = next_frame(player);
    ASSERT_TRUE(sought.has_value());
    EXPECT_EQ(sought->time, milliseconds(200));
    EXPECT_TRUE(frame_is(*sought, kWidth, kHeight, 2));
    EXPECT_EQ(player.position().position, milliseconds(250));
    // The step goes from 250 to the next frame's own time, 300, and not to 250 + 100 = 350.
    player.step_frame();
    auto stepped = next_frame(player);
    ASSERT_TRUE(stepped.has_value());
    EXPECT_EQ(stepped->time, milliseconds(300));
    EXPECT_TRUE(frame_is(*stepped, kWidth, kHeight, 3));
    player.seek(milliseconds(2000)); // past the end: the last frame
    auto last = next_frame(player);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->time, milliseconds(900));
}

// A clip without sound has no audio clock: every frame handed over and painted is counted as such,
// and the kept frames are the ones taken, each with the seek count it was decoded in.
TEST_F(VideoPlayerTest, FramesOfASilentClipAreMeasuredWithoutAnAudioClock) {
    VideoPlayer player(clip_, false);
    auto first = next_frame(player);
    ASSERT_TRUE(first.has_value());
    player.report_presented_frame(first->serial);
    player.seek(milliseconds(500));
    auto sought = next_frame(player);
    ASSERT_TRUE(sought.has_value());
    // A seek raises the epoch, which tells frames decoded after it from those decoded before.
    EXPECT_GT(sought->epoch, first->epoch);
    player.report_presented_frame(sought->serial);
    player.report_presented_frame(sought->serial + 100);  // never handed over: nothing
    const PlaybackSyncStats stats = player.sync_stats();
    ASSERT_EQ(stats.presented().size(), 2u);
    EXPECT_EQ(stats.presented()[0].first, first->serial);
    EXPECT_EQ(stats.presented()[1].first, sought->serial);
    EXPECT_EQ(stats.presented()[1].second.frame_epoch, sought->epoch);
    // Two frames handed over and two painted make 4; the unknown serial adds nothing.
    EXPECT_EQ(stats.no_clock(), 4u);
    // A sample needs an audio time to compare with, and this clip has none.
    EXPECT_TRUE(stats.samples().empty());
}

TEST_F(VideoPlayerTest, PlaysToTheEndAndRestartsFromThere) {
    VideoPlayer player(clip_, true);
    // At four times the speed the 1000 ms clip takes about 250 ms of wall time.
    player.set_rate(4.0f);
    EXPECT_EQ(player.rate(), 4.0f);
    std::vector<MediaTime> times;
    // The test on times keeps the loop going until a first frame has come, even if playing is
    // still false by then. The count bounds the wait if the end is not reached.
    for (int i = 0; i < 1000 && (player.playing() || times.empty()); ++i) {
        if (auto frame = player.take_frame()) times.push_back(frame->time);
        std::this_thread::sleep_for(milliseconds(2));
    }
    ASSERT_FALSE(player.playing());
    // The position ends at the clip's length, not at 900, where the last frame begins.
    EXPECT_EQ(player.position().position, milliseconds(1000));
    ASSERT_FALSE(times.empty());
    // How many frames are caught depends on timing, so their order is checked and not their
    // number.
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    player.toggle_near_end();  // at the end: from the start
    EXPECT_TRUE(player.playing());
    auto restarted = next_frame(player);
    ASSERT_TRUE(restarted.has_value());
    // The restarted clip may already have run on a little, so the check leaves room up to 500 ms,
    // well short of the old end.
    EXPECT_LT(restarted->time, milliseconds(500));
    // Away from the end, the same call simply pauses.
    player.toggle_near_end();
    EXPECT_FALSE(player.playing());
}

// The clip's QuickTime header rewritten to claim 16384 × 16384 pixels: the track header's fixed
// point size and the sample entry's 16-bit size.
void claim_huge_frames(const std::filesystem::path& path) {
    std::string bytes = testing::read_file(path);
    // Writes the high byte first, the order QuickTime uses for its numbers.
    const auto put16 = [&](std::size_t at, std::uint16_t v) {
        bytes[at] = static_cast<char>(v >> 8);
        bytes[at + 1] = static_cast<char>(v & 0xFF);
    };
    // A box's four-byte size stands before its type, so 4 back is the start of the box, from which
    // the offsets below count.
    const std::size_t tkhd = bytes.find("tkhd") - 4;
    // Width and height are 16.16 fixed point here; 0x4000 in the upper half is 16384 whole pixels,
    // and the fraction is left alone.
    put16(tkhd + 84, 0x4000);
    put16(tkhd + 88, 0x4000);
    const std::size_t stsd = bytes.find("stsd") - 4;
    put16(stsd + 48, 0x4000);
    put16(stsd + 50, 0x4000);
    testing::write_file(path, bytes);
}

TEST_F(VideoPlayerTest, DamagedAndHugeFilesAreRefusedWithTheirReason) {
    const auto damaged = dir_.path() / "damaged.mp4";
    // The length is given because the text holds NUL bytes, and the literal is split so that the f
    // of ftyp is not read as part of \x18. The first 24 bytes form a whole ftyp box; the moov box
    // after it claims 16 bytes, but the file ends after 8 of them.
    testing::write_file(damaged, std::string("\0\0\0\x18" "ftypisom\0\0\0\0isommp41\0\0\0\x10moovjunk", 32));
    const auto huge = dir_.path() / "huge.mov";
    testing::write_test_video(huge, 16, 16, 10, testing::moving_square_frames(16, 16, 2));
    claim_huge_frames(huge);
    struct Case {
        std::filesystem::path file;
        std::vector<std::string> reasons;  // the reader's refusal, whichever step it came at
    };
    const Case cases[] = {
        {damaged,
         {"Cannot open the video file", "Cannot read the video's stream information",
          "The file holds no video stream that can be decoded"}},
        {huge, {"The video frame size is invalid or too large"}},
    };
    for (const Case& c : cases) {
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        VideoPlayer player(c.file, true);
        // The refusal arrives some time after construction, through text, so it is waited for like
        // a frame.
        for (int i = 0; i < 500 && !player.text(); ++i) std::this_thread::sleep_for(milliseconds(10));
        ASSERT_TRUE(player.text().has_value()) << c.file;
        EXPECT_NE(std::find(c.reasons.begin(), c.reasons.end(), player.text()->en), c.reasons.end()) << c.file << ": " << player.text()->en;
        EXPECT_FALSE(player.text()->zh.empty());
        EXPECT_FALSE(player.playing());
        // Asking a refused player to play must not set it playing or produce a frame.
        player.play();
        EXPECT_FALSE(player.playing());
        EXPECT_FALSE(player.take_frame().has_value());
        // Refused before any frame of that size (1 GiB) was allocated.
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        // ru_maxrss is the process's peak, which does not fall, so the difference is growth since
        // this case began. Linux counts it in KiB, which makes the bound 128 MiB.
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 128 * 1024) << c.file;
    }
}

}  // namespace
}  // namespace brivanta::video
