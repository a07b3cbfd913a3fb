/*
 * Encodes small BGRA images and inspects the resulting bytes, either through decoders or directly
 * at known offsets. Most of the tests go through encode_image_by_format, which picks the encoder
 * from the format in ImageEncoding; the lossy WebP tests call their encoder directly so that they
 * can also set the resident bytes and the output limit. The refusal tests compare messages, which
 * tells apart the reasons an encoding can fail for.
 */
#include <cstring>
#include <csetjmp>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <webp/decode.h>

#include "image/bmp/decoder.hpp"
#include "image/byte_writer.hpp"
#include "image/codecs/decoder_table.hpp"
#include "image/codecs/flatten.hpp"
#include "image/codecs/image_encoding.hpp"
#include "image/jpeg/decoder.hpp"
#include "image/png/decoder.hpp"
#include "image/webp/decoder.hpp"
#include "image/webp/lossy_encoder.hpp"

namespace brivanta::image {
namespace {

// Makes a repeatable test image whose channels differ and wrap at 256. Every fourth pixel is fully
// transparent and the others have an alpha from 56 to 254, so no pixel is opaque. Pixel 1 is B 3,
// G 7, R 0, A 254; pixel 4 keeps the colours 12, 28, 0 under alpha 0, which shows whether an
// encoder drops hidden colour.
BgraImage gradient_image(std::uint32_t width, std::uint32_t height) {
    // Widening the width first makes the whole product std::size_t, so it does not wrap in 32
    // bits.
    BgraImage image{std::vector<std::uint8_t>(std::size_t{width} * height * 4), 0, width, height};
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        const auto p = i / 4;
        image.pixels[i] = static_cast<std::uint8_t>(p * 3);
        image.pixels[i + 1] = static_cast<std::uint8_t>(p * 7);
        image.pixels[i + 2] = static_cast<std::uint8_t>(p / 5);
        image.pixels[i + 3] = static_cast<std::uint8_t>(p % 4 == 0 ? 0 : 255 - p % 200);
    }
    return image;
}

// Sets the format alone; every other setting keeps its default, so a test states just what it
// changes.
ImageEncoding encoding_for(ImageFormat format) {
    ImageEncoding encoding;
    encoding.format = format;
    return encoding;
}

// The numbers are stored: a new format or compression is appended, never renumbered.
TEST(ImageEncoding, StoredNumbersAreAppendOnly) {
    struct Case { const char* name; ImageFormat format; int stored; };
    const Case cases[] = {{"png", ImageFormat::Png, 0}, {"jpeg", ImageFormat::Jpeg, 1}, {"bmp", ImageFormat::Bmp, 2},
                          {"webp lossless", ImageFormat::WebpLossless, 3}, {"webp lossy", ImageFormat::WebpLossy, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(c.format), c.stored);
    }
    // A value inserted between Fast and Balanced would make a stored 1 mean something else.
    EXPECT_EQ(static_cast<int>(PngCompression::Fast), 0);
    EXPECT_EQ(static_cast<int>(PngCompression::Balanced), 1);
    EXPECT_EQ(static_cast<int>(PngCompression::Small), 2);
}

TEST(ImageEncoding, EachFormatReachesItsEncoder) {
    // decoder is compared by address with the table entry that find_decoder picks from the bytes.
    // A null webp_chunk means that the format has no chunk to check.
    struct Case { const char* name; ImageFormat format; const DecoderEntry* decoder; const char* webp_chunk; };
    const Case cases[] = {{"png", ImageFormat::Png, &kPngDecoder, nullptr},
                          {"jpeg", ImageFormat::Jpeg, &kJpegDecoder, nullptr},
                          {"bmp", ImageFormat::Bmp, &kBmpDecoder, nullptr},
                          {"webp lossless", ImageFormat::WebpLossless, &kWebpDecoder, "VP8L"},
                          // Lossy with alpha needs the extended layout: an ALPH chunk beside VP8.
                          {"webp lossy", ImageFormat::WebpLossy, &kWebpDecoder, "VP8X"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = encode_image_by_format(gradient_image(8, 4), encoding_for(c.format), {});
        ASSERT_TRUE(bytes);
        EXPECT_EQ(find_decoder(*bytes), c.decoder);
        if (c.webp_chunk != nullptr) {
            // Both WebP kinds share one decoder, so the first chunk tells them apart. Its name is
            // at 12, after RIFF, the four-byte size and WEBP.
            EXPECT_EQ(std::memcmp(bytes->data() + 12, c.webp_chunk, 4), 0);
        }
    }
}

TEST(FlattenAlpha, CompositesOverWhiteWithTheRoundingRule) {
    struct Case { const char* name; std::uint8_t colour, alpha, want; };
    // Each channel becomes colour × alpha / 255 plus 255 − alpha. Black at alpha 128 gives 0 + 127
    // = 127, and at alpha 0 any colour turns white.
    const Case cases[] = {{"transparent black", 0, 0, 255}, {"transparent red", 200, 0, 255},
                          {"opaque keeps", 37, 255, 37},    {"black at half", 0, 128, 127}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two extra bytes are less than a pixel; they must survive unchanged, so the function
        // works on whole groups of four.
        std::vector<std::uint8_t> pixel = {c.colour, c.colour, c.colour, c.alpha, 9, 9};
        flatten_alpha_onto_white(pixel);
        EXPECT_EQ(pixel, (std::vector<std::uint8_t>{c.want, c.want, c.want, 255, 9, 9}));
    }
}

TEST(ImageEncoding, LosslessWebpDecodesToTheSamePixels) {
    const auto image = gradient_image(37, 19);
    const auto bytes = encode_image_by_format(image, encoding_for(ImageFormat::WebpLossless), {});
    ASSERT_TRUE(bytes);
    // Checked first, because a lossy file would also decode and only fail later with a long pixel
    // difference.
    ASSERT_EQ(std::memcmp(bytes->data() + 12, "VP8L", 4), 0);
    int width = 0, height = 0;
    std::uint8_t* decoded = WebPDecodeBGRA(bytes->data(), bytes->size(), &width, &height);
    ASSERT_NE(decoded, nullptr);
    // An exact comparison, including the colours under zero alpha. It covers the buffer that
    // WebPDecodeBGRA allocated, which has to be released with WebPFree.
    EXPECT_EQ(std::vector<std::uint8_t>(decoded, decoded + image.pixels.size()), image.pixels);
    WebPFree(decoded);
}

TEST(ImageEncoding, BmpHoldsThePixelsFlattenedOverWhiteBottomUp) {
    // Starts as one row of three pixels; the next lines grow it to two rows, 24 bytes, and fill
    // the second from offset 12.
    BgraImage image{{10, 20, 30, 255, 0, 0, 0, 0, 1, 2, 3, 255}, 0, 3, 1};
    image.pixels.resize(24);
    image.height = 2;
    // The length is given explicitly because the literal contains zero bytes, which would end a C
    // string early.
    std::memcpy(image.pixels.data() + 12, "\x05\x06\x07\xff\x00\x00\x00\x80\x08\x09\x0a\xff", 12);
    const auto bmp = encode_image_by_format(image, encoding_for(ImageFormat::Bmp), {});
    ASSERT_TRUE(bmp);
    // 54 bytes of headers, then two rows of 3 × 3 = 9 bytes, each padded to a multiple of four,
    // 12.
    ASSERT_EQ(bmp->size(), 54u + 2 * 12);
    EXPECT_EQ((*bmp)[0], 'B');
    // The low byte of the bits-per-pixel field: 24, so no alpha is stored.
    EXPECT_EQ((*bmp)[28], 24);
    // First stored row is the image's bottom row, in B, G, R order, padded to 12 bytes.
    const std::vector<std::uint8_t> bottom(bmp->begin() + 54, bmp->begin() + 66);
    // The middle pixel is black at alpha 128 and comes out as 127 over white.
    EXPECT_EQ(bottom, (std::vector<std::uint8_t>{5, 6, 7, 127, 127, 127, 8, 9, 10, 0, 0, 0}));
    const std::vector<std::uint8_t> top(bmp->begin() + 66, bmp->begin() + 78);
    EXPECT_EQ(top, (std::vector<std::uint8_t>{10, 20, 30, 255, 255, 255, 1, 2, 3, 0, 0, 0}));
}

// base must stay the first member: libjpeg hands back a pointer to it, and the error handler casts
// that pointer to the whole struct to reach jump.
struct JpegReadError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Quantisation table 0 and the decoded RGB of a JPEG.
bool decode_jpeg(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& rgb, unsigned& first_q,
                 int& h_sampling) {
    jpeg_decompress_struct info{};
    JpegReadError errors{};
    info.err = jpeg_std_error(&errors.base);
    // The default handler of libjpeg ends the process. A replacement must not return either, so it
    // jumps back to setjmp.
    errors.base.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegReadError*>(c->err)->jump, 1); };
    // Returns 0 when set and 1 after a jump, and must run before the first call that can fail. A
    // jump runs no destructors, so nothing declared below may need one; the pixel vector belongs
    // to the caller for that reason.
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    // The tables and sampling factors are known once the header is read; entry 0 is the one for
    // the DC coefficient.
    first_q = info.quant_tbl_ptrs[0]->quantval[0];
    h_sampling = info.comp_info[0].h_samp_factor;
    // Has to come after the header is read, which sets a default, and before decompression starts,
    // which fixes the output format.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // The output size is final only after jpeg_start_decompress.
    rgb.resize(std::size_t{info.output_width} * info.output_height * 3);
    // Each read advances output_scanline, which both ends the loop and places the next row.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb.data() + std::size_t{info.output_scanline} * info.output_width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

TEST(ImageEncoding, JpegQualityScalesTheTablesAndKeepsColoursClose) {
    BgraImage image{std::vector<std::uint8_t>(16 * 16 * 4), 0, 16, 16};
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) image.pixels[i] = 40, image.pixels[i + 1] = 120, image.pixels[i + 2] = 200, image.pixels[i + 3] = 255;
    struct Case { std::uint8_t quality; unsigned first_q; };
    // Quality 50 leaves the standard table as it is, so 16 stays 16. Quality 100 scales it to
    // zero, and each entry is then raised to the minimum of 1.
    for (const auto c : {Case{100, 1}, Case{50, 16}}) {  // 16: the first entry of the standard table
        SCOPED_TRACE(int(c.quality));
        auto encoding = encoding_for(ImageFormat::Jpeg);
        encoding.jpeg_quality = c.quality;
        const auto bytes = encode_image_by_format(image, encoding, {});
        ASSERT_TRUE(bytes);
        std::vector<std::uint8_t> rgb;
        unsigned first_q = 0;
        int sampling = 0;
        ASSERT_TRUE(decode_jpeg(*bytes, rgb, first_q, sampling));
        EXPECT_EQ(first_q, c.first_q);
        // A factor of 1 for the first component means it has no finer horizontal sampling than the
        // minimum; common chroma subsampling would give 2 here.
        EXPECT_EQ(sampling, 1);
        // The source is BGRA 40, 120, 200 and the output RGB, so the order is reversed; swapped
        // channels would miss by 160.
        EXPECT_NEAR(rgb[0], 200, 3);
        EXPECT_NEAR(rgb[1], 120, 3);
        EXPECT_NEAR(rgb[2], 40, 3);
    }
}

