/*
 * Runs encoded images through the decode entry points and checks what comes back: pixels, format,
 * colour type, orientation and sizes, or the exact refusal. Inputs are built in memory by the
 * corpus and fixture helpers or by the project's own encoders, so the expected pixels are known
 * before decoding. Most tests call decode_image_bytes; those about budgets go through decode_in,
 * which also sets the mode and the resident byte count. Refusals are matched by their English text
 * word for word, so rewording a message means changing it here too. Each test builds its own
 * inputs and relies on no order.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/allocation_probe.hpp"
#include "image/bmp/encoder.hpp"
#include "image/byte_writer.hpp"
#include "image/decode/dispatcher.hpp"
#include "image/decode/entries.hpp"
#include "image/decode/orientation.hpp"
#include "image/decode_corpus.hpp"
#include "image/jpeg/encoder.hpp"
#include "image/psd/composite.hpp"
#include "image/psd_fixture.hpp"
#include "image/tiff_fixture.hpp"
#include "image/webp/lossless_encoder.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::pattern_image;

// Takes a plain function pointer, so the lambdas passed in must capture nothing. A failed encode
// is recorded with EXPECT because ASSERT cannot be used in a function that returns a value; the
// caller then still gets whatever bytes were written.
Bytes encoded_with(Result<void> (*encode)(const BgraImage&, ByteWriter&), const BgraImage& image) {
    Bytes bytes;
    VectorWriter out(bytes);
    EXPECT_TRUE(encode(image, out));
    return bytes;
}

// JPEG is lossy even at quality 95, so its row in the format table allows a difference of 12 per
// channel where the lossless formats allow 0 or 1.
Bytes jpeg_of(const BgraImage& image) {
    return encoded_with(
        [](const BgraImage& i, ByteWriter& out) {
            return encode_jpeg(i, JpegOptions{.quality = 95}, out, {});
        },
        image);
}
Bytes bmp_of(const BgraImage& image) {
    return encoded_with(
        [](const BgraImage& i, ByteWriter& out) { return encode_bmp(i, BmpOptions{}, out, {}); },
        image);
}
Bytes webp_of(const BgraImage& image) {
    return encoded_with(
        [](const BgraImage& i, ByteWriter& out) {
            return encode_webp_lossless(i, WebpLosslessOptions{}, out, {});
        },
        image);
}

// The view borrows `bytes`, which must outlive the call. Capacity is given as the size, so spare
// room in the vector does not enter the budget sums.
core::Result<DecodedImage> decode_in(const Bytes& bytes, DecodeBudgetMode mode,
                                     std::uint64_t resident = 0) {
    return decode_image_source(
        {.bytes = bytes, .capacity = bytes.size(), .mode = mode, .resident_bytes = resident}, {});
}

struct FormatCase {
    const char* name;
    Bytes bytes;
    ImageSourceFormat format;
    SourceColorType color_type;
    BgraImage want;
    int tolerance; // per channel
};

// The sizes are asserted first so that the loop cannot index past a shorter result. A failed
// ASSERT leaves only this helper, not the test that called it, so callers should not rely on it to
// stop them.
void expect_pixels_near(const BgraImage& got, const BgraImage& want, int tolerance) {
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    ASSERT_EQ(got.pixels.size(), want.pixels.size());
    for (std::size_t i = 0; i < want.pixels.size(); ++i) {
        ASSERT_NEAR(got.pixels[i], want.pixels[i], tolerance) << "byte " << i;
    }
}

// A grey radiance file, one flat scanline and one run-length scanline of 8 pixels each:
// mantissas 128, 64 and 32 at exponent 128 are 0.5, 0.25 and 0.125.
Bytes radiance_file() {
    Bytes bytes =
        testing::text_header_file("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 8\n", {});
    // The flat scanline holds whole RGBE pixels. Its first byte is 128 and not 2, so it cannot be
    // mistaken for the run-length marker that opens the second scanline.
    for (int x = 0; x < 8; ++x)
        bytes.insert(bytes.end(), {128, 64, 32, 128});
    // The run-length marker 2, 2 is followed by the width as a big-endian 16-bit number, here 8,
    // which is also the narrowest scanline this encoding allows.
    bytes.insert(bytes.end(), {2, 2, 0, 8});
    // A run-length scanline stores its channels one after another: all red, then green, blue and
    // exponent. A count byte above 128 means a run of count - 128, so 136 repeats the next byte 8
    // times.
    for (const int value : {128, 64, 32, 128})
        bytes.insert(bytes.end(), {136, static_cast<std::uint8_t>(value)}); // a run of 8
    return bytes;
}

BgraImage filled(std::uint32_t width, std::uint32_t height,
                 std::initializer_list<std::uint8_t> bgra) {
    BgraImage image{{}, 0, width, height};
    for (std::uint32_t i = 0; i < width * height; ++i)
        image.pixels.insert(image.pixels.end(), bgra);
    return image;
}

// One BC1 block: colour 0 pure red (565: F800), colour 1 pure blue, every index 0 but the last
// pixel's, which is 1.
Bytes dds_bc1_red() {
    // Asks for no data bytes, so the header ends at byte 128 and the real block can be appended
    // right behind it.
    auto bytes = testing::dds_file("DXT1", 4, 4, 0);
    // Both colours are little-endian: 00 F8 is 0xF800 and 1F 00 is 0x001F. The first is the
    // larger, which selects the opaque four-colour mode. Indices take two bits per pixel from the
    // low bits up, so 0x40 in the last byte puts 01 in its top two bits, the sixteenth pixel.
    bytes.insert(bytes.end(), {0x00, 0xf8, 0x1f, 0x00, 0x00, 0x00, 0x00, 0x40});
    return bytes;
}

TEST(DecodeDispatcher, EveryFormatDecodesToItsRecord) {
    // 23 × 11 gives 253 pixels, all of different colours, which still fits the 256 entries
    // gif_file can hold. Neither side is a multiple of 4 or 8, so strips, interlace passes and
    // JPEG blocks all end part-way.
    const auto image = pattern_image(23, 11);
    // The variant for files that carry no varying alpha: JPEG, BMP and GIF must come back with
    // alpha 255.
    const auto opaque = pattern_image(23, 11, true);
    BgraImage grey{{}, 0, 2, 1};
    grey.pixels = {0x12, 0x12, 0x12, 255, 0xfe, 0xfe, 0xfe, 255};
    auto red_block = filled(4, 4, {0, 0, 255, 255});
    // Pixels are BGRA, so 255, 0, 0, 255 is blue. It overwrites the last pixel, the only one whose
    // BC1 index is 1.
    std::copy_n(std::begin({255, 0, 0, 255}), 4, red_block.pixels.end() - 4);
    // Each row pairs a file with the record it must produce. The radiance row expects linear
    // values scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.25 gives 63.75 and so 64,
    // 0.125 gives 31.875 and so 32, listed in BGRA order.
    const FormatCase cases[] = {
        {"png", testing::png_file(image), ImageSourceFormat::Png, SourceColorType::Rgba8, image, 0},
        {"jpeg", jpeg_of(opaque), ImageSourceFormat::Jpeg, SourceColorType::Rgb8, opaque, 12},
        {"webp", webp_of(image), ImageSourceFormat::Webp, SourceColorType::Rgba8, image, 0},
        {"bmp", bmp_of(opaque), ImageSourceFormat::Bmp, SourceColorType::Rgb8, opaque, 0},
        {"gif", testing::gif_file(opaque, false, false), ImageSourceFormat::Gif,
         SourceColorType::Rgba8, opaque, 0},
        {"gif interlaced", testing::gif_file(opaque, true, false), ImageSourceFormat::Gif,
         SourceColorType::Rgba8, opaque, 0},
        {"tiff in strips of 4 rows", testing::tiff_file(image, 1, 4), ImageSourceFormat::Tiff,
         SourceColorType::Rgba8, image, 1},
        {"qoi", testing::qoi_file(image), ImageSourceFormat::Qoi, SourceColorType::Rgba8, image, 0},
        {"farbfeld", testing::farbfeld_file(image), ImageSourceFormat::Farbfeld,
         SourceColorType::Rgba16, image, 0},
        {"raw pgm", testing::text_header_file("P5\n# comment\n2 1\n255\n", {0x12, 0xfe}),
         ImageSourceFormat::Pnm, SourceColorType::L8, grey, 0},
        {"plain pbm", testing::text_header_file("P1\n2 1\n01\n", {}), ImageSourceFormat::Pnm,
         SourceColorType::L8, BgraImage{{255, 255, 255, 255, 0, 0, 0, 255}, 0, 2, 1}, 0},
        {"pam grey and alpha",
         testing::text_header_file(
             "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n",
             {0x40, 0x80}),
         ImageSourceFormat::Pnm, SourceColorType::La8, BgraImage{{0x40, 0x40, 0x40, 0x80}, 0, 1, 1},
         0},
        {"radiance", radiance_file(), ImageSourceFormat::Hdr, SourceColorType::Rgb32F,
         filled(8, 2, {32, 64, 128, 255}), 0},
        {"dds bc1", dds_bc1_red(), ImageSourceFormat::Dds, SourceColorType::Rgb8, red_block, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = decode_image_bytes(c.bytes);
        // Stops the whole test at the first file that fails to decode, since the checks below read
        // through the result.
        ASSERT_TRUE(decoded) << decoded.error().message().en;
        EXPECT_EQ(decoded->source_format, c.format);
        EXPECT_EQ(decoded->source_color_type, c.color_type);
        EXPECT_EQ(decoded->orientation, ImageOrientation::Unchanged);
        EXPECT_EQ(decoded->encoded_size, c.bytes.size());
        EXPECT_EQ(decoded->frame_count, 1u);
        EXPECT_EQ(decoded->encoded_width, c.want.width);
        expect_pixels_near(decoded->pixels, c.want, c.tolerance);
    }
}

// Sixteen-bit grey samples round to the nearest 8-bit value; PNG reports its 16-bit type.
TEST(DecodeDispatcher, SixteenBitGreyRoundsToNearest) {
    // Samples are big-endian: 0, 128, 129, 32767 and 65535. Divided by 257 they give 0, 0.498,
    // 0.502, 127.498 and 255, so 128 and 129 sit on either side of the first rounding step.
    const auto pgm =
        testing::text_header_file("P5 5 1 65535\n", {0, 0, 0, 128, 0, 129, 0x7f, 0xff, 0xff, 0xff});
    const auto decoded = decode_image_bytes(pgm);
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    EXPECT_EQ(decoded->source_color_type, SourceColorType::L16);
    const std::uint8_t want[] = {0, 0, 1, 127, 255};
    // Reads the first byte of each four-byte pixel, which is enough for a grey image.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(decoded->pixels.pixels[i * 4], want[i]) << i;
    const auto png = decode_image_bytes(testing::png_grey16_file(2, 1, {0, 65535}));
    ASSERT_TRUE(png) << png.error().message().en;
    EXPECT_EQ(png->source_color_type, SourceColorType::L16);
}

// Every colour in the pattern is used once, so marking the first pixel's colour transparent must
// clear that pixel and leave its neighbour opaque. Bytes 3 and 7 are the alphas of the first two
// pixels.
TEST(DecodeDispatcher, GifTransparentIndexBecomesClearPixels) {
    const auto opaque = pattern_image(23, 11, true);
    const auto decoded = decode_image_bytes(testing::gif_file(opaque, false, true));
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    EXPECT_EQ(decoded->pixels.pixels[3], 0); // the first pixel's colour is the transparent one
    EXPECT_EQ(decoded->pixels.pixels[7], 255);
}

// A TIFF declaring orientation 6 (EXIF "rotate 90° clockwise") comes back turned: sides swapped,
// the decoder's size kept as the encoded size.
TEST(DecodeDispatcher, TiffOrientationSixSwapsTheSides) {
    const auto image = pattern_image(23, 11);
    // 64 rows per strip is more than the 11 rows of the image, so the whole image lies in one
    // strip, unlike the strips of 4 in the format table.
    const auto decoded = decode_image_bytes(testing::tiff_file(image, 6, 64));
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    EXPECT_EQ(decoded->orientation, ImageOrientation::Rotate90Clockwise);
    EXPECT_EQ(decoded->width, 11u);
    EXPECT_EQ(decoded->height, 23u);
    EXPECT_EQ(decoded->encoded_width, 23u);
    EXPECT_EQ(decoded->encoded_height, 11u);
    // The expected pixels come from apply_orientation itself, so this proves that the decoder
    // agrees with that function, not that the function turns the right way.
    expect_pixels_near(decoded->pixels,
                       apply_orientation(image, ImageOrientation::Rotate90Clockwise), 1);
}

Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// PSD, SVG, icons and TIFF reach the readers of their own before any raster decoder: a document
// decodes with its reader's record, and a hostile header is refused with that reader's message.
TEST(DecodeDispatcher, OwnReadersServeTheirFormats) {
    psd_fixture::PsdFile psb = psd_fixture::small_raw();
    // Version 2 in the header is what makes a Photoshop file a PSB; the rest of the fixture stays
    // as it was.
    psb.version = 2;
    // A 2 × 1 grey first page, then a second directory pointing back at the first.
    const Bytes tiff_cycle = tiff_fixture::build_tiff(
        {{{{256, 3, 1, 2}, {257, 3, 1, 1}, {258, 3, 1, 8}, {262, 3, 1, 1}, {273, 4, 1, 8}, {279, 4, 1, 2}},
          1},
         {{}, 0}});
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error; // null: decodes
        ImageSourceFormat format;
    };
    const Case cases[] = {
        {"psd", psd_fixture::small_raw().bytes(), nullptr, ImageSourceFormat::Psd},
        {"psb", psb.bytes(), "PSB is not supported", ImageSourceFormat::Psd},
        {"svg",
         text_bytes(R"(<svg xmlns="http://www.w3.org/2000/svg" width="3" height="2">)"
                    R"(<rect width="3" height="2" fill="#0000ff"/></svg>)"),
         nullptr, ImageSourceFormat::Svg},
        {"svg with a doctype",
         text_bytes("<?xml version=\"1.0\"?><!DOCTYPE svg><svg xmlns=\"http://www.w3.org/2000/"
                    "svg\" width=\"3\" height=\"2\"/>"),
         "SVG contains resources, text, effects, or references unsupported by offline "
         "rasterization",
         ImageSourceFormat::Svg},
        {"tiff directory cycle", tiff_cycle, "Cyclic TIFF directory pointer",
         ImageSourceFormat::Tiff},
    };
    // Runs the same table under an own and a shared budget: with only 1000 resident bytes, the
    // outcome must not depend on the mode.
    for (const DecodeBudgetMode mode : {DecodeBudgetMode::Own, DecodeBudgetMode::SharedExtended}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const auto decoded = decode_in(c.bytes, mode, 1000);
            // A refused case ends at its message, so its `format` value is never compared.
            if (c.error != nullptr) {
                ASSERT_FALSE(decoded);
                EXPECT_EQ(decoded.error().message().en, c.error);
                continue;
            }
            ASSERT_TRUE(decoded) << decoded.error().message().en;
            EXPECT_EQ(decoded->source_format, c.format);
        }
    }

    const auto psd = decode_image_bytes(psd_fixture::small_raw().bytes());
    ASSERT_TRUE(psd) << psd.error().message().en;
    EXPECT_EQ(psd->orientation, ImageOrientation::NotRead);
    EXPECT_EQ(psd->source_color_type, SourceColorType::Rgb8);
    EXPECT_EQ(psd->color.state, ColorState::SourceSignalNotMapped);
    ASSERT_TRUE(psd->color_note);
    EXPECT_EQ(psd->color_note->en, "Viewing the opaque RGB8 PSD composite; color is unmapped. "
                                   "Save a regular image without layers.");
    // The fixture's two pixels (10, 20, 30) and (40, 50, 60) as opaque BGRA.
    EXPECT_EQ(psd->pixels.pixels, (Bytes{30, 20, 10, 255, 60, 50, 40, 255}));

    // The resident bytes count against the PSD reader's budget in the shared modes only.
    const Bytes document = psd_fixture::small_raw().bytes();
    // The resident count alone equals the reader's ceiling. Own mode ignores it and decodes, while
    // the shared mode below has nothing left for the document.
    EXPECT_TRUE(decode_in(document, DecodeBudgetMode::Own, kPsdMemoryCeiling));
    const auto shared = decode_in(document, DecodeBudgetMode::SharedExtended, kPsdMemoryCeiling);
    ASSERT_FALSE(shared);
    EXPECT_EQ(shared.error().message().en, "PSD exceeds the memory budget");
}

TEST(DecodeDispatcher, BudgetModesAllowTheirFormats) {
    const auto image = pattern_image(9, 7);
    const auto qoi = testing::qoi_file(image);
    // The same QOI file is refused in Shared and accepted in SharedExtended, so the refusal comes
    // from the mode and not from the file. The PNG shows that Shared does accept some formats.
    const auto shared = decode_in(qoi, DecodeBudgetMode::Shared);
    ASSERT_FALSE(shared);
    EXPECT_EQ(shared.error().message().en, "Image reading exceeds the shared resident budget");
    EXPECT_TRUE(decode_in(qoi, DecodeBudgetMode::SharedExtended));
    EXPECT_TRUE(decode_in(testing::png_file(image), DecodeBudgetMode::Shared));

    // A complete GIF, a bare PSD signature with its version and a single byte all get the same
    // refusal, so in streaming mode even unrecognisable input is reported as an unavailable
    // format.
    for (const Bytes& refused : {testing::gif_file(pattern_image(9, 7, true), false, false),
                                 Bytes{'8', 'B', 'P', 'S', 0, 1}, Bytes{'B'}}) {
        const auto streamed = decode_in(refused, DecodeBudgetMode::SharedStreaming);
        ASSERT_FALSE(streamed);
        EXPECT_EQ(streamed.error().message().en,
                  "This format is not yet available for shared-budget reading");
    }
    // One byte short of the six-byte GIF signature, so the input is reported as unknown and not as
    // a broken GIF.
    const auto short_gif =
        decode_in(Bytes{'G', 'I', 'F', '8', '9'}, DecodeBudgetMode::SharedExtended);
    ASSERT_FALSE(short_gif);
    EXPECT_EQ(short_gif.error().message().en, "Unknown image file header");
}

// Two frame headers: the shared modes refuse them in the preflight; the own mode has none, and
// the container walk before the decoder refuses them.
TEST(DecodeDispatcher, JpegPreflightRunsOnlyInTheSharedModes) {
    auto bytes = jpeg_of(pattern_image(16, 16, true));
    const auto [frame, length] = testing::jpeg_frame_segment(bytes);
    // The segment is copied out first because a vector cannot insert a range of its own elements.
    // The length includes the two marker bytes, so the copy is a complete segment.
    const Bytes copy(bytes.begin() + static_cast<std::ptrdiff_t>(frame),
                     bytes.begin() + static_cast<std::ptrdiff_t>(frame + length));
    // Inserting at the original's offset puts two identical frame headers side by side and leaves
    // every other segment intact.
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(frame), copy.begin(), copy.end());
    const auto shared = decode_in(bytes, DecodeBudgetMode::Shared);
    ASSERT_FALSE(shared);
    EXPECT_EQ(shared.error().message().en, "JPEG structure is outside bounded reading support");
    // Without the preflight, the container walk before the decoder refuses the second frame.
    const auto own = decode_in(bytes, DecodeBudgetMode::Own);
    ASSERT_FALSE(own);
    EXPECT_EQ(own.error().message().en, "Invalid image container metadata range");
}

TEST(DecodeDispatcher, SharedSumsCountTheResidentBytes) {
    const auto png = testing::png_file(pattern_image(100, 100));
    // 100 × 100 RGBA: 40,000 decoded bytes beside the source, the reserve, the view (one table
    // entry of 32 bytes and the 8192-byte read buffer) and the resident bytes.
    const std::uint64_t room = 268'435'456 - 16'777'216 - png.size() - 40'000 - 32 - 8'192;
    // `room` makes the sum land exactly on the limit, which is still allowed; one resident byte
    // more must be refused. Any change to the reserve, the table entry or the read buffer size
    // moves this edge and must be matched in `room`.
    EXPECT_TRUE(decode_in(png, DecodeBudgetMode::Shared, room));
    const auto refused = decode_in(png, DecodeBudgetMode::Shared, room + 1);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "Image reading exceeds the shared resident budget");
    // Source and resident bytes together make 251,658,241, one more than 256 MiB less the 16 MiB
    // reserve. That is already too much before any decoded pixels are counted, hence the different
    // message.
    const auto metadata = decode_in(png, DecodeBudgetMode::Shared, 251'658'241 - png.size());
    ASSERT_FALSE(metadata);
    EXPECT_EQ(metadata.error().message().en,
              "Image source and metadata preflight exceed the 256 MiB budget");
    // Own mode leaves resident bytes out of its sums, so even 2^40 of them change nothing.
    EXPECT_TRUE(decode_in(png, DecodeBudgetMode::Own, 1ull << 40));
}

TEST(DecodeDispatcher, CancelEndsTheDecode) {
    core::CancelSource source;
    // Cancelled before the decode starts, so the result does not depend on timing. The PNG itself
    // is valid, which leaves the token as the only reason to stop.
    source.cancel_and_drop();
    const auto bytes = testing::png_file(pattern_image(4, 4));
    const auto stopped =
        decode_image_source({.bytes = bytes, .capacity = bytes.size()}, source.token());
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().kind(), core::ErrorKind::cancelled);
    EXPECT_EQ(stopped.error().message().en, "Image reading canceled");
}

// A HEIF file type box alone reaches the system route, whose preflight refuses it.
TEST(DecodeDispatcher, HeifTakesTheSystemRoute) {
    // The box size 24 covers all of the bytes: size, type, major brand and minor version at four
    // bytes each, then two compatible brands. No item data follows, so the type is recognised but
    // there is no image to describe.
    Bytes heic = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c',
                  0, 0, 0, 0,  'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'};
    const auto refused = decode_image_bytes(heic);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en,
              "System image preflight requires independent still items with complete dimension "
              "associations; this structure is unsupported");
}

} // namespace
} // namespace brivanta::image
