#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "image/decode/entries.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kWidth = 24;
constexpr std::uint32_t kHeight = 16;
constexpr std::uint32_t kRowsPerStrip = 4;

// The layouts libtiff's RGBA interface reads, and plain RGB, which is read sample by sample.
struct Kind {
    const char* name;
    std::uint16_t photometric;
    std::uint16_t bits;
    std::uint16_t samples;
};

// Writes a deflate-compressed file of four strips with noise for samples.
Bytes tiff_file(const Kind& kind) {
    brivanta::testing::TempDataDir dir;
    const auto path = dir.path() / "damage.tif";
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, kind.samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, kind.bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, kind.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
    std::vector<std::uint16_t> map(256);
    if (kind.photometric == PHOTOMETRIC_PALETTE) {
        for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint16_t>(i * 257);
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    }
    if (kind.photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    if (kind.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
    std::mt19937 random(5);
    const std::size_t strip_bytes =
        (std::size_t{kWidth} * kind.bits * kind.samples + 7) / 8 * kRowsPerStrip;
    for (std::uint32_t strip = 0; strip < kHeight / kRowsPerStrip; ++strip) {
        Bytes samples(strip_bytes);
        for (auto& byte : samples) byte = static_cast<std::uint8_t>(random());
        TIFFWriteEncodedStrip(tiff, strip, samples.data(), static_cast<tmsize_t>(samples.size()));
    }
    TIFFClose(tiff);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where the second strip's compressed bytes lie, as the file's directory says.
std::pair<std::uint64_t, std::uint64_t> second_strip(const Bytes& file) {
    brivanta::testing::TempDataDir dir;
    const auto path = dir.path() / "read.tif";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    std::uint64_t* offsets = nullptr;
    std::uint64_t* counts = nullptr;
    TIFFGetField(tiff, TIFFTAG_STRIPOFFSETS, &offsets);
    TIFFGetField(tiff, TIFFTAG_STRIPBYTECOUNTS, &counts);
    const std::pair<std::uint64_t, std::uint64_t> strip{offsets[1], counts[1]};
    TIFFClose(tiff);
    return strip;
}

std::uint32_t read_le(const Bytes& file, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | file[at + static_cast<std::size_t>(i)];
    return value;
}

// The file with its compression tag naming a scheme no decoder knows.
Bytes with_unknown_compression(Bytes file) {
    EXPECT_EQ(file[0], 'I'); // libtiff writes the host's (little-endian) order
    const std::size_t directory = read_le(file, 4, 4);
    const std::size_t count = read_le(file, directory, 2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = directory + 2 + 12 * i;
        if (read_le(file, entry, 2) != TIFFTAG_COMPRESSION) continue;
        file[entry + 8] = 0x39;
        file[entry + 9] = 0x30; // 12345, assigned to no scheme
        return file;
    }
    ADD_FAILURE() << "no compression tag";
    return file;
}

Bytes with_corrupt_second_strip(Bytes file) {
    const auto [offset, length] = second_strip(file);
    for (std::uint64_t i = 0; i < length; ++i) file[offset + i] = 0xff;
    return file;
}

// A strip that cannot be read, or a compression no decoder knows, leaves rows that the file
// does not give: the decode fails for every layout, never a whole image with blank rows,
// whichever of libtiff's readers the layout goes through.
TEST(TiffDamage, AStripThatCannotBeReadFailsTheDecode) {
    const Kind kinds[] = {
        {"palette", PHOTOMETRIC_PALETTE, 8, 1},
        {"CMYK", PHOTOMETRIC_SEPARATED, 8, 4},
        {"1-bit", PHOTOMETRIC_MINISBLACK, 1, 1},
        {"YCbCr", PHOTOMETRIC_YCBCR, 8, 3},
        {"RGB", PHOTOMETRIC_RGB, 8, 3},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const Bytes file = tiff_file(kind);
        const auto intact = decode_image_bytes(file);
        ASSERT_TRUE(intact) << intact.error().message().en;
        EXPECT_EQ(intact->height, kHeight);
        const std::pair<const char*, Bytes> damages[] = {
            {"corrupt strip", with_corrupt_second_strip(file)},
            {"unknown compression", with_unknown_compression(file)},
        };
        for (const auto& [damage, bytes] : damages) {
            SCOPED_TRACE(damage);
            const auto decoded = decode_image_bytes(bytes);
            ASSERT_FALSE(decoded);
            EXPECT_EQ(decoded.error().message().en.rfind("TIFF decoding failed: ", 0), 0u)
                << decoded.error().message().en;
        }
    }
}

} // namespace
} // namespace brivanta::image
