#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/decode_support.hpp"
#include "image/jpeg/decoder.hpp"
#include "image/jpeg/state.hpp"

namespace brivanta::image {
namespace {

// How libjpeg itself writes the fixture: our own encoder writes only baseline 4:4:4 files.
struct LibjpegFile {
    bool progressive = false;
    bool subsampled = false;  // true: libjpeg's default 4:2:0, luma sampled 2 × 2
    bool cmyk = false;        // true: the four bytes of each pixel are C, M, Y, K samples
    std::span<const jpeg_scan_info> scans{};  // a progressive scan script of its own, when not empty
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
    jpeg.info.in_color_space = file.cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_set_defaults(&jpeg.info);
    if (!file.subsampled) jpeg.info.comp_info[0].h_samp_factor = jpeg.info.comp_info[0].v_samp_factor = 1;
    if (file.progressive) jpeg_simple_progression(&jpeg.info);
    if (!file.scans.empty()) {
        jpeg.info.scan_info = file.scans.data();
        jpeg.info.num_scans = static_cast<int>(file.scans.size());
    }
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
    ASSERT_TRUE(testing::decode_pixels(baseline));
    ASSERT_TRUE(testing::decode_pixels(progressive));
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
        const auto refused =
            testing::decode_with_table_decoder(cut(c.file, c.cut_at, c.end_marker_again));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind(), core::ErrorKind::bad_input);
        EXPECT_EQ(refused.error().message().en, "JPEG decoding failed: the image data ends early");
        EXPECT_EQ(refused.error().message().zh, "JPEG 解码失败：图像数据提前结束");
    }
}

// libjpeg writes CMYK with Adobe's marker, which says the samples are stored inverted (as
// Photoshop writes them): a stored (C 200, M 100, Y 50, K 255) is red 200, green 100, blue 50.
TEST(JpegDecoder, ConvertsAdobeCmykToBgra) {
    BgraImage samples{std::vector<std::uint8_t>(16 * 16 * 4), 0, 16, 16};
    for (std::size_t i = 0; i < samples.pixels.size(); i += 4) {
        samples.pixels[i] = 200, samples.pixels[i + 1] = 100, samples.pixels[i + 2] = 50,
        samples.pixels[i + 3] = 255;
    }
    const auto decoded = testing::decode_pixels(libjpeg_file(samples, {.cmyk = true}));
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    for (std::size_t i = 0; i < decoded->pixels.size(); i += 4) {
        ASSERT_NEAR(decoded->pixels[i], 50, 3) << i;
        ASSERT_NEAR(decoded->pixels[i + 1], 100, 3) << i;
        ASSERT_NEAR(decoded->pixels[i + 2], 200, 3) << i;
        ASSERT_EQ(decoded->pixels[i + 3], 255) << i;
    }
}

// A file of several scans needs whole-image coefficient arrays, 128 bytes per 8 × 8 block, which
// the decoder declares as its workspace before it allocates them. For 23 × 11 pixels, worked out by
// hand:
// - 4:4:4: 3 × 2 blocks per component, 18 blocks, 2304 bytes;
// - 4:2:0: luma 3 × 2 blocks padded to its 2 × 2 sampling unit, 4 × 2; each chroma 2 × 1; 12
//   blocks, 1536 bytes.
// A baseline file decodes row by row and declares none.
TEST(JpegDecoder, DeclaresTheCoefficientBuffersOfAFileOfSeveralScans) {
    struct Case {
        const char* name;
        LibjpegFile file;
        std::uint64_t coefficient_bytes;
    };
    const Case cases[] = {
        {"progressive 4:4:4", {.progressive = true}, 2304},
        {"progressive 4:2:0", {.progressive = true, .subsampled = true}, 1536},
        {"baseline 4:2:0", {.subsampled = true}, 0},
    };
    const auto image = noise_image(23, 11);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::RecordingAllowance allowance;
        const auto decoded = kJpegDecoder.decode(libjpeg_file(image, c.file), allowance, {});
        ASSERT_TRUE(decoded) << decoded.error().message().en;
        ASSERT_TRUE(allowance.seen);
        EXPECT_EQ(allowance.seen->workspace_bytes, c.coefficient_bytes);
        EXPECT_EQ(allowance.seen->color_type, SourceColorType::Rgb8);
    }
}

// A few hundred bytes declaring 5000 × 6000 progressive 4:4:4: the pixels pass the decode limits,
// but their 90 MB of samples and 180 MB of coefficient arrays pass the decoder's 256 MiB
// allocation limit, so the file is refused before anything of that size is allocated.
TEST(JpegDecoder, RefusesATinyProgressiveFileDeclaringAHugeImage) {
    auto bytes = libjpeg_file(noise_image(8, 8), {.progressive = true});
    const auto frame = marker_offsets(bytes, 0xc2);
    ASSERT_EQ(frame.size(), 1u);
    const std::pair<std::size_t, std::uint16_t> sides[] = {{frame[0] + 5, 6000},
                                                           {frame[0] + 7, 5000}};
    for (const auto& [at, side] : sides) { // height, then width, big-endian
        bytes[at] = static_cast<std::uint8_t>(side >> 8);
        bytes[at + 1] = static_cast<std::uint8_t>(side & 0xff);
    }
    ASSERT_LT(bytes.size(), 1024u);
    const auto refused = decode_image_bytes(bytes);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), core::ErrorKind::budget);
    EXPECT_EQ(refused.error().message().en, "Image decoder memory exceeds its allocation limit");
}

