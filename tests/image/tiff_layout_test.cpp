#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "image/decode/entries.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kWidth = 37;
constexpr std::uint32_t kHeight = 21;

// What a pixel holds: its samples and how libtiff is told about them.
struct SampleKind {
    const char* name;
    std::uint16_t bits; // 32: float samples
    std::uint16_t photometric;
    std::uint16_t channels;
    std::uint16_t extra; // the alpha sample's kind, 0 without one
    SourceColorType type;
};

// How the samples are cut: strips of some rows or 16 × 16 tiles (edge tiles half empty), chunky
// or one plane per sample.
struct Cut {
    const char* name;
    bool planar;
    std::uint32_t tile; // 0: strips
    std::uint32_t rows_per_strip;
};

// A sample that differs along x, y and the channel, so that any swap or shift shows.
std::uint32_t sample_at(const SampleKind& kind, std::uint32_t x, std::uint32_t y, std::uint32_t c) {
    const std::uint32_t value = x * 7919u + y * 104'729u + c * 1'299'709u;
    return kind.bits == 8 ? (value >> 3) % 256 : value % 65'536;
}

// A float sample from -0.0625 to about 1.1, so that both ends get clipped and every step between
// shows. Its steps of 1/256 keep every product with 255 exact, so that no rounding hides in the
// expected values.
float float_sample_at(const SampleKind& kind, std::uint32_t x, std::uint32_t y, std::uint32_t c) {
    return static_cast<float>(sample_at(kind, x, y, c) % 300) / 256.0f - 0.0625f;
}

// Writes the file with libtiff, building every strip or tile from `sample_at`.
Bytes tiff_file(const SampleKind& kind, const Cut& cut) {
    brivanta::testing::TempDataDir dir;
    const auto path = dir.path() / "layout.tif";
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, kind.channels);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, kind.bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, kind.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, cut.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    if (kind.bits == 32) TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    if (kind.extra != 0) {
        const std::uint16_t extra[] = {kind.extra};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    const std::uint32_t chunk_width = cut.tile != 0 ? cut.tile : kWidth;
    const std::uint32_t chunk_height = cut.tile != 0 ? cut.tile : cut.rows_per_strip;
    if (cut.tile != 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, cut.tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, cut.tile);
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, cut.rows_per_strip);
    }
    const std::uint32_t planes = cut.planar ? kind.channels : 1;
    const std::uint32_t per_chunk = kind.channels / planes;
    const std::uint32_t bytes = kind.bits / 8;
    for (std::uint32_t plane = 0; plane < planes; ++plane) {
        for (std::uint32_t top = 0; top < kHeight; top += chunk_height) {
            for (std::uint32_t left = 0; left < kWidth; left += chunk_width) {
                const std::uint32_t rows =
                    cut.tile != 0 ? chunk_height : std::min(chunk_height, kHeight - top);
                Bytes chunk(std::size_t{chunk_width} * rows * per_chunk * bytes, 0);
                for (std::uint32_t y = 0; y < rows && top + y < kHeight; ++y) {
                    for (std::uint32_t x = 0; x < chunk_width && left + x < kWidth; ++x) {
                        for (std::uint32_t s = 0; s < per_chunk; ++s) {
                            const std::uint32_t value =
                                sample_at(kind, left + x, top + y, cut.planar ? plane : s);
                            const std::size_t at =
                                ((std::size_t{y} * chunk_width + x) * per_chunk + s) * bytes;
                            if (bytes == 4) {
                                const float real = float_sample_at(kind, left + x, top + y, cut.planar ? plane : s);
                                std::copy_n(reinterpret_cast<const std::uint8_t*>(&real), 4, &chunk[at]);
                            } else if (bytes == 1) {
                                chunk[at] = static_cast<std::uint8_t>(value);
                            } else {
                                const auto wide = static_cast<std::uint16_t>(value);
                                std::copy_n(reinterpret_cast<const std::uint8_t*>(&wide), 2, &chunk[at]);
                            }
                        }
                    }
                }
                const auto sample = static_cast<std::uint16_t>(plane);
                const auto size = static_cast<tmsize_t>(chunk.size());
                if (cut.tile != 0) {
                    TIFFWriteEncodedTile(tiff, TIFFComputeTile(tiff, left, top, 0, sample), chunk.data(), size);
                } else {
                    TIFFWriteEncodedStrip(tiff, TIFFComputeStrip(tiff, top, sample), chunk.data(), size);
                }
            }
        }
    }
    TIFFClose(tiff);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint8_t narrow(std::uint32_t value) {
    return static_cast<std::uint8_t>((value * 255u + 32'767u) / 65'535u);
}

// A float clipped to 0..1 and rounded to the nearest of 256 steps.
std::uint8_t float_byte(float value) {
    const double clipped = std::clamp(static_cast<double>(value), 0.0, 1.0);
    return static_cast<std::uint8_t>(std::floor(clipped * 255.0 + 0.5));
}

// Float RGB with unassociated alpha or none: each sample clipped and rounded on its own.
Bytes expected_float_pixels(const SampleKind& kind) {
    Bytes out;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const auto at = [&](std::uint32_t c) { return float_byte(float_sample_at(kind, x, y, c)); };
            out.insert(out.end(), {at(2), at(1), at(0), kind.extra != 0 ? at(3) : std::uint8_t{255}});
        }
    }
    return out;
}

