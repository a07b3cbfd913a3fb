/*
 * Builds small PNG files in memory with libpng and checks what decode_image_bytes makes of them.
 * rows_of produces the samples for a PngSpec and png_file encodes them; the decoded pixels are
 * then compared with libpng's simplified reader or directly with the samples. A last test damages
 * an encoded file and expects an error. An empty byte vector stands for failure in both helpers,
 * so the layout test checks sizes before it compares pixels.
 */
#include <csetjmp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "image/decode/entries.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 13 is not a multiple of 8, so a 1-bit row takes two bytes with three bits unused. Both sides
// exceed 8, so all seven Adam7 passes hold pixels.
constexpr std::uint32_t kWidth = 13;
constexpr std::uint32_t kHeight = 11;

// One 8-bit-or-less PNG: its colour type and depth, interlacing, a gAMA value (0: none) and for
// palettes and keyed colours the tRNS chunk.
struct PngSpec {
    const char* name;
    int color_type;
    int bit_depth;
    bool interlaced;
    // In libpng's fixed-point form, the gamma times 100000: 100'000 is 1.0 and 55'556 is 1/1.8.
    png_fixed_point gamma;
    bool transparency;
};

// libpng's write callback: it appends to the vector whose address png_file passed to
// png_set_write_fn.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

int channels_of(int color_type) {
    switch (color_type) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1; // palette indices
    }
}

// Samples that differ along x, y and the channel, packed to the depth.
Bytes rows_of(const PngSpec& spec) {
    const auto channels = static_cast<std::uint32_t>(channels_of(spec.color_type));
    const auto depth = static_cast<std::uint32_t>(spec.bit_depth);
    const std::uint32_t maximum = (1u << depth) - 1;
    // Rounds up to whole bytes, since each PNG row starts on a byte boundary.
    const std::size_t row_bytes = (std::size_t{kWidth} * channels * depth + 7) / 8;
    Bytes rows(row_bytes * kHeight, 0);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                // Scales a 0–255 pattern to the depth: at 4 bits, x = 1, y = 0 gives 37 * 15 / 255
                // = 2. With a palette the value is an index and stays below the 1 << depth
                // entries.
                const std::uint32_t value = (x * 37 + y * 101 + c * 59) % 256 * maximum / 255;
                const std::size_t bit = (std::size_t{x} * channels + c) * depth;
                std::uint8_t& byte = rows[y * row_bytes + bit / 8];
                // PNG packs the leftmost sample into the highest bits. At 4 bits, x = 0 is shifted
                // by 4 and x = 1 by 0. The OR keeps neighbours already stored in the byte.
                byte = static_cast<std::uint8_t>(byte | (value << (8 - depth - bit % 8)));
            }
        }
    }
    return rows;
}

