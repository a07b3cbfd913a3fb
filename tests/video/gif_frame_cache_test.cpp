/*
 * Exercises a queue of timed key frames that keeps frames in memory up to a budget and moves to a
 * file beside the output once that is passed. Frames are pushed first, then begin_read switches
 * the cache over for good, and next hands them back in the order they came. The tests read the
 * spill file directly to fix its run-length format, and also overwrite it with damaged records to
 * see each kind refused. Removing the file is tied to the lifetime of the cache.
 */
#include "video/gif_frame_cache.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "support/temp_data_dir.hpp"

namespace brivanta::video {
namespace {

using std::chrono::nanoseconds;

// Returning true lets the work go on; false cancels it.
const GifCancelCheck kGoOn = [] { return true; };

// Used between push and begin_read, so a pushed record must already have reached the file by then.
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A record starts with a 20-byte header whose word count sits at byte 16, followed by 16-bit
// words, low byte first.
std::vector<std::uint16_t> record_words(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    // Reads just the low two bytes of the count, which is enough for the handful of words in each
    // record here.
    const std::uint32_t count = static_cast<std::uint32_t>(bytes[offset + 16]) | static_cast<std::uint32_t>(bytes[offset + 17]) << 8;
    std::vector<std::uint16_t> words;
    for (std::size_t i = 0; i < count; ++i)
        words.push_back(static_cast<std::uint16_t>(bytes[offset + 20 + 2 * i] | bytes[offset + 21 + 2 * i] << 8));
    return words;
}

// A budget of zero spills at the first frame, so every frame below is stored in the file.
TEST(GifFrameCache, RunLengthRecordsOnDiskAndBackInOrder) {
    testing::TempDataDir dir;
    struct Case {
        std::vector<std::uint16_t> keys;
        std::vector<std::uint16_t> words;
    };
    // A word with its high bit set gives a run length and the next word its key: 0x8004, 7 stands
    // for four sevens. Runs start at three, since a pair takes two words either way, so 6, 6 stays
    // as it is.
    std::vector<Case> cases{
        {{7, 7, 7, 7, 9}, {0x8004, 7, 9}},
        {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {{6, 6, 1, 1, 1}, {6, 6, 0x8003, 1}},
    };
    // One run holds at most 0x7FFF = 32767 keys. 32770 keys therefore split into 32767 and 3, both
    // written as runs.
    std::vector<std::uint16_t> long_run(32770, 0x1234);
    cases.push_back({long_run, {0xFFFF, 0x1234, 0x8003, 0x1234}});
    // One key more than a full run leaves a single key over, which is written plainly.
    std::vector<std::uint16_t> run_and_one(32768, 0x55);
    cases.push_back({run_and_one, {0xFFFF, 0x55, 0x55}});

    for (const Case& c : cases) {
        auto cache = GifFrameCache::create(dir.path() / "out.gif.part", c.keys.size(), 0);
        ASSERT_TRUE(cache.has_value());
        // The time has whole seconds and a small remainder, so losing either part of it would show
        // when it is read back.
        ASSERT_TRUE(cache->push({c.keys, nanoseconds(3'000'000'007)}, kGoOn));
        ASSERT_TRUE(cache->file_path().has_value());
        EXPECT_EQ(cache->file_path()->parent_path(), dir.path());
        EXPECT_EQ(record_words(file_bytes(*cache->file_path()), 0), c.words);
        ASSERT_TRUE(cache->begin_read());
        auto back = cache->next(kGoOn);
        ASSERT_TRUE(back.has_value() && back->has_value());
        EXPECT_EQ((*back)->keys, c.keys);
        EXPECT_EQ((*back)->time, nanoseconds(3'000'000'007));
        // Running out of frames is a success without a value, not an error.
        EXPECT_FALSE(cache->next(kGoOn)->has_value());
    }
}

TEST(GifFrameCache, SpillsEveryQueuedFrameOnceTheBudgetIsPassed) {
    testing::TempDataDir dir;
    // The fixed seed gives the same frames on every run.
    std::mt19937 random(3);
    std::vector<GifKeyFrame> frames;
    for (int i = 0; i < 4; ++i) {
        GifKeyFrame f;
        // About three keys in four are 17, which mixes runs with single keys. The random ones stay
        // below 0x8000 because the high bit marks a run.
        for (int p = 0; p < 30; ++p) f.keys.push_back(static_cast<std::uint16_t>(random() % 4 == 0 ? random() % 0x8000 : 17));
        f.time = nanoseconds(i * 66'666'667LL);
        frames.push_back(f);
    }
    // A frame takes 30 * 2 = 60 bytes. The first fits the budget of 100, while a second would
    // bring it to 120, so that push moves the queue to the file.
    auto cache = GifFrameCache::create(dir.path() / "x.part", 30, 100);
    ASSERT_TRUE(cache.has_value());
    ASSERT_TRUE(cache->push(frames[0], kGoOn));
    EXPECT_FALSE(cache->file_path().has_value());
    for (int i = 1; i < 4; ++i) ASSERT_TRUE(cache->push(frames[static_cast<std::size_t>(i)], kGoOn));
    ASSERT_TRUE(cache->file_path().has_value());
    // The peak stays at one frame, so the budget is checked before a new frame joins the queue and
    // not after.
    EXPECT_EQ(cache->peak_memory_bytes(), 60u);
    const std::filesystem::path file = *cache->file_path();
    // The count covers the first frame too, which was queued in memory before the spill.
    EXPECT_EQ(cache->spilled_bytes(), file_bytes(file).size());
    // Pushing goes on working after the spill. This fifth frame repeats the first, which is why
    // the reading loop takes i % 4.
    EXPECT_EQ(cache->push(frames[0], kGoOn).has_value(), true);
    ASSERT_TRUE(cache->begin_read());
    EXPECT_EQ(cache->begin_read().error().message().zh, "GIF缓存已开始读取");
    EXPECT_EQ(cache->push(frames[0], kGoOn).error().message().zh, "GIF缓存写入状态或帧尺寸无效");
    for (int i = 0; i < 5; ++i) {
        auto back = cache->next(kGoOn);
        ASSERT_TRUE(back.has_value() && back->has_value());
        EXPECT_EQ((*back)->keys, frames[static_cast<std::size_t>(i % 4)].keys);
    }
    EXPECT_FALSE(cache->next(kGoOn)->has_value());
    // Assigning an error destroys the cache held in the expected, and the spill file must go with
    // it.
    cache = core::Error::internal("dropped");
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Damaged files are refused with the message of what is wrong, never read past.
TEST(GifFrameCache, RefusesDamagedRecords) {
    testing::TempDataDir dir;
    // Builds a record by hand: nanoseconds at byte 8, pixel count at 12 and word count at 16, each
    // four bytes with the low byte first. The first eight bytes stay zero.
    const auto write_record = [](const std::filesystem::path& path, std::uint32_t nanos, std::uint32_t pixels,
                                 std::vector<std::uint16_t> words) {
        std::vector<std::uint8_t> b(20, 0);
        for (int i = 0; i < 4; ++i) {
            b[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(nanos >> (8 * i));
            b[12 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(pixels >> (8 * i));
            b[16 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(words.size() >> (8 * i));
        }
        for (const auto w : words) {
            b.push_back(static_cast<std::uint8_t>(w));
            b.push_back(static_cast<std::uint8_t>(w >> 8));
        }
        // Truncating drops the valid record that was there. The stream is a temporary, so it is
        // closed, and its bytes written out, by the end of this statement.
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()),
                                                                     static_cast<std::streamsize>(b.size()));
    };
    struct Case {
        std::uint32_t nanos, pixels;
        std::vector<std::uint16_t> words;
        const char* error;
    };
    // Nanoseconds stop at 999,999,999, and the pixel count must match the cache's 5. The run cases
    // are a marker with no key after it, a run of two, and expansions to 4 + 2 = 6 and to 3 keys
    // in place of 5. The last row has as many words as pixels, and its 0x8001 is reported as a bad
    // key, not a bad run.
    const Case cases[] = {
        {0, 5, {}, "GIF缓存记录尺寸或时间无效"},
        {1'000'000'000, 5, {1, 2, 3, 4, 5}, "GIF缓存记录尺寸或时间无效"},
        {0, 6, {1, 2, 3, 4, 5}, "GIF缓存记录尺寸或时间无效"},
        {0, 5, {1, 2, 0x8003}, "GIF缓存重复段无效"},
        {0, 5, {0x8002, 1, 2, 3}, "GIF缓存重复段无效"},
        {0, 5, {0x8004, 1, 2, 3}, "GIF缓存展开尺寸无效"},
        {0, 5, {0x8003, 1}, "GIF缓存展开尺寸无效"},
        {0, 5, {1, 2, 0x8001, 4, 5}, "GIF缓存含无效像素索引"},
    };
    for (const Case& c : cases) {
        auto cache = GifFrameCache::create(dir.path() / "y.part", 5, 0);
        // A valid push under a budget of zero creates the file that is then overwritten.
        ASSERT_TRUE(cache->push({{1, 2, 3, 4, 5}, nanoseconds(0)}, kGoOn));
        write_record(*cache->file_path(), c.nanos, c.pixels, c.words);
        ASSERT_TRUE(cache->begin_read());
        const auto back = cache->next(kGoOn);
        ASSERT_FALSE(back.has_value()) << c.error;
        EXPECT_EQ(back.error().message().zh, c.error);
    }
}

TEST(GifFrameCache, StateErrors) {
    testing::TempDataDir dir;
    EXPECT_EQ(GifFrameCache::create(dir.path() / "z", 0, 64).error().message().zh, "GIF缓存像素数量无效");
    auto cache = GifFrameCache::create(dir.path() / "z", 4, 64);
    EXPECT_EQ(cache->next(kGoOn).error().message().zh, "GIF缓存尚未开始读取");
    EXPECT_EQ(cache->push({{1, 2, 3}, nanoseconds(0)}, kGoOn).error().message().zh, "GIF缓存写入状态或帧尺寸无效");
    // The frame itself is valid here, so the cancel check alone makes the push fail.
    EXPECT_EQ(cache->push({{1, 2, 3, 4}, nanoseconds(0)}, [] { return false; }).error().message().zh, "已取消 GIF 转换");
    ASSERT_TRUE(cache->begin_read());
    // The refused pushes left nothing in the queue, and reading an empty cache ends at once
    // without an error.
    EXPECT_FALSE(cache->next(kGoOn)->has_value());
}

}  // namespace
}  // namespace brivanta::video