// The BGRA pixel the samples stand for, worked out from the samples alone.
Bytes expected_pixels(const SampleKind& kind) {
    if (kind.bits == 32) return expected_float_pixels(kind);
    const std::uint32_t maximum = kind.bits == 8 ? 255 : 65'535;
    const auto to_byte = [&](std::uint32_t v) {
        return kind.bits == 8 ? static_cast<std::uint8_t>(v) : narrow(v);
    };
    const bool grey = kind.channels < 3;
    const bool alpha = kind.extra != 0;
    Bytes out;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            std::uint32_t colour[3];
            for (std::uint32_t c = 0; c < 3; ++c) colour[c] = sample_at(kind, x, y, grey ? 0 : c);
            const std::uint32_t a = alpha ? sample_at(kind, x, y, kind.channels - 1u) : maximum;
            for (std::uint32_t& c : colour) {
                if (kind.photometric == PHOTOMETRIC_MINISWHITE) c = maximum - c;
                if (kind.extra == EXTRASAMPLE_ASSOCALPHA)
                    c = a == 0 ? 0 : std::min(maximum, (c * maximum + a / 2) / a);
            }
            out.insert(out.end(), {to_byte(colour[2]), to_byte(colour[1]), to_byte(colour[0]), to_byte(a)});
        }
    }
    return out;
}

// Every unsigned 8- and 16-bit grey or RGB layout and float RGB decode the same, cut in strips
// or tiles, chunky or planar: 16-bit samples narrowed to the nearest byte, floats clipped to 0..1,
// white-is-zero grey inverted and associated alpha taken out of the colour.
TEST(TiffLayouts, StripsAndTilesChunkyOrPlanarGiveTheSamePixels) {
    const SampleKind kinds[] = {
        {"8-bit RGBA, unassociated", 8, PHOTOMETRIC_RGB, 4, EXTRASAMPLE_UNASSALPHA, SourceColorType::Rgba8},
        {"8-bit grey, white is zero", 8, PHOTOMETRIC_MINISWHITE, 1, 0, SourceColorType::L8},
        {"8-bit grey, associated alpha", 8, PHOTOMETRIC_MINISBLACK, 2, EXTRASAMPLE_ASSOCALPHA, SourceColorType::La8},
        {"16-bit RGB", 16, PHOTOMETRIC_RGB, 3, 0, SourceColorType::Rgb16},
        {"16-bit RGBA, associated", 16, PHOTOMETRIC_RGB, 4, EXTRASAMPLE_ASSOCALPHA, SourceColorType::Rgba16},
        {"16-bit grey and alpha", 16, PHOTOMETRIC_MINISBLACK, 2, EXTRASAMPLE_UNASSALPHA, SourceColorType::La16},
        {"float RGB", 32, PHOTOMETRIC_RGB, 3, 0, SourceColorType::Rgb32F},
        {"float RGBA, unassociated", 32, PHOTOMETRIC_RGB, 4, EXTRASAMPLE_UNASSALPHA, SourceColorType::Rgba32F},
    };
    const Cut cuts[] = {
        {"strips of 4 rows", false, 0, 4},
        {"planar strips of 5 rows", true, 0, 5},
        {"tiles", false, 16, 0},
        {"planar tiles", true, 16, 0},
    };
    for (const SampleKind& kind : kinds) {
        const Bytes expected = expected_pixels(kind);
        for (const Cut& cut : cuts) {
            const Bytes file = tiff_file(kind, cut);
            // Float RGB also passes the shared modes' workspace check (the viewer's route).
            const int modes = kind.bits == 32 ? 2 : 1;
            for (int mode = 0; mode < modes; ++mode) {
                const bool shared = mode == 1;
                SCOPED_TRACE(std::string(kind.name) + ", " + cut.name + (shared ? ", shared" : ", own"));
                const auto decoded =
                    shared ? decode_image_bytes_shared(file, file.size(), {}, {}) : decode_image_bytes(file);
                ASSERT_TRUE(decoded) << decoded.error().message().en;
                EXPECT_EQ(decoded->source_color_type, kind.type);
                EXPECT_EQ(decoded->width, kWidth);
                EXPECT_EQ(decoded->height, kHeight);
                EXPECT_EQ(decoded->pixels.pixels, expected);
            }
        }
    }
}