// A valid progressive script of exactly `count` scans (4 to 190) for three components: one
// interleaved DC scan, then each component's AC coefficients one scan per coefficient, the last
// scan of a component taking the rest of its band.
std::vector<jpeg_scan_info> scan_script(int count) {
    std::vector<jpeg_scan_info> script;
    script.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
    int left = count - 1;
    for (int component = 0; component < 3; ++component) {
        const int components_after = 2 - component;
        const int scans = std::min(63, left - components_after);
        for (int k = 1; k < scans; ++k) script.push_back({1, {component, 0, 0, 0}, k, k, 0, 0});
        script.push_back({1, {component, 0, 0, 0}, scans, 63, 0, 0});
        left -= scans;
    }
    return script;
}

// Each scan is decoded over the whole image before any row comes out, so a file of many tiny
// scans costs CPU without bound while passing every size limit: past 100 scans the decode ends
// with its own error, where a file of exactly 100 still decodes.
TEST(JpegDecoder, BoundsTheNumberOfScans) {
    const auto image = noise_image(24, 16);
    const auto plain = testing::decode_pixels(libjpeg_file(image, {}));
    ASSERT_TRUE(plain);
    for (const int count : {100, 101, 190}) {
        SCOPED_TRACE(count);
        const auto script = scan_script(count);
        ASSERT_EQ(script.size(), static_cast<std::size_t>(count));
        const auto file = libjpeg_file(image, {.scans = script});
        ASSERT_EQ(marker_offsets(file, 0xda).size(), static_cast<std::size_t>(count));
        const auto decoded = testing::decode_pixels(file);
        if (count <= 100) {
            ASSERT_TRUE(decoded) << decoded.error().message().en;
            // Progressive and baseline coding quantise alike: the same pixels come out.
            for (std::size_t i = 0; i < plain->pixels.size(); ++i)
                ASSERT_NEAR(decoded->pixels[i], plain->pixels[i], 1) << i;
            continue;
        }
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().kind(), core::ErrorKind::budget);
        EXPECT_EQ(decoded.error().message().en, "JPEG decoding failed: more than 100 scans");
        EXPECT_EQ(decoded.error().message().zh, "JPEG 解码失败：扫描数超过 100 个");
    }
}

// Stray bytes before the end marker are a recoverable fault: libjpeg warns ("Corrupt JPEG data:
// 2 extraneous bytes before marker 0xd9") and decodes the whole image. The warning is the
// decoder's to handle, never text printed on the program's stderr.
TEST(JpegDecoder, KeepsTheLibrarysWarningsOffStderr) {
    const auto image = noise_image(16, 16);
    auto file = libjpeg_file(image, {});
    const auto clean = testing::decode_pixels(file);
    ASSERT_TRUE(clean);
    file.insert(file.end() - 2, {0x12, 0x34});
    ::testing::internal::CaptureStderr();
    const auto decoded = testing::decode_pixels(file);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    EXPECT_EQ(decoded->pixels, clean->pixels);
    EXPECT_EQ(printed, "");
}

// Cancels once the header has been admitted, before any scan data is read.
class CancellingAllowance final : public DecodeAllowance {
public:
    explicit CancellingAllowance(core::CancelSource source) : source_(std::move(source)) {}
    core::Result<void> admit(const DecoderHeader&) override {
        source_.cancel_and_drop();
        return {};
    }

private:
    core::CancelSource source_;
};

// The scans of a progressive file are all read before the first row, so the cancel must reach
// that loop: a file cut inside its second scan, cancelled as its header is admitted, ends as
// cancelled, before the reading of the scans finds the cut.
TEST(JpegDecoder, ACancelReachesTheScanLoop) {
    const auto progressive = libjpeg_file(noise_image(64, 48), {.progressive = true});
    const auto scans = marker_offsets(progressive, 0xda);
    ASSERT_GT(scans.size(), 2u);
    const auto file = cut(progressive, scans[1] + 20, false);
    testing::RecordingAllowance admitting;
    const auto uncancelled = kJpegDecoder.decode(file, admitting, {});
    ASSERT_FALSE(uncancelled);
    ASSERT_EQ(uncancelled.error().kind(), core::ErrorKind::bad_input);

    core::CancelSource source;
    CancellingAllowance cancelling(source);
    const auto cancelled = kJpegDecoder.decode(file, cancelling, source.token());
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().kind(), core::ErrorKind::cancelled);
}

}  // namespace
}  // namespace brivanta::image
