/*
 * Decodes a thumbnail from a recording made on the spot, then tries two pins. The result has two
 * layers: the outer one tells whether decoding failed, the inner one whether there is a picture at
 * all.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "library/library_thumbnail.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::library {
namespace {

namespace fs = std::filesystem;

TEST(LibraryThumbnail, ARecordingShowsItsFirstFrameAndTextPinsHaveNone) {
    testing::TempDataDir dir;
    const auto take = dir.path() / "take.mp4";
    // One colour whose three channels differ, made by the system's encoder.
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -f lavfi -i color=c=0x2090E0:size=640x480:rate=5 -t 1 -pix_fmt yuv444p "
                           "-c:v libx264 -qp 0 '" + take.string() + "'").c_str()),
              0);
    // Only the path is set, so the picture size has to come from the file itself.
    recording::RecordingItem recording;
    recording.path = take;
    std::vector<LibraryItem> items;
    make_recording_entries(std::span(&recording, 1), items);
    const auto thumbnail = decode_library_thumbnail(items.front(), dir.path(), {});
    ASSERT_TRUE(thumbnail) << thumbnail.error().message().en;
    ASSERT_TRUE(*thumbnail);
    const auto& picture = **thumbnail;
    EXPECT_EQ(picture.width, 427U); // 640 × 480 fitted into 480 × 320
    EXPECT_EQ(picture.height, 320U);
    // Row 160, column 213 is the centre; pixels take four bytes in the order blue, green, red,
    // alpha. The margins of 4 leave room for rounding in the YUV conversion.
    const auto* centre = &picture.pixels[(std::size_t{160} * picture.width + 213) * 4];
    EXPECT_NEAR(centre[0], 0xE0, 4); // blue
    EXPECT_NEAR(centre[1], 0x90, 4); // green
    EXPECT_NEAR(centre[2], 0x20, 4); // red
    EXPECT_EQ(centre[3], 0xFF);

    LibraryItem text;
    text.key = "pin:t";
    // No asset name is stored, so there is nothing to decode; that is a success without a picture,
    // not an error.
    text.kind = PinItem{"t", {}, std::nullopt, true, PinItemState::closed, std::nullopt};
    const auto none = decode_library_thumbnail(text, dir.path(), {});
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    // A pin whose stored asset name points out of the workspace is refused, not read.
    LibraryItem escaping = text;
    escaping.kind = PinItem{"t", {}, std::optional<std::string>("../../etc/passwd"), false, PinItemState::closed, std::nullopt};
    EXPECT_FALSE(decode_library_thumbnail(escaping, dir.path(), {}));
}

}  // namespace
}  // namespace brivanta::library
