#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include <OpenEXR/ImfRgbaFile.h>
#include <gtest/gtest.h>

#include "image/allocation_probe.hpp"
#include "image/decode/entries.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An OpenEXR file written by the OpenEXR library: every pixel (R, G, B, A) of `pixel`, over a
// data window inside (or beyond) the display window.
Bytes exr_file(const Imath::Box2i& display, const Imath::Box2i& data, Imf::Rgba pixel,
               Imf::RgbaChannels channels) {
    brivanta::testing::TempDataDir dir;
    const auto path = dir.path() / "a.exr";
    {
        Imf::RgbaOutputFile out(path.c_str(), display, data, channels);
        const int width = data.max.x - data.min.x + 1, height = data.max.y - data.min.y + 1;
        std::vector<Imf::Rgba> pixels(
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height), pixel);
        out.setFrameBuffer(pixels.data() - data.min.x - data.min.y * width, 1,
                           static_cast<std::size_t>(width));
        out.writePixels(height);
    }
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OpenExrDecoder, DecodesOverTheDisplayWindow) {
    const Imath::Box2i display({0, 0}, {22, 10});
    const auto full = decode_image_bytes(
        exr_file(display, display, Imf::Rgba(0.25f, 0.5f, 1.5f, 0.5f), Imf::WRITE_RGBA));
    ASSERT_TRUE(full) << full.error().message().en;
    EXPECT_EQ(full->source_format, ImageSourceFormat::OpenExr);
    EXPECT_EQ(full->source_color_type, SourceColorType::Rgba32F);
    EXPECT_EQ(full->width, 23u);
    EXPECT_EQ(full->height, 11u);
    // Floats clipped to 0..1: blue 1.5 is 255, green 0.5 is 128, red 0.25 is 64, alpha 0.5 is 128.
    EXPECT_EQ((Bytes(full->pixels.pixels.begin(), full->pixels.pixels.begin() + 4)),
              (Bytes{255, 128, 64, 128}));

    // Data from (5, 2) to (30, 4) on the same display: clipped at the right, black elsewhere.
    const auto inner = decode_image_bytes(
        exr_file(display, Imath::Box2i({5, 2}, {30, 4}), Imf::Rgba(1, 1, 1, 1), Imf::WRITE_RGB));
    ASSERT_TRUE(inner) << inner.error().message().en;
    EXPECT_EQ(inner->source_color_type, SourceColorType::Rgb32F);
    const auto at = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = &inner->pixels.pixels[(std::size_t{y} * 23 + x) * 4];
        return Bytes(p, p + 4);
    };
    EXPECT_EQ(at(4, 2), (Bytes{0, 0, 0, 255}));
    EXPECT_EQ(at(5, 2), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(at(22, 4), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(at(10, 5), (Bytes{0, 0, 0, 255}));
}

// A header declaring 70,000 pixels a side is refused by the library's own header limit, set
// before any file is read, without allocating for it.
TEST(OpenExrDecoder, RefusesAHugeDeclarationEarly) {
    auto bytes = exr_file(Imath::Box2i({0, 0}, {3, 3}), Imath::Box2i({0, 0}, {3, 3}),
                          Imf::Rgba(1, 1, 1, 1), Imf::WRITE_RGBA);
    // Widen both windows in the header: each is four little-endian int32 (min x, min y, max x, max
    // y).
    for (const char* name : {"dataWindow", "displayWindow"}) {
        const std::string key(name);
        const auto found = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
        ASSERT_NE(found, bytes.end());
        const std::size_t max_x =
            static_cast<std::size_t>(found - bytes.begin()) + key.size() + 1 + 6 + 4 + 8;
        bytes[max_x] = 0x6f, bytes[max_x + 1] = 0x11, bytes[max_x + 2] = 0x01; // 69,999
    }
    const testing::LargestAllocationProbe probe;
    const auto refused = decode_image_bytes(bytes);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message().en.find("maximum width of 65535"), std::string::npos)
        << refused.error().message().en;
    if (testing::LargestAllocationProbe::available()) {
        EXPECT_LT(probe.largest_bytes(), 1u << 20);
    }
}

} // namespace
} // namespace brivanta::image