// Encodes the samples of rows_of as a complete PNG file, or returns an empty vector if libpng
// reports an error.
Bytes png_file(const PngSpec& spec) {
    Bytes out;
    Bytes rows = rows_of(spec);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> pointers;
    // These point into rows, which must not be resized until the image has been written.
    for (std::uint32_t y = 0; y < kHeight; ++y) pointers.push_back(rows.data() + y * (rows.size() / kHeight));
    std::vector<png_color> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back({static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 7)});
    std::vector<png_byte> alphas;
    for (int i = 0; i < 200; ++i) alphas.push_back(static_cast<png_byte>(i * 13));
    // A libpng error jumps back here with a non-zero value and takes the else branch. The vectors
    // are built before this point, so the jump skips none of their destructors.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, append_bytes, nullptr);
        png_set_IHDR(png, info, kWidth, kHeight, spec.bit_depth, spec.color_type,
                     spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (spec.color_type == PNG_COLOR_TYPE_PALETTE) {
            png_set_PLTE(png, info, palette.data(), 1 << spec.bit_depth);
            // Only the first half of the palette gets an alpha, 128 of 256 entries at 8 bits; PNG
            // treats the others as opaque.
            if (spec.transparency) png_set_tRNS(png, info, alphas.data(), 1 << (spec.bit_depth - 1), nullptr);
        } else if (spec.transparency) {
            png_color_16 key{};
            // The key is the first pixel's own colour, so at least that pixel turns transparent.
            // Grey images use only key.gray; green and blue matter for RGB, where one sample is
            // one byte.
            key.gray = key.red = static_cast<png_uint_16>(rows[0] >> (8 - spec.bit_depth));
            key.green = rows.size() > 1 ? rows[1] : 0;
            key.blue = rows.size() > 2 ? rows[2] : 0;
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
        if (spec.gamma != 0) png_set_gAMA_fixed(png, info, spec.gamma);
        png_set_rows(png, info, pointers.data());
        // The identity transform takes the rows as already packed, which is how rows_of lays them
        // out.
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    } else {
        out.clear();
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

// libpng's simplified reader, asked for sRGB BGRA: an independent reading of the same file.
Bytes simplified_reading(const Bytes& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
    image.format = PNG_FORMAT_BGRA;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows. No background is needed because the requested
    // format keeps alpha.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    return pixels;
}

// Every colour type and depth of eight bits or less, plain or interlaced, with transparency and
// gamma, decodes to what libpng's simplified reader gives for sRGB BGRA.
TEST(PngDecode, EveryNarrowLayoutMatchesLibpngsOwnReading) {
    const PngSpec specs[] = {
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, 0, false},
        {"grey 4, keyed", PNG_COLOR_TYPE_GRAY, 4, false, 0, true},
        {"grey 1, interlaced", PNG_COLOR_TYPE_GRAY, 1, true, 0, false},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 0, false},
        {"RGB", PNG_COLOR_TYPE_RGB, 8, false, 0, false},
        {"RGB, interlaced", PNG_COLOR_TYPE_RGB, 8, true, 0, false},
        {"RGB, keyed", PNG_COLOR_TYPE_RGB, 8, false, 0, true},
        {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 0, false},
        {"RGBA, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, 0, false},
        {"RGBA, linear gamma", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 100'000, false},
        {"RGB, gamma 1/1.8, interlaced", PNG_COLOR_TYPE_RGB, 8, true, 55'556, false},
        {"palette 8 with tRNS", PNG_COLOR_TYPE_PALETTE, 8, false, 0, true},
        {"palette 2, interlaced", PNG_COLOR_TYPE_PALETTE, 2, true, 0, false},
    };
    for (const PngSpec& spec : specs) {
        SCOPED_TRACE(spec.name);
        const Bytes file = png_file(spec);
        ASSERT_FALSE(file.empty());
        const Bytes expected = simplified_reading(file);
        // 13 × 11 × 4 = 572 bytes. Without this check a failed reading would be compared as an
        // empty vector.
        ASSERT_EQ(expected.size(), std::size_t{kWidth} * kHeight * 4);
        const auto decoded = decode_image_bytes(file);
        ASSERT_TRUE(decoded) << decoded.error().message().en;
        // The comparison is exact, so gamma conversion has to round just as libpng does.
        EXPECT_EQ(decoded->pixels.pixels, expected);
    }
}

// The RGB rows converted here: each pixel's blue, green and red from its own samples, opaque.
TEST(PngDecode, RgbRowsBecomeOpaqueBgra) {
    const PngSpec spec{"RGB", PNG_COLOR_TYPE_RGB, 8, false, 0, false};
    // rows_of depends only on the spec, so these are the same samples that png_file encodes.
    const Bytes rows = rows_of(spec);
    const auto decoded = decode_image_bytes(png_file(spec));
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    EXPECT_EQ(decoded->source_color_type, SourceColorType::Rgb8);
    for (std::size_t pixel = 0; pixel < std::size_t{kWidth} * kHeight; ++pixel) {
        // An 8-bit RGB row is 13 × 3 = 39 bytes without padding, so one running pixel index works
        // across rows.
        const std::uint8_t* in = &rows[pixel * 3];
        const std::uint8_t* out = &decoded->pixels.pixels[pixel * 4];
        ASSERT_EQ((Bytes{out[0], out[1], out[2], out[3]}), (Bytes{in[2], in[1], in[0], 255})) << "pixel " << pixel;
    }
}

// A damaged byte in the image data is still refused: the chunk's CRC is checked.
TEST(PngDecode, DamagedImageDataIsRefused) {
    Bytes file = png_file({"RGB", PNG_COLOR_TYPE_RGB, 8, false, 0, false});
    const std::string text(file.begin(), file.end());
    const std::size_t idat = text.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // The find result points at the chunk type; four bytes on, the data starts, so this flips one
    // bit in the seventh data byte and leaves the stored CRC as it was.
    file[idat + 10] ^= 0x40;
    const auto decoded = decode_image_bytes(file);
    ASSERT_FALSE(decoded);
    EXPECT_NE(decoded.error().message().en.find("PNG decoding failed"), std::string::npos)
        << decoded.error().message().en;
}

} // namespace
} // namespace brivanta::image
