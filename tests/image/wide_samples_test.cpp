/*
 * Builds 16-bit images, decodes them and compares the 8-bit BGRA result with known values. PNG and
 * TIFF files come from the writers of libpng and libtiff, netpbm and farbfeld files from bytes
 * laid out by hand, so the stored samples are known exactly. Expected bytes go through one
 * rounding helper, and several tests share one 2 × 3 RGBA sample table, which lets a PNG result
 * serve as the reference for a TIFF. The remaining tests cut a file short, add a colour profile
 * with an orientation, and run into the memory budget or a cancel.
 */
#include <csetjmp>
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <lcms2.h>
#include <png.h>
#include <tiffio.h>

#include <fstream>
#include <iterator>

#include "image/colour_test_profiles.hpp"
#include "image/decode/dispatcher.hpp"
#include "image/decode/entries.hpp"
#include "image/decode_support.hpp"
#include "image/metadata_test_bytes.hpp"
#include "image/png/decoder.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What png16_file is to write. Nothing checks samples against the other members: its length must
// be width × height × the channels of color_type, so 2 × 3 RGBA needs 24 values. height must not
// be 0, because the row size comes from a division by it.
struct Png16 {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int color_type = PNG_COLOR_TYPE_RGB;
    std::vector<std::uint16_t> samples; // the file's samples, row-major
    bool interlaced = false;
    std::optional<png_color_16> transparent = std::nullopt; // a tRNS colour
};

