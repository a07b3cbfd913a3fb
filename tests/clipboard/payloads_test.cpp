/*
 * Checks the bytes that a copy offers to the clipboard: PNG, bitmap, placement record, text and
 * file lists. Small generated images go through the payload builders, and the results are taken
 * apart again at fixed offsets, little-endian for the bitmap's headers and big-endian for the
 * PNG's chunks. The other half is about refusals: a bad image, place, budget, text or path must
 * yield an error instead of items, in several cases with an exact message. Nothing here needs a
 * running clipboard.
 */
#include "clipboard/payloads.hpp"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>
#include <zlib.h>

#include "clipboard/clipboard_write.hpp"
#include "image/png/writer.hpp"

namespace brivanta::clipboard {
namespace {

image::BgraImage solid(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> bgra) {
    image::BgraImage image;
    image.width = width;
    image.height = height;
    // The pixel count is computed in size_t so that it cannot wrap in 32 bits. A size of 0 × 0
    // gives an empty buffer, which the refusal test relies on.
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) image.pixels.insert(image.pixels.end(), bgra.begin(), bgra.end());
    return image;
}

template <class T>
T read_le(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // memcpy is used because header fields such as the one at offset 2 are not aligned for their
    // type. It takes the host's byte order, so the value is right on a little-endian machine, and
    // the caller must have checked the length.
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

std::uint32_t read_be(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) | (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

// The inflated IDAT data of a PNG.
std::vector<std::uint8_t> image_data(const std::vector<std::uint8_t>& png) {
    std::vector<std::uint8_t> compressed;
    // Chunks begin after the 8-byte signature. Each has a 4-byte length, a 4-byte type, its data
    // and a 4-byte checksum, hence the step of 12 + length. The data of every IDAT chunk is joined
    // first, because together they form a single zlib stream.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const auto length = read_be(png, at);
        if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0)
            compressed.insert(compressed.end(), png.data() + at + 8, png.data() + at + 8 + length);
        at += 12 + length;
    }
    std::vector<std::uint8_t> out(1 << 20);
    // uncompress reads size as the room available and overwrites it with the length produced,
    // which then trims the 1 MiB buffer. A larger image would fail the Z_OK check.
    uLongf size = out.size();
    EXPECT_EQ(uncompress(out.data(), &size, compressed.data(), compressed.size()), Z_OK);
    out.resize(size);
    return out;
}

// A half-transparent red pixel goes into the bitmap unchanged, behind a BMP file header and a
// V5 header that declares straight alpha, sRGB and top-down rows.
TEST(ClipboardPayloads, BitmapKeepsThePixelsBehindItsHeaders) {
    // The bytes are blue, green, red, alpha. Premultiplied alpha would turn the red 255 into 128,
    // so this pixel tells the two forms apart.
    const auto payloads = build_clipboard_image_payloads(solid(1, 1, {0, 0, 255, 128}), std::monostate{}, {}, std::nullopt);
    ASSERT_TRUE(payloads);
    const auto& bmp = payloads->bmp;
    ASSERT_EQ(bmp.size(), 14u + 124u + 4u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // The file size is 14 + 124 + 4 = 142, and the pixels start at 14 + 124 = 138.
    EXPECT_EQ(read_le<std::uint32_t>(bmp, 2), 142u);
    EXPECT_EQ(read_le<std::uint32_t>(bmp, 10), 138u);
    EXPECT_EQ(read_le<std::uint32_t>(bmp, 14), 124u);
    EXPECT_EQ(read_le<std::int32_t>(bmp, 18), 1);
    // A negative height is how a BMP declares that its first stored row is the top one.
    EXPECT_EQ(read_le<std::int32_t>(bmp, 22), -1);
    EXPECT_EQ(read_le<std::uint16_t>(bmp, 28), 32);
    // Compression 3 means that channel masks describe the pixels. The red mask 0x00FF0000, read
    // little-endian, selects the third byte, which is the 255 of this pixel.
    EXPECT_EQ(read_le<std::uint32_t>(bmp, 30), 3u);
    EXPECT_EQ(read_le<std::uint32_t>(bmp, 34), 4u);
    EXPECT_EQ(read_le<std::uint32_t>(bmp, 14 + 40), 0x00FF0000u);
    EXPECT_EQ(read_le<std::uint32_t>(bmp, 14 + 52), 0xFF000000u);
    EXPECT_EQ(read_le<std::uint32_t>(bmp, 14 + 56), 0x73524742u);
    EXPECT_EQ(read_le<std::uint32_t>(bmp, 14 + 108), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(bmp.end() - 4, bmp.end()), (std::vector<std::uint8_t>{0, 0, 255, 128}));
    EXPECT_FALSE(payloads->placement);
    // Without a placement there are just two items, the PNG ahead of the bitmap.
    const auto items = image_items(*payloads);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].mime_type, "image/png");
    EXPECT_EQ(items[1].mime_type, "image/bmp");
}

