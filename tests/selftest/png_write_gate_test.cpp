#include "selftest/png_write_gate.hpp"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "image/png/writer.hpp"

namespace brivanta::selftest {
namespace {

using namespace std::chrono_literals;

std::vector<std::uint8_t> test_pixels(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
    return pixels;
}

// The signature and IHDR pass in any split without holding (a gate that is never opened and has a
// short limit would fail them otherwise); the first write behind them waits for the limit and
// then fails, and the bytes it carried never reach the file.
TEST(PngWriteGate, HeaderPassesAndAnUnopenedGateGivesUpAtItsLimit) {
    const std::vector<std::vector<std::size_t>> splits = {{33}, {8, 25}, {1, 31, 1}, {32, 1}};
    for (const auto& split : splits) {
        std::vector<std::uint8_t> file;
        image::VectorWriter inner(file);
        PngWriteGate gate(30ms);
        GatedPngWriter writer(gate, inner);
        const std::vector<std::uint8_t> bytes(33, 1);
        std::size_t at = 0;
        for (std::size_t part : split) {
            ASSERT_TRUE(writer.write(std::span(bytes).subspan(at, part)));
            at += part;
        }
        EXPECT_FALSE(gate.wait_reached(0ms));
        const std::uint8_t more[] = {2};
        const auto held = writer.write(more);
        ASSERT_FALSE(held);
        EXPECT_EQ(held.error().kind(), core::ErrorKind::timeout);
        EXPECT_EQ(held.error().message().zh, "PNG 写入闸门等待超时");
        EXPECT_TRUE(gate.wait_reached(0ms));
        EXPECT_EQ(file.size(), 33u);
        EXPECT_EQ(writer.written(), 33u);
    }
}

// A PNG encoded through the gate stops with exactly its header written, goes on once the gate is
// opened and comes out byte for byte as without the gate.
TEST(PngWriteGate, HoldsTheEncoderAfterTheHeaderUntilReleased) {
    const auto pixels = test_pixels(64, 40);
    std::vector<std::uint8_t> plain;
    ASSERT_TRUE(image::encode_png_image(64, 40, pixels, plain, image::PngPreset::UltraFast));

    std::vector<std::uint8_t> gated;
    image::VectorWriter inner(gated);
    PngWriteGate gate;
    GatedPngWriter writer(gate, inner);
    core::Result<void> encoded = core::ok();
    std::thread encoder([&] {
        encoded = image::write_png_stream(64, 40, pixels, writer, image::PngPreset::UltraFast);
    });
    ASSERT_TRUE(gate.wait_reached(10s));
    EXPECT_EQ(writer.written(), 33u);
    gate.release();
    encoder.join();
    ASSERT_TRUE(encoded);
    EXPECT_EQ(gated, plain);
    EXPECT_EQ(writer.written(), plain.size());
}

}  // namespace
}  // namespace brivanta::selftest
