/*
 * Checks thumbnail decoding from a real PNG file, the file details loaded beside it, and the gate
 * that decodes wait at. While another holder has the gate, a caller waits until its cancel
 * callback says yes or its time runs out. The gate must be released afterwards, or later decodes
 * could not start.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "image/decode_corpus.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"
#include "tools/thumbnail.hpp"

namespace brivanta::tools {
namespace {

using namespace std::chrono_literals;

// The file name is fixed, so a second call in the same folder would replace the first picture.
std::filesystem::path write_png(const std::filesystem::path& folder, std::uint32_t width,
                                std::uint32_t height) {
    const auto bytes = image::testing::png_file(image::testing::pattern_image(width, height, true));
    const auto path = folder / "shot.png";
    brivanta::testing::write_file(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    return path;
}

TEST(Thumbnail, FitsTheBoxAndKeepsTheSourceSize) {
    brivanta::testing::TempDataDir dir;
    const auto path = write_png(dir.path(), 1200, 400);
    const auto thumbnail = decode_source_thumbnail(path, [] { return false; });
    ASSERT_TRUE(thumbnail) << thumbnail.error().message().en;
    EXPECT_EQ(thumbnail->source_width, 1200u);
    EXPECT_EQ(thumbnail->source_height, 400u);
    // The width decides here: 480 / 1200 = 0.4, and 400 × 0.4 = 160.
    EXPECT_EQ(thumbnail->image.width, 480u);
    EXPECT_EQ(thumbnail->image.height, 160u);
    EXPECT_TRUE(thumbnail->image.has_consistent_size());

    const auto entry = load_file_source_entry(path);
    ASSERT_TRUE(entry) << entry.error().message().en;
    EXPECT_EQ(entry->key, "file:" + path.string());
    EXPECT_EQ(entry->size, std::filesystem::file_size(path));
    EXPECT_EQ(entry->checked_size, entry->size);
    EXPECT_GT(entry->last_write, 116'444'736'000'000'000u);  // after 1970 in 1601-based ticks
    EXPECT_EQ(load_file_source_entry(dir.path()).error().message().en, "Not a file");
}

TEST(Thumbnail, WaitersBehindABusyGateCancelOrGiveUp) {
    brivanta::testing::TempDataDir dir;
    const auto path = write_png(dir.path(), 8, 8);
    {
        ThumbnailGateHold busy;  // another decode that never ends
        // The hold lasts until the end of this block; without it the calls below would decode at
        // once.
        ASSERT_TRUE(busy.try_take());

        int asked = 0;
        // The callback refuses twice and agrees on the third call, so the count of 3 shows that
        // waiting polls it repeatedly and stops at the first yes.
        const auto cancelled = decode_source_thumbnail(path, [&] { return ++asked >= 3; });
        ASSERT_FALSE(cancelled);
        EXPECT_EQ(cancelled.error().message().en, "Thumbnail decoding cancelled");
        EXPECT_EQ(asked, 3);

        // A caller that never cancels is not kept forever.
        const auto waited = decode_source_thumbnail(path, [] { return false; }, 50ms);
        ASSERT_FALSE(waited);
        EXPECT_EQ(waited.error().kind(), core::ErrorKind::timeout);
    }
    // Once the gate is free the decode runs, and a finished decode frees it again.
    EXPECT_TRUE(decode_source_thumbnail(path, [] { return true; }));
    // The callback would cancel any wait, so success means that the gate was free and the callback
    // did not stop the decode.
    EXPECT_TRUE(decode_source_thumbnail(path, [] { return true; }));
}

}  // namespace
}  // namespace brivanta::tools
