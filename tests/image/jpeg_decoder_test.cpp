#include <cstdlib>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/decoders/decoder_table.hpp"
#include "image/jpeg_state.hpp"

namespace brivanta::image {
namespace {

// How libjpeg itself writes the fixture: our own encoder writes only baseline 4:4:4 files.
struct LibjpegFile {
    bool progressive = false;
    bool subsampled = false;  // true: libjpeg's default 4:2:0, luma sampled 2 × 2
};

// Keeps only plain C state between setjmp and the calls that may jump.
bool compress(JpegCompressState& jpeg, const BgraImage& image, LibjpegFile file, unsigned char** out,
              unsigned long* size) {
    if (setjmp(jpeg.errors.jump) != 0) return false;
    jpeg_create_compress(&jpeg.info);
    jpeg_mem_dest(&jpeg.info, out, size);
    jpeg.info.image_width = image.width;
    jpeg.info.image_height = image.height;
    jpeg.info.input_components = 4;
    jpeg.info.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&jpeg.info);
    if (!file.subsampled) jpeg.info.comp_info[0].h_samp_factor = jpeg.info.comp_info[0].v_samp_factor = 1;
    if (file.progressive) jpeg_simple_progression(&jpeg.info);
    jpeg_start_compress(&jpeg.info, TRUE);
    while (jpeg.info.next_scanline < jpeg.info.image_height) {
        auto* row = const_cast<std::uint8_t*>(image.pixels.data()) + std::size_t{jpeg.info.next_scanline} * image.width * 4;
        jpeg_write_scanlines(&jpeg.info, &row, 1);
    }
    jpeg_finish_compress(&jpeg.info);
    return true;
}

struct MallocFree {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};

std::vector<std::uint8_t> libjpeg_file(const BgraImage& image, LibjpegFile file) {
    JpegCompressState jpeg;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool compressed = compress(jpeg, image, file, &out, &size);
    const std::unique_ptr<unsigned char, MallocFree> owner(out);
    EXPECT_TRUE(compressed) << jpeg.errors.message;
    return compressed ? std::vector<std::uint8_t>(out, out + size) : std::vector<std::uint8_t>{};
}

// Noise, so that the entropy-coded data is long enough to cut in several places.
BgraImage noise_image(std::uint32_t width, std::uint32_t height) {
    std::mt19937 random(11);
    BgraImage image{std::vector<std::uint8_t>(std::size_t{width} * height * 4), 0, width, height};
    for (auto& byte : image.pixels) byte = static_cast<std::uint8_t>(random());
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

// Where each marker `code` starts. Segments are skipped by their length up to the first scan;
// in entropy-coded data a 0xFF byte starts a marker unless 0 (a stuffed byte) or a restart
// marker follows it.
std::vector<std::size_t> marker_offsets(std::span<const std::uint8_t> jpeg, std::uint8_t code) {
    std::vector<std::size_t> found;
    std::size_t at = 2;
    while (at + 3 < jpeg.size()) {
        const std::uint8_t marker = jpeg[at + 1];
        if (jpeg[at] != 0xff || marker == 0x00 || (marker >= 0xd0 && marker <= 0xd7)) {
            ++at;
            continue;
        }
        if (marker == code) found.push_back(at);
        if (marker == 0xd9) break;
        at += 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
    }
    return found;
}

constexpr char kCoefficientsOverBudget[] = "JPEG: the coefficient buffers and decoded pixels exceed the 1 GiB budget";

std::vector<std::uint8_t> cut(const std::vector<std::uint8_t>& file, std::size_t at, bool end_marker_again) {
    std::vector<std::uint8_t> bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at));
    if (end_marker_again) bytes.insert(bytes.end(), {0xff, 0xd9});
    return bytes;
}