TEST(ImageEncoding, RefusesInOrder) {
    core::CancelSource cancelled;
    cancelled.cancel_and_drop();
    // A quality outside its range is refused even when the chosen format does not use it.
    auto png_bad_jpeg_quality = encoding_for(ImageFormat::Png);
    png_bad_jpeg_quality.jpeg_quality = 0;
    auto jpeg_bad_webp_quality = encoding_for(ImageFormat::Jpeg);
    jpeg_bad_webp_quality.webp_quality = 0;
    // One pixel wide to keep the buffer small, yet taller than the 65,535 rows a JPEG header can
    // state.
    const BgraImage tall{std::vector<std::uint8_t>(std::size_t{70000} * 4, 255), 0, 1, 70000};
    struct Case {
        const char* name;
        BgraImage image;
        ImageEncoding encoding;
        core::CancelToken cancel;
        const char* want_zh_prefix;
    };
    // The short buffer has 15 bytes where 2 × 2 pixels need 16. Lossless WebP stores the width
    // minus one in 14 bits, so 16,384 is its largest width and 16,385 is one too many.
    const Case cases[] = {
        {"cancelled", gradient_image(2, 2), {}, cancelled.token(), "图片编码已取消"},
        {"short buffer", BgraImage{std::vector<std::uint8_t>(15), 0, 2, 2}, {}, {}, "保存图片尺寸与像素数据不一致"},
        {"png with jpeg quality 0", gradient_image(2, 2), png_bad_jpeg_quality, {}, "JPEG 质量应为 1–100"},
        {"jpeg with webp quality 0", gradient_image(2, 2), jpeg_bad_webp_quality, {}, "WebP质量须为1–100"},
        {"lossless webp too wide", BgraImage{std::vector<std::uint8_t>(16385 * 4), 0, 16385, 1}, encoding_for(ImageFormat::WebpLossless), {}, "无损 WebP 超过"},
        {"jpeg too tall", tall, encoding_for(ImageFormat::Jpeg), {}, "JPEG 编码失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = encode_image_by_format(c.image, c.encoding, c.cancel);
        ASSERT_FALSE(result);
        // Only the start of the Chinese message is compared; the whole text is printed on a
        // mismatch.
        EXPECT_TRUE(result.error().message().zh.starts_with(c.want_zh_prefix)) << result.error().message().zh;
    }
    // The same image works as PNG, so the refusal above comes from JPEG and not from the image.
    EXPECT_TRUE(encode_image_by_format(tall, encoding_for(ImageFormat::Png), {}));
}

// Collects the output in memory. If the encoder fails, the macro returns its error at once and
// whatever was already written is dropped with the vector.
Result<std::vector<std::uint8_t>> encode_lossy(const BgraImage& image, const WebpLossyOptions& options) {
    std::vector<std::uint8_t> bytes;
    VectorWriter out(bytes);
    BRIVANTA_TRY_VOID(encode_webp_lossy(image, options, out, {}));
    return bytes;
}

TEST(LossyWebp, DecodesCloseAndRespectsLimits) {
    const auto image = gradient_image(64, 32);
    auto bytes = encode_lossy(image, {.quality = 90, .resident_bytes = 0, .output_limit = 1u << 27});
    ASSERT_TRUE(bytes) << bytes.error().message().en;
    int width = 0, height = 0;
    std::uint8_t* decoded = WebPDecodeBGRA(bytes->data(), bytes->size(), &width, &height);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(width, 64);
    // Byte 7 is the alpha of pixel 1, 254.
    EXPECT_EQ(decoded[7], image.pixels[7]);  // alpha is stored losslessly (quality 100)
    WebPFree(decoded);

    struct Case { const char* name; std::uint8_t quality; std::uint64_t resident, limit; BgraImage image; const char* want_en; };
    // Qualities 0 and 101 sit just outside the range. A limit of 0 means no room at all, not
    // unlimited. Lossy WebP allows sides up to 16,383, one less than lossless. The last case
    // leaves exactly 4 MiB of the budget, which the fixed part of the workspace model uses up, so
    // the rest of the model and the pixels exceed it.
    const Case cases[] = {
        {"quality 0", 0, 0, 1u << 27, image, "WebP quality must be 1–100"},
        {"quality 101", 101, 0, 1u << 27, image, "WebP quality must be 1–100"},
        {"limit 0", 90, 0, 0, image, "WebP encoded bytes exceed the output limit"},
        {"limit below size", 90, 0, 20, image, "WebP encoded bytes exceed the output limit"},
        {"too wide", 90, 0, 1u << 27, BgraImage{std::vector<std::uint8_t>(16384 * 4, 255), 0, 16384, 1}, "Invalid WebP image dimensions or BGRA buffer"},
        {"resident too large", 90, 268'435'456 - 4'194'304, 1u << 27, image, "Modeled WebP encode workspace exceeds the 256 MiB budget"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = encode_lossy(c.image, {.quality = c.quality, .resident_bytes = c.resident, .output_limit = c.limit});
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message().en, c.want_en);
    }
}

// A charged total equal to the budget passes the check before encoding; one byte more is refused
// there. An output limit of one byte shows which: past the check, the first write hits the limit.
TEST(LossyWebp, BudgetIsInclusive) {
    const BgraImage opaque{std::vector<std::uint8_t>(16 * 16 * 4, 255), 0, 16, 16};
    // What remains of 256 MiB after the pixels and the workspace; with a capacity of 1,024 that is
    // 264,238,592. The capacity counts, not the size, and the image is passed on by reference
    // because a copy could have another capacity. The false matches the opaque image: with alpha
    // the model is larger.
    const std::uint64_t at_budget =
        268'435'456 - opaque.pixels.capacity() - model_webp_encode_workspace(16, 16, false);
    struct Case { std::uint64_t resident; const char* want_en; };
    for (const auto& c : {Case{at_budget, "WebP encoded bytes exceed the output limit"},
                          Case{at_budget + 1, "Modeled WebP encode workspace exceeds the 256 MiB budget"}}) {
        const auto result = encode_lossy(opaque, {.quality = 90, .resident_bytes = c.resident, .output_limit = 1});
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message().en, c.want_en) << c.resident;
    }
}

TEST(LossyWebp, WorkspaceModelGrowsWithAlpha) {
    // The sum is 4,195,840, nearly all of it the fixed 4 MiB. The subtraction in the next check
    // cancels everything common, leaving the 1,536 bytes that alpha adds at this size.
    EXPECT_EQ(model_webp_encode_workspace(16, 16, false), 256u + 2 * 64 + 64 * 16 + 128 + 4'194'304);
    EXPECT_EQ(model_webp_encode_workspace(16, 16, true) - model_webp_encode_workspace(16, 16, false), 256u + 256 + 1024);
}

}  // namespace
}  // namespace brivanta::image