// A capture large enough that its payloads are made side by side: each is what its own builder
// makes from the pixels alone, and the record is bound to that PNG.
TEST(ClipboardPayloads, CaptureCopyPayloadsMatchTheirBuildersOnTheirOwn) {
    image::BgraImage image;
    image.width = 600;
    image.height = 450;
    image.pixels.resize(std::size_t{600} * 450 * 4);
    // The low byte of i * 7 repeats every 256 bytes. Mixing in i >> 11 changes the pattern every
    // 2048 bytes, so blocks written to the wrong place are more likely to show.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 11));
    const auto payloads = build_clipboard_image_payloads(image, ExactPlacement{-30, 40, 1.0F}, {}, std::nullopt);
    ASSERT_TRUE(payloads) << payloads.error().message().en;
    std::vector<std::uint8_t> png;
    // The comparison is byte for byte, so this preset has to be the one the payload builder uses.
    ASSERT_TRUE(image::encode_png_image(600, 450, image.pixels, png, image::PngPreset::UltraFast));
    EXPECT_EQ(payloads->png, png);
    ASSERT_EQ(payloads->bmp.size(), 14u + 124u + image.pixels.size());
    EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), payloads->bmp.begin() + 138));
    ASSERT_TRUE(payloads->placement);
    const std::span record(reinterpret_cast<const std::uint8_t*>(payloads->placement->data()), payloads->placement->size());
    const auto placed = read_placement_record(record, payloads->png);
    ASSERT_TRUE(placed);
    EXPECT_EQ(std::get<ExactPlacement>(placed->placement), (ExactPlacement{-30, 40, 1.0F}));
}

// Under a budget the PNG is stored: every row has filter 0 and the data is the raw RGBA rows.
TEST(ClipboardPayloads, FrameCopyStoresThePngUnderItsBudget) {
    const auto image = solid(5, 3, {10, 20, 30, 40});
    const auto payloads = copy_frame_to_clipboard(image, {}, image.pixels.capacity(), kVisibleBufferLimit);
    ASSERT_TRUE(payloads) << payloads.error().message().en;
    const auto rows = image_data(payloads->png);
    // Each row is one filter byte and 5 × 4 colour bytes, 21 in all, so the three rows start at 0,
    // 21 and 42. The source's 10, 20, 30, 40 comes out as 30, 20, 10, 40.
    ASSERT_EQ(rows.size(), 3u * (1 + 5 * 4));
    for (std::size_t row = 0; row < 3; ++row) {
        EXPECT_EQ(rows[row * 21], 0);
        EXPECT_EQ(std::vector<std::uint8_t>(rows.data() + row * 21 + 1, rows.data() + row * 21 + 5),
                  (std::vector<std::uint8_t>{30, 20, 10, 40}));
    }
}