// libjpeg only warns about image data that ends early and fills the rest with gray; the decoder
// must fail instead, wherever the file was cut, also when only the end marker is missing and when
// the cut file was closed with an end marker again.
TEST(JpegDecoder, RefusesImageDataThatEndsEarly) {
    const auto image = noise_image(64, 48);
    const auto baseline = libjpeg_file(image, {});
    const auto progressive = libjpeg_file(image, {.progressive = true});
    ASSERT_TRUE(decode_image(baseline, {}, {}));
    ASSERT_TRUE(decode_image(progressive, {}, {}));
    const auto baseline_scan = marker_offsets(baseline, 0xda);
    const auto progressive_scans = marker_offsets(progressive, 0xda);
    ASSERT_EQ(baseline_scan.size(), 1u);
    ASSERT_GT(progressive_scans.size(), 2u);
    struct Case { const char* name; const std::vector<std::uint8_t>& file; std::size_t cut_at; bool end_marker_again; };
    const Case cases[] = {
        {"baseline, inside the scan", baseline, baseline_scan[0] + 40, false},
        {"baseline, half the file", baseline, baseline.size() / 2, false},
        {"baseline, without the end marker", baseline, baseline.size() - 2, false},
        {"baseline, one byte short", baseline, baseline.size() - 1, false},
        {"baseline, half the file and an end marker", baseline, baseline.size() / 2, true},
        {"progressive, at the second scan", progressive, progressive_scans[1], false},
        {"progressive, inside the last scan", progressive, progressive_scans.back() + 20, false},
        {"progressive, without the end marker", progressive, progressive.size() - 2, false},
        {"progressive, inside the first scan and an end marker", progressive, progressive_scans[0] + 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refused = decode_image(cut(c.file, c.cut_at, c.end_marker_again), {}, {});
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind(), core::ErrorKind::bad_input);
        EXPECT_EQ(refused.error().message().en, "JPEG decoding failed: the image data ends early");
        EXPECT_EQ(refused.error().message().zh, "JPEG 解码失败：图像数据提前结束");
    }
}

// A file of several scans needs whole-image coefficient arrays, 128 bytes per 8 × 8 block, charged
// at 4 bytes a pixel. For 23 × 11 pixels, worked out by hand:
// - 4:4:4: 3 × 2 blocks per component, 18 blocks, 2304 bytes, 576 pixels;
// - 4:2:0: luma 3 × 2 blocks padded to its 2 × 2 sampling unit, 4 × 2; each chroma 2 × 1; 12
//   blocks, 1536 bytes, 384 pixels.
// A baseline file decodes row by row and is charged its pixels alone.
TEST(JpegDecoder, ChargesTheCoefficientBuffersOfAFileOfSeveralScans) {
    struct Case { const char* name; LibjpegFile file; std::uint64_t coefficient_pixels; const char* refused_en; };
    const Case cases[] = {
        {"progressive 4:4:4", {.progressive = true}, 576, kCoefficientsOverBudget},
        {"progressive 4:2:0", {.progressive = true, .subsampled = true}, 384, kCoefficientsOverBudget},
        {"baseline 4:2:0", {.subsampled = true}, 0, "JPEG: the decoded pixels exceed the 1 GiB budget"},
    };
    const auto image = noise_image(23, 11);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = libjpeg_file(image, c.file);
        const std::uint64_t exact = 23 * 11 + c.coefficient_pixels;
        const auto decoded = decode_image(bytes, {.decoded_pixels = exact}, {});
        ASSERT_TRUE(decoded) << decoded.error().message().en;
        EXPECT_EQ(decoded->width, 23u);
        const auto refused = decode_image(bytes, {.decoded_pixels = exact - 1}, {});
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind(), core::ErrorKind::budget);
        EXPECT_EQ(refused.error().message().en, c.refused_en);
    }
}

// A few hundred bytes declaring 16384 × 16384: the pixels alone fit the 1 GiB budget exactly, the
// coefficient arrays (768 MiB at 4:2:0) do not, so the file is refused before anything is
// allocated.
TEST(JpegDecoder, RefusesATinyProgressiveFileDeclaringAHugeImage) {
    auto bytes = libjpeg_file(noise_image(8, 8), {.progressive = true, .subsampled = true});
    const auto frame = marker_offsets(bytes, 0xc2);
    ASSERT_EQ(frame.size(), 1u);
    for (const std::size_t side_at : {frame[0] + 5, frame[0] + 7}) {  // height, then width, big-endian
        bytes[side_at] = 0x40;
        bytes[side_at + 1] = 0x00;
    }
    ASSERT_LT(bytes.size(), 1024u);
    const auto refused = decode_image(bytes, {}, {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), core::ErrorKind::budget);
    EXPECT_EQ(refused.error().message().en, kCoefficientsOverBudget);
}

}  // namespace
}  // namespace brivanta::image
