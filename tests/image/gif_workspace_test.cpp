/*
 * Checks the memory model and the structural checks applied to the first image of a GIF before it
 * is decoded. The tests build minimal files in memory, with one image descriptor and no real pixel
 * data, and change one property at a time. Expected figures follow from the 100 × 100 screen. The
 * last test sends a genuine GIF through the full decoder in shared mode.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "image/decode/dispatcher.hpp"
#include "image/decode_corpus.hpp"
#include "image/gif/workspace.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::put_le16;

// The defaults describe a frame that covers the whole screen, so a test names only what differs.
struct Frame {
    std::uint16_t left = 0, top = 0, width = 100, height = 100;
    bool interlaced = false;
    bool local_table = false;
    std::uint8_t code_size = 2;
};

// A GIF89a of a 100 × 100 screen, optionally with a two-colour global table, the extension
// blocks given, and one image descriptor (the LZW data is never read by the check).
Bytes gif_of(const Frame& frame, bool global_table = true, const Bytes& extensions = {}) {
    Bytes bytes = {'G', 'I', 'F', '8', '9', 'a'};
    put_le16(bytes, 100);
    put_le16(bytes, 100);
    // 0x80 announces a global table. The size bits are 0, which means 2 colours of 3 bytes, the 6
    // bytes added next. Signature, screen and table therefore end at offset 19.
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(global_table ? 0x80 : 0), 0, 0});
    if (global_table) bytes.insert(bytes.end(), 6, 0);
    bytes.insert(bytes.end(), extensions.begin(), extensions.end());
    bytes.push_back(0x2c);
    for (const std::uint16_t value : {frame.left, frame.top, frame.width, frame.height})
        put_le16(bytes, value);
    bytes.push_back(
        static_cast<std::uint8_t>((frame.local_table ? 0x80 : 0) | (frame.interlaced ? 0x40 : 0)));
    if (frame.local_table) bytes.insert(bytes.end(), 6, 0);
    // The zero after the code size ends the image data at once, and 0x3b is the trailer.
    bytes.insert(bytes.end(), {frame.code_size, 0, 0x3b});
    return bytes;
}

core::Result<FormatWorkspace> check(const Bytes& bytes) {
    return check_gif_first_image(bytes, bytes.size(), {});
}

TEST(GifWorkspace, ModelsTheFirstFrame) {
    const auto full = check(gif_of({}));
    ASSERT_TRUE(full) << full.error().message().en;
    // 100 × 100 pixels of 4 bytes. The decode workspace below is 1,048,576 plus 10,000, one byte
    // per pixel.
    EXPECT_EQ(full->decoded_maximum, 40'000u);
    EXPECT_EQ(full->header_workspace, 1'048'576u);
    EXPECT_EQ(full->decode_workspace, 1'058'576u);
    EXPECT_EQ(full->allocation_floor, 0u);
    // 1 + 99 still ends at the screen's edge, but the frame no longer covers it all; the floor
    // becomes 99 × 100 × 4 = 39,600 instead of 0.
    const auto offset = check(gif_of({.left = 1, .width = 99}));
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->allocation_floor, 39'600u);
    const auto interlaced = check(gif_of({.interlaced = true}));
    ASSERT_TRUE(interlaced);
    // Interlacing replaces the 10,000 bytes with 100.
    EXPECT_EQ(interlaced->decode_workspace, 1'048'576u + 100);
}

// Two 255-byte sub-blocks of a colour profile: (255, 510) with transient 510, then (510, 1020)
// with transient 1530.
TEST(GifWorkspace, AccountsTheColourProfileBuffer) {
    Bytes profile = {0x21, 0xff, 11, 'I', 'C', 'C', 'R', 'G', 'B', 'G', '1', '0', '1', '2'};
    for (int i = 0; i < 2; ++i) {
        profile.push_back(255);
        profile.insert(profile.end(), 255, 0);
    }
    profile.push_back(0);
    const auto declared = check(gif_of({}, true, profile));
    ASSERT_TRUE(declared) << declared.error().message().en;
    // While the buffer grows from 510 to 1020 both sizes count, giving the peak of 1530. Only the
    // final 1020 is carried into the decode figure.
    EXPECT_EQ(declared->header_workspace, 1'048'576u + 1530);
    EXPECT_EQ(declared->decode_workspace, 1'058'576u + 1020);
}

TEST(GifWorkspace, RefusesWhatItCannotFollow) {
    constexpr char kStructure[] = "Invalid or truncated GIF first-image structure";
    auto trailer_first = gif_of({});
    // Offset 19 is where the image descriptor begins, so the inserted bytes come right after the
    // colour table and ahead of any image.
    trailer_first.insert(trailer_first.begin() + 19, 0x3b);
    auto unknown_label = gif_of({});
    unknown_label.insert(unknown_label.begin() + 19, {0x21, 0xfa, 0});
    Bytes cut = gif_of({});
    // Keeps the separator and the left position, 3 of the descriptor's 10 bytes.
    cut.resize(22);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* refusal;
    };
    const Case cases[] = {
        {"trailer before any image", trailer_first, kStructure},
        {"extension label 0xFA", unknown_label, kStructure},
        {"no colour table at all", gif_of({}, false), kStructure},
        {"LZW code size 0", gif_of({.code_size = 0}), kStructure},
        {"LZW code size 12", gif_of({.code_size = 12}), kStructure},
        {"cut inside the descriptor", cut, kStructure},
        {"screen of 0", testing::gif_screen_only(0, 10),
         "GIF first image exceeds the shared resident budget"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refused = check(c.bytes);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().en, c.refusal);
    }
    // The counterpart of the case without any colour table: a local one is enough.
    EXPECT_TRUE(check(gif_of({.local_table = true}, false)));
}

// In the shared modes a GIF decodes once its check has passed.
TEST(GifWorkspace, SharedModeDecodesAfterTheCheck) {
    // 23 × 11 pixels must come back exactly, which shows that the check does not turn away an
    // ordinary file.
    const auto opaque = testing::pattern_image(23, 11, true);
    const auto bytes = testing::gif_file(opaque, true, false);
    const auto decoded = decode_image_source(
        {.bytes = bytes, .capacity = bytes.size(), .mode = DecodeBudgetMode::Shared}, {});
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    EXPECT_EQ(decoded->pixels.pixels, opaque.pixels);
}

} // namespace
} // namespace brivanta::image