TEST(ClipboardPayloads, RefusalsComeBeforeAnyOutput) {
    const auto image = solid(100, 100, {1, 2, 3, 255});
    const std::uint64_t n = 100 * 100 * 4;
    // The limit used below is 40000 + 4200000 + 10 bytes. The 10 left over cannot hold a bitmap of
    // 14 + 124 + 40000 bytes.
    const std::uint64_t reserved = 100 * 16 + 4'198'400;
    // Room for the reserve but not for the bitmap beside it.
    const auto tight = copy_frame_to_clipboard(image, {}, n, n + reserved + 10);
    ASSERT_FALSE(tight);
    EXPECT_EQ(tight.error().message().en, "Image copy exceeds the visible-buffer budget");
    // The viewer must count the frame it shows.
    EXPECT_FALSE(copy_frame_to_clipboard(image, {}, 0, kVisibleBufferLimit));
    // A budget with a placement.
    EXPECT_FALSE(build_clipboard_image_payloads(image, ExactPlacement{}, {}, VisibleBufferBudget{n, kVisibleBufferLimit, 0}));

    core::CancelSource cancel;
    // Cancelling before the build starts keeps the result independent of timing.
    cancel.cancel_and_drop();
    const auto cancelled = build_clipboard_image_payloads(image, std::monostate{}, cancel.token(), std::nullopt);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().message().en, "Image copy canceled");

    // One byte short of width × height × 4 is refused. The 0 × 0 image has a buffer of matching
    // length and is refused for its size alone.
    auto short_buffer = image;
    short_buffer.pixels.pop_back();
    const std::pair<image::BgraImage, const char*> invalid[] = {
        {short_buffer, "剪贴板图像尺寸或像素无效"},
        {solid(0, 0, {0, 0, 0, 0}), "剪贴板图像尺寸或像素无效"},
    };
    for (const auto& [bad, message] : invalid) {
        const auto refused = build_clipboard_image_payloads(bad, std::monostate{}, {}, std::nullopt);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().zh, message);
    }
    const auto bad_place = build_clipboard_image_payloads(image, ExactPlacement{0, 0, 0.0F}, {}, std::nullopt);
    ASSERT_FALSE(bad_place);
    EXPECT_EQ(bad_place.error().message().zh, "贴图落点无效");
}

TEST(ClipboardPayloads, TextItemsRefuseNul) {
    const auto items = text_items("hello 你好", std::string_view("<b>hello</b>"));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 4u);
    EXPECT_EQ(items->back().mime_type, "text/html");
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(std::string((*items)[i].bytes.begin(), (*items)[i].bytes.end()), "hello 你好");
    // The length is given explicitly, since a view made from the bare literal would end at the NUL
    // and lose the case under test.
    const auto refused = text_items(std::string_view("a\0b", 3));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "文字包含剪贴板无法表示的空字符");
    EXPECT_TRUE(text_items(""));
}

TEST(ClipboardPayloads, FileItemsCarryEncodedUrisAsFileManagersPasteThem) {
    // The space and comma must be percent-encoded while the slashes stay. Each Chinese character
    // becomes its three UTF-8 bytes, so 录 is %E5%BD%95.
    const std::filesystem::path paths[] = {"/tmp/a b,c.mp4", "/v/录屏.mp4"};
    const auto items = file_items(paths);
    ASSERT_TRUE(items);
    const auto text = [&](std::size_t i) { return std::string((*items)[i].bytes.begin(), (*items)[i].bytes.end()); };
    ASSERT_EQ(items->size(), 5u);
    EXPECT_EQ((*items)[0].mime_type, "text/uri-list");
    EXPECT_EQ(text(0), "file:///tmp/a%20b%2Cc.mp4\r\nfile:///v/%E5%BD%95%E5%B1%8F.mp4\r\n");
    EXPECT_EQ((*items)[1].mime_type, "x-special/gnome-copied-files");
    // Here lines are separated by a bare LF with none at the end, unlike the URI list above, where
    // every entry ends in CRLF.
    EXPECT_EQ(text(1), "copy\nfile:///tmp/a%20b%2Cc.mp4\nfile:///v/%E5%BD%95%E5%B1%8F.mp4");
    EXPECT_EQ(text(4), "/tmp/a b,c.mp4\n/v/录屏.mp4");
    const std::filesystem::path relative[] = {"clip.mp4"};
    // A relative path has no file URI of its own, and an empty list leaves nothing to paste. Both
    // are refused.
    EXPECT_FALSE(file_items(relative));
    EXPECT_FALSE(file_items({}));
}

}  // namespace
}  // namespace brivanta::clipboard