// A smooth picture, so that JPEG's loss stays small: red along x, green along y, blue constant.
std::uint8_t smooth_sample(std::uint32_t x, std::uint32_t y, std::uint32_t c) {
    const std::uint32_t values[3] = {40 + x * 4, 30 + y * 8, 180};
    return static_cast<std::uint8_t>(values[c]);
}

// JPEG-compressed pages as libtiff writes them: YCbCr with 2 × 2 chroma sampling, converted
// from RGB by the library, and plain RGB samples in the JPEG streams.
Bytes jpeg_tiff_file(bool ycbcr) {
    brivanta::testing::TempDataDir dir;
    const auto path = dir.path() / "jpeg.tif";
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 95);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, ycbcr ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
    if (ycbcr) TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    Bytes row(kWidth * 3);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x)
            for (std::uint32_t c = 0; c < 3; ++c) row[x * 3 + c] = smooth_sample(x, y, c);
        TIFFWriteScanline(tiff, row.data(), y, 0);
    }
    TIFFClose(tiff);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// JPEG is a compression TIFF files commonly carry: both forms decode to the picture, within
// JPEG's loss, in the own budget; with the shared workspace checks RGB samples do, while YCbCr
// (JPEG-compressed or not) is a layout that check refuses.
TEST(TiffLayouts, JpegCompressedPagesDecode) {
    for (const bool ycbcr : {true, false}) {
      for (const bool shared : {false, true}) {
        SCOPED_TRACE(std::string(ycbcr ? "YCbCr" : "RGB") + (shared ? ", shared" : ", own"));
        const Bytes file = jpeg_tiff_file(ycbcr);
        const auto decoded = shared ? decode_image_bytes_shared(file, file.size(), {}, {}) : decode_image_bytes(file);
        if (shared && ycbcr) {
            ASSERT_FALSE(decoded);
            EXPECT_EQ(decoded.error().message().en, "TIFF samples or compression are unsupported by the current decoder");
            continue;
        }
        ASSERT_TRUE(decoded) << decoded.error().message().en;
        ASSERT_EQ(decoded->width, kWidth);
        ASSERT_EQ(decoded->height, kHeight);
        const Bytes& pixels = decoded->pixels.pixels;
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const std::size_t at = (std::size_t{y} * kWidth + x) * 4;
                for (std::uint32_t c = 0; c < 3; ++c)
                    ASSERT_NEAR(pixels[at + 2 - c], smooth_sample(x, y, c), 6) << x << "," << y << "," << c;
                ASSERT_EQ(pixels[at + 3], 255);
            }
        }
      }
    }
}

} // namespace
} // namespace brivanta::image