// libpng calls this for each piece of output it has ready. The io pointer is the Bytes that
// png16_file hands to png_set_write_fn, so that vector has to outlive the write.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A 16-bit PNG through libpng's own writer, samples exactly as given.
Bytes png16_file(const Png16& spec) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    // PNG stores a 16-bit sample high byte first and the write below asks for no transform, so the
    // bytes are put in that order here on whatever machine runs the test: 0x1234 becomes 0x12,
    // 0x34.
    std::vector<std::uint8_t> big_endian(spec.samples.size() * 2);
    for (std::size_t i = 0; i < spec.samples.size(); ++i) {
        big_endian[2 * i] = static_cast<std::uint8_t>(spec.samples[i] >> 8);
        big_endian[2 * i + 1] = static_cast<std::uint8_t>(spec.samples[i]);
    }
    // For 2 × 3 RGBA this is 48 / 3 = 16 bytes. The row pointers lead into big_endian, which must
    // neither grow nor go away until the file is written.
    const std::size_t row_bytes = big_endian.size() / spec.height;
    for (std::uint32_t y = 0; y < spec.height; ++y) rows.push_back(big_endian.data() + y * row_bytes);
    // libpng reports an error by jumping back here with a non-zero value, which takes the else
    // branch and leaves an empty result. The vectors are built above this point because a jump
    // that skips a C++ destructor is undefined; only trivial locals belong inside the branch.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, append_bytes, nullptr);
        png_set_IHDR(png, info, spec.width, spec.height, 16, spec.color_type,
                     spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (spec.transparent) {
            png_color_16 colour = *spec.transparent;
            png_set_tRNS(png, info, nullptr, 0, &colour);
        }
        png_set_rows(png, info, rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    } else {
        out.clear();
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

// Adding half the divisor first makes the division round to nearest. For 0x8000, 32768 × 255 +
// 32767 = 8388607, which divided by 65535 gives 128; 0x7fff reaches only 8388352 and gives 127.
// The unsigned sum stays far below 32 bits even for 0xffff.
std::uint8_t narrow(std::uint16_t v) { return static_cast<std::uint8_t>((v * 255u + 32767u) / 65535u); }

// Values around the rounding edges: 0x8000 rounds up to 128, 0x7FFF down to 127, 128 to 0.
const std::vector<std::uint16_t> kRgba = {0x8000, 0x7fff, 128,   0xffff, /**/ 0,      129,  0xffff, 0,
                                          0x1234, 0xfedc, 0x0101, 0x8080, /**/ 0xffff, 0x4000, 2, 0xc000,
                                          0x00ff, 0xff00, 0x7f7f, 0x0001, /**/ 0x3333, 0,    0x9999, 0xffff};

TEST(WideSamples, SixteenBitPngNarrowsEachSampleToNearest) {
    const Bytes file = png16_file({2, 3, PNG_COLOR_TYPE_RGB_ALPHA, kRgba});
    const auto decoded = decode_image_bytes(file);
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    EXPECT_EQ(decoded->source_color_type, SourceColorType::Rgba16);
    EXPECT_EQ(decoded->color.state, ColorState::NoIccDisplayAsSrgb);
    ASSERT_EQ(decoded->pixels.pixels.size(), 24u);
    for (std::size_t pixel = 0; pixel < 6; ++pixel) {
        // The file holds RGBA and the result BGRA, so index 0 is compared with 2 and 2 with 0,
        // while green and alpha keep their places.
        const std::uint16_t* in = &kRgba[pixel * 4];
        const std::uint8_t* out = &decoded->pixels.pixels[pixel * 4];
        // A transparent pixel keeps its colour: straight alpha, nothing premultiplied.
        EXPECT_EQ(out[0], narrow(in[2])) << pixel;
        EXPECT_EQ(out[1], narrow(in[1])) << pixel;
        EXPECT_EQ(out[2], narrow(in[0])) << pixel;
        EXPECT_EQ(out[3], narrow(in[3])) << pixel;
    }
    // The first pixel once more as plain numbers, which pins the rounding without going through
    // narrow().
    EXPECT_EQ(decoded->pixels.pixels[2], 128); // red 0x8000
    EXPECT_EQ(decoded->pixels.pixels[1], 127); // green 0x7FFF
    EXPECT_EQ(decoded->pixels.pixels[0], 0);   // blue 128

    // The interlaced file holds the same samples, and the table's BGRA decoder agrees.
    Png16 interlaced{2, 3, PNG_COLOR_TYPE_RGB_ALPHA, kRgba};
    interlaced.interlaced = true;
    const auto adam7 = decode_image_bytes(png16_file(interlaced));
    ASSERT_TRUE(adam7) << adam7.error().message().en;
    EXPECT_EQ(adam7->pixels.pixels, decoded->pixels.pixels);
    const auto table = testing::decode_with_table_decoder(file);
    ASSERT_TRUE(table) << table.error().message().en;
    EXPECT_EQ(table->pixels, decoded->pixels.pixels);
}

// A 16-bit file cut anywhere is the decoder's own refusal, never a partial image.
TEST(WideSamples, ACutSixteenBitPngIsRefused) {
    const Bytes file = png16_file({2, 3, PNG_COLOR_TYPE_RGB_ALPHA, kRgba});
    // Cuts start right after the 8-byte signature, so each one still opens as a PNG. A step of
    // three cannot jump over a 4-byte length, type or checksum, and the last cut ends at most
    // three bytes short, inside the closing IEND chunk.
    for (std::size_t length = 8; length < file.size(); length += 3) {
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        const auto decoded = testing::decode_with_table_decoder(cut);
        ASSERT_FALSE(decoded) << length;
        EXPECT_TRUE(decoded.error().message().en.starts_with("PNG decoding failed: ")) << length;
    }
}

// Colour survives under a zero alpha: the first grey and alpha pixel is 0xffff with alpha 0 and
// comes out as 255, 255, 255, 0. A tRNS colour turns into an alpha channel, so a keyed RGB file
// reports Rgba16 and a keyed grey one La16.
TEST(WideSamples, GreyAlphaAndTransparencyKeepTheirAlpha) {
    struct Case {
        const char* name;
        Png16 file;
        SourceColorType type;
        std::vector<std::uint8_t> want; // BGRA
    };
    Png16 keyed{2, 1, PNG_COLOR_TYPE_RGB, {0x1000, 0x2000, 0x3000, 0xffff, 0x8000, 0}};
    // png_color_16 lists palette index, red, green, blue and grey, so the RGB key fills the middle
    // three and the grey key below only the last. The key is a full 16-bit value; a grey of 7
    // narrows to 0 but is still matched as 7.
    keyed.transparent = png_color_16{0, 0x1000, 0x2000, 0x3000, 0};
    Png16 grey_keyed{3, 1, PNG_COLOR_TYPE_GRAY, {7, 0x8000, 7}};
    grey_keyed.transparent = png_color_16{0, 0, 0, 0, 7};
    const Case cases[] = {
        {"grey and alpha", {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, {0xffff, 0, 0x7fff, 0xffff}},
         SourceColorType::La16, {255, 255, 255, 0, 127, 127, 127, 255}},
        {"RGB with a tRNS colour", keyed, SourceColorType::Rgba16,
         {narrow(0x3000), narrow(0x2000), narrow(0x1000), 0, 0, 128, 255, 255}},
        {"grey with a tRNS value", grey_keyed, SourceColorType::La16,
         {0, 0, 0, 0, 128, 128, 128, 255, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto decoded = decode_image_bytes(png16_file(c.file));
        ASSERT_TRUE(decoded) << c.name << ": " << decoded.error().message().en;
        EXPECT_EQ(decoded->source_color_type, c.type) << c.name;
        EXPECT_EQ(decoded->pixels.pixels, c.want) << c.name;
    }
}

// The own decoders of 16-bit formats hand their samples over too: netpbm above a maximum of 255
// (scaled to 16 bits) and farbfeld.
TEST(WideSamples, NetpbmAndFarbfeldKeepSixteenBits) {
    // One pixel wide and two high; a maximum above 255 makes each sample two bytes, high byte
    // first. The telling value is 500 (0x01f4): scaled to 16 bits it is 32767.5, which has to
    // round up to 32768 to narrow to 128, since 32767 would give 127.
    const Bytes ppm = testing::text_header_file(
        "P6 1 2 1000\n", {0x03, 0xe8, 0, 0, 0x01, 0xf4, /**/ 0, 1, 0x03, 0xe7, 0, 250});
    const auto netpbm = decode_image_bytes(ppm);
    ASSERT_TRUE(netpbm) << netpbm.error().message().en;
    EXPECT_EQ(netpbm->source_color_type, SourceColorType::Rgb16);
    // round(v × 255 / 1000), blue first.
    EXPECT_EQ(netpbm->pixels.pixels, (Bytes{128, 0, 255, 255, 64, 255, 0, 255}));

    // After the magic word come width and height as 32-bit big-endian numbers, both 1 here, then
    // RGBA samples of 16 bits each. The alpha of 0 must leave the colour as it is.
    Bytes farbfeld = {'f', 'a', 'r', 'b', 'f', 'e', 'l', 'd', 0, 0, 0, 1, 0, 0, 0, 1};
    for (const std::uint16_t sample : std::initializer_list<std::uint16_t>{0x1234, 0xfedc, 0x8000, 0})
        testing::put_be16(farbfeld, sample);
    const auto ff = decode_image_bytes(farbfeld);
    ASSERT_TRUE(ff) << ff.error().message().en;
    EXPECT_EQ(ff->source_color_type, SourceColorType::Rgba16);
    EXPECT_EQ(ff->pixels.pixels, (Bytes{128, narrow(0xfedc), narrow(0x1234), 0}));
}

// What tiff16_file is to write. samples holds width × height × channels values in the machine's
// own byte order, and libtiff swaps them when mode asks for the other one. channels counts the
// alpha sample too, so RGBA is 4 with extra set.
struct Tiff16 {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t photometric = PHOTOMETRIC_RGB;
    std::uint16_t channels = 3;
    std::uint16_t extra = 0; // the alpha sample's kind, 0 without one
    const char* mode = "w";  // "wb" writes big-endian
    std::vector<std::uint16_t> samples;
};

// A 16-bit LZW TIFF through libtiff, one row a strip.
Bytes tiff16_file(const Tiff16& spec) {
    brivanta::testing::TempDataDir dir;
    const auto path = dir.path() / "wide.tif";
    TIFF* tiff = TIFFOpen(path.c_str(), spec.mode);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, spec.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, spec.height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spec.channels);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, spec.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    // This tag alone says whether the colour is already multiplied by the alpha, so the same four
    // samples decode to different colours depending on it.
    if (spec.extra != 0) {
        const std::uint16_t extra[] = {spec.extra};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    // libtiff may swap bytes inside the buffer it is given when the file's order is not the
    // machine's, so each row is written from a scratch copy and the spec keeps its samples.
    std::vector<std::uint16_t> row(std::size_t{spec.width} * spec.channels);
    for (std::uint32_t y = 0; y < spec.height; ++y) {
        std::copy_n(spec.samples.begin() + static_cast<std::ptrdiff_t>(y * row.size()), row.size(), row.begin());
        TIFFWriteScanline(tiff, row.data(), y, 0);
    }
    // Closing writes out the directory, without which the file cannot be read, so it comes before
    // the file is opened again.
    TIFFClose(tiff);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 16-bit TIFF strips are read as samples in either byte order; white-is-zero grey is inverted and
// associated alpha taken out of the colour at 16 bits.
TEST(WideSamples, SixteenBitTiffStripsKeepTheirSamples) {
    struct Case {
        const char* name;
        Tiff16 file;
        SourceColorType type;
        Bytes want;
    };
    // An empty want selects the comparison with the PNG below. In the inverted grey, 0x7fff
    // becomes 0x8000 and so 128. With an associated alpha of 0x8000, red 0x4000 is one half,
    // 32767.5 rounded up to 0x8000, and green 0x2000 is one quarter, 0x4000.
    const Case cases[] = {
        {"RGBA, unassociated, big-endian",
         {2, 3, PHOTOMETRIC_RGB, 4, EXTRASAMPLE_UNASSALPHA, "wb", kRgba},
         SourceColorType::Rgba16,
         {}},
        {"grey, white is zero",
         {3, 1, PHOTOMETRIC_MINISWHITE, 1, 0, "w", {0, 0x7fff, 0xffff}},
         SourceColorType::L16,
         {255, 255, 255, 255, 128, 128, 128, 255, 0, 0, 0, 255}},
        {"RGB with associated alpha",
         {1, 1, PHOTOMETRIC_RGB, 4, EXTRASAMPLE_ASSOCALPHA, "w", {0x4000, 0x2000, 0, 0x8000}},
         SourceColorType::Rgba16,
         {0, narrow(0x4000), narrow(0x8000), 128}},
    };
    for (const Case& c : cases) {
        const auto decoded = decode_image_bytes(tiff16_file(c.file));
        ASSERT_TRUE(decoded) << c.name << ": " << decoded.error().message().en;
        EXPECT_EQ(decoded->source_color_type, c.type) << c.name;
        if (!c.want.empty()) {
            EXPECT_EQ(decoded->pixels.pixels, c.want) << c.name;
            continue;
        }
        // The same samples as the 16-bit PNG of the first test.
        const auto png = decode_image_bytes(png16_file({2, 3, PNG_COLOR_TYPE_RGB_ALPHA, kRgba}));
        ASSERT_TRUE(png);
        EXPECT_EQ(decoded->pixels.pixels, png->pixels.pixels) << c.name;
    }
}

// The profile converts the 16-bit samples before they are narrowed; the EXIF orientation turns
// the converted result.
TEST(WideSamples, AProfileConvertsAtSixteenBitsAndTheOrientationFollows) {
    const std::vector<std::uint16_t> rgb = {0xffff, 0,      0,      /**/ 0,      0xffff, 0,
                                            0x2000, 0x9000, 0xf000, /**/ 0x8000, 0x8000, 0x8000,
                                            0x0400, 0x0800, 0x0c00, /**/ 0xe000, 0x1000, 0x6000};
    const Bytes p3 = testing::display_p3_profile();
    Bytes file = testing::with_chunk_after_ihdr(png16_file({2, 3, PNG_COLOR_TYPE_RGB, rgb}),
                                                testing::png_chunk("iCCP", testing::iccp_data("P3", p3)));
    // Each chunk is put straight after IHDR, so eXIf ends up ahead of the iCCP chunk added before
    // it, and both precede the image data. The entry is tag 274, the orientation, as one 16-bit
    // value of 6.
    file = testing::with_chunk_after_ihdr(
        file, testing::png_chunk("eXIf", testing::exif_tiff({{274, 3, 1, 6}})));
    const auto decoded = decode_image_bytes(file);
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    EXPECT_EQ(decoded->color.state, ColorState::ConvertedWith16BitIcc);
    EXPECT_EQ(decoded->source_color_type, SourceColorType::Rgb16);
    EXPECT_EQ(decoded->metadata->color.color_state, ExportColorState::ConvertedIcc16);
    ASSERT_EQ(decoded->width, 3u);
    ASSERT_EQ(decoded->height, 2u);

    // LittleCMS directly, 16-bit RGB from Display P3 to its own sRGB.
    cmsHPROFILE source = testing::open_display_p3();
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_RGB_16, srgb, TYPE_RGB_16,
                                                 INTENT_RELATIVE_COLORIMETRIC, 0);
    std::vector<std::uint16_t> reference(rgb.size());
    // The last argument counts pixels, not samples: the 18 values are 6 RGB pixels.
    cmsDoTransform(transform, rgb.data(), reference.data(), 6);
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(source);
    // Orientation 6 turns clockwise: the source pixel (x, y) of the 2 × 3 image lands at
    // (2 - y, x) of the 3 × 2 result.
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 2; ++x) {
            const std::uint16_t* want = &reference[(y * 2 + x) * 3];
            const std::uint8_t* got = &decoded->pixels.pixels[(x * 3 + (2 - y)) * 4];
            EXPECT_NEAR(got[0], narrow(want[2]), 2) << x << "," << y;
            EXPECT_NEAR(got[1], narrow(want[1]), 2) << x << "," << y;
            EXPECT_NEAR(got[2], narrow(want[0]), 2) << x << "," << y;
            EXPECT_EQ(got[3], 255);
        }
    }
}

TEST(WideSamples, TheSixteenBitBudgetCountsTheWideSamples) {
    // 1000 × 1000 RGBA16 holds 8,000,000 bytes of samples beside the 4,000,000-byte output.
    const Bytes file = png16_file({1000, 1000, PNG_COLOR_TYPE_RGB_ALPHA,
                                   std::vector<std::uint16_t>(4'000'000, 0x4242)});
    const auto shared = [&](std::uint64_t resident) {
        return decode_image_source({.bytes = file,
                                    .capacity = file.size(),
                                    .mode = DecodeBudgetMode::Shared,
                                    .resident_bytes = resident},
                                   {});
    };
    // With nothing resident the same file decodes, so the refusal below comes from the resident
    // bytes.
    ASSERT_TRUE(shared(0));
    // Resident bytes, file and wide samples add up to exactly 268'435'456, which leaves no room
    // for the output. A count that forgot the wide samples would end 4,000,000 bytes under that
    // sum and let the decode through.
    const auto refused = shared(268'435'456 - file.size() - 8'000'000);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), core::ErrorKind::budget);

    // The cancel is set before the decode starts, so the call has to return the cancelled error
    // instead of an image.
    core::CancelSource cancel;
    cancel.cancel_and_drop();
    EXPECT_TRUE(core::is_cancelled_error(
        decode_image_source({.bytes = file, .capacity = file.size()}, cancel).error()));
}

} // namespace
} // namespace brivanta::image
