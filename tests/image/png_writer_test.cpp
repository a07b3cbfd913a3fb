/*
 * Checks the PNG encoder and its fast deflate encoder against independent references: libpng,
 * zlib, and a second sequential pass of the same encoder. Most writer tests take pixels from
 * busy_pixels, encode them to a byte vector, and then either decode the whole file with libpng or
 * split it with chunks_of and look at the IDAT bytes. Three kinds of equality are tested: pixels
 * after decoding, filtered rows after inflating, and compressed bytes compared directly. The byte
 * comparisons pin down that splitting work into pieces or bands leaves no trace in the output. The
 * remaining tests cover refused input and failing writers.
 */
#include <sched.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "image/failing_writer.hpp"
#include "image/png/ultrafast_deflate.hpp"
#include "image/png/writer.hpp"

namespace brivanta::image {
namespace {

struct Chunk {
    std::string type;
    std::vector<std::uint8_t> data;
};

std::uint32_t read_u32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::vector<Chunk> chunks_of(const std::vector<std::uint8_t>& png) {
    std::vector<Chunk> chunks;
    // Starts at 8 to pass the PNG signature. A chunk costs 12 bytes besides its data: 4 for the
    // big-endian length, 4 for the type and 4 for the CRC. So the data begins at 8 within the
    // chunk, the CRC follows it, and the next chunk starts 12 + length further on. An empty IEND
    // takes exactly 12 bytes, which the loop bound still admits.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const auto length = read_u32(&png[at]);
        Chunk chunk{std::string(reinterpret_cast<const char*>(&png[at + 4]), 4),
                    {png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                     png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length)}};
        // The PNG CRC covers the type and the data but not the length field, hence length + 4
        // bytes starting at the type.
        const auto crc = crc32(0, &png[at + 4], length + 4);
        EXPECT_EQ(crc, read_u32(&png[at + 8 + length])) << chunk.type;
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    return chunks;
}

// The filtered scanlines (filter byte + row) after inflating all IDAT data.
std::vector<std::uint8_t> inflate_image_data(const std::vector<Chunk>& chunks, std::size_t expected) {
    std::vector<std::uint8_t> compressed;
    for (const auto& chunk : chunks) {
        if (chunk.type == "IDAT") compressed.insert(compressed.end(), chunk.data.begin(), chunk.data.end());
    }
    std::vector<std::uint8_t> raw(expected);
    // uncompress reads size as the room available and overwrites it with the bytes produced. A
    // stream longer than expected therefore fails the Z_OK check, and a shorter one fails the size
    // check after it.
    uLongf size = static_cast<uLongf>(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &size, compressed.data(), static_cast<uLong>(compressed.size())), Z_OK);
    EXPECT_EQ(size, expected);
    return raw;
}

// BGRA pixels decoded by libpng from a PNG in memory.
std::vector<std::uint8_t> decode_with_libpng(const std::vector<std::uint8_t>& png, std::uint32_t& width,
                                             std::uint32_t& height) {
    png_image image{};
    // libpng's simplified API wants a zeroed png_image with its version set before the first call.
    // The format is chosen only after the header has been read, and it must be set before
    // PNG_IMAGE_SIZE, which depends on it.
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, so the result can be compared directly with the
    // packed input pixels.
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    width = image.width;
    height = image.height;
    return pixels;
}

// A mix of flat areas, gradients and noise, with transparent parts, from a fixed seed.
std::vector<std::uint8_t> busy_pixels(std::uint32_t width, std::uint32_t height, unsigned seed) {
    // Noise is drawn in row order from one generator, so equal width, height and seed give equal
    // pixels. Integer division sets the thirds: width 3 gives one flat, one gradient and one noise
    // column, while width 1 gives only noise because both bounds are 0.
    std::mt19937 random(seed);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            auto* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            if (x < width / 3) {
                p[0] = 30, p[1] = 60, p[2] = 90, p[3] = 255;
            } else if (x < 2 * width / 3) {
                p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y), p[2] = 7;
                // Alpha wraps at 256, so wide enough images contain fully transparent pixels that
                // still carry colour.
                p[3] = static_cast<std::uint8_t>(x + y);
            } else {
                for (int c = 0; c < 4; ++c) p[c] = static_cast<std::uint8_t>(random());
            }
        }
    }
    return pixels;
}

TEST(UltraFastDeflate, RoundTripsRunsAcrossCallBoundaries) {
    std::mt19937 random(11);
    std::vector<std::uint8_t> noise(5000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> pixel_runs;
    for (int i = 0; i < 300; ++i) pixel_runs.insert(pixel_runs.end(), {1, 2, 3, 4});
    struct Case { const char* name; std::vector<std::vector<std::uint8_t>> calls; };
    // Each inner vector is one add call. The lengths sit around deflate's longest match of 258
    // bytes: 259 equal bytes are one literal plus one full match, and 600 are one literal plus
    // 258, 258 and 83. The fifth case splits a run of six 3s between two calls, and the pixel runs
    // repeat at a distance of four bytes instead of one.
    const Case cases[] = {
        {"nothing", {}},
        {"one byte", {{7}}},
        {"short runs", {{5, 5, 6, 6, 6, 7, 7, 7, 7}}},
        {"run of 258 and more", {std::vector<std::uint8_t>(259, 0), std::vector<std::uint8_t>(600, 9)}},
        {"run continues into the next call", {{3, 3}, {3, 3, 3, 3}}},
        {"empty call in between", {{1, 2, 3}, {}, {4, 5}}},
        {"pixel runs", {pixel_runs}},
        {"noise", {noise, noise}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UltraFastDeflate deflate;
        std::vector<std::uint8_t> stream, expected;
        for (const auto& call : c.calls) {
            deflate.add(call, stream);
            expected.insert(expected.end(), call.begin(), call.end());
        }
        deflate.finish(stream);
        // One spare byte keeps the destination non-empty for the case that adds nothing. If the
        // stream held one byte too many, it would still inflate and then show up as a difference
        // in the comparison.
        std::vector<std::uint8_t> inflated(expected.size() + 1);
        uLongf size = static_cast<uLongf>(inflated.size());
        ASSERT_EQ(uncompress(inflated.data(), &size, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
        inflated.resize(size);
        EXPECT_EQ(inflated, expected);
    }
}

// A stream cut into pieces at call boundaries, each piece encoded on its own from the byte before
// it and joined in order, is the stream one encoder writes, byte for byte.
TEST(UltraFastDeflate, JoinedPiecesEqualOneSequentialStream) {
    std::mt19937 random(5);
    std::vector<std::uint8_t> noise(999);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    const std::vector<std::uint8_t> run(300, 4), pixels = {9, 8, 7, 6, 9, 8, 7, 6, 9, 8, 7, 6, 9, 8, 7, 6};
    struct Case { const char* name; std::vector<std::vector<std::uint8_t>> calls; std::size_t cut; };
    // The last number is the cut, the index of the first call that is encoded as a separate piece.
    // In the first case the 4s before the cut and in both later calls form one run of 602 bytes,
    // so it crosses two joins.
    const Case cases[] = {
        {"run continues over the cut", {{4, 4}, run, run}, 1},
        {"noise then runs", {noise, run, pixels, noise}, 2},
        {"every call its own piece", {pixels, noise, {1}, run, noise}, 1},
        {"empty call after the cut", {noise, {}, pixels}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UltraFastDeflate sequential;
        std::vector<std::uint8_t> expected;
        for (const auto& call : c.calls) sequential.add(call, expected);
        sequential.finish(expected);

        // The first `cut` calls go to the stream; every later call becomes a piece of its own.
        UltraFastDeflate stream;
        std::vector<std::uint8_t> joined;
        std::uint8_t last = 0;
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            const auto& call = c.calls[i];
            if (i < c.cut) {
                stream.add(call, joined);
            } else {
                // The piece must know the byte before it, otherwise a run crossing the join would
                // begin with a fresh literal and the bytes would differ from the sequential
                // stream. Pieces are not finished themselves; the one finish after the loop ends
                // the joined stream.
                auto piece = UltraFastDeflate::after(last);
                std::vector<std::uint8_t> bytes;
                piece.add(call, bytes);
                stream.join(piece, bytes, joined);
            }
            // An empty call leaves the previous byte in place. In the last case the piece for
            // pixels must still start from the final noise byte, although an empty piece lies
            // between them.
            if (!call.empty()) last = call.back();
        }
        stream.finish(joined);
        EXPECT_EQ(joined, expected);
    }
}

constexpr PngPreset kPresets[] = {PngPreset::Stored, PngPreset::UltraFast, PngPreset::Level6, PngPreset::Level9};

TEST(PngWriter, EveryPresetRoundTripsThroughLibpng) {
    // The last two are compressed in bands at the zlib levels: several bands with a short last
    // one, and bands of one very wide row each, primed with the row before.
    for (auto [width, height] : {std::pair{1u, 1u}, std::pair{3u, 5u}, std::pair{257u, 131u}, std::pair{700u, 400u},
                                 std::pair{70000u, 3u}}) {
        const auto pixels = busy_pixels(width, height, 42);
        for (auto preset : kPresets) {
            SCOPED_TRACE(::testing::Message() << width << "x" << height << " preset " << int(preset) << " seed 42");
            std::vector<std::uint8_t> png;
            ASSERT_TRUE(encode_png_image(width, height, pixels, png, preset));
            std::uint32_t w = 0, h = 0;
            // The comparison is exact for all four channels, so colour under zero alpha has to
            // survive as well. The call also fills w and h, which the two checks below read.
            EXPECT_EQ(decode_with_libpng(png, w, h), pixels);
            EXPECT_EQ(w, width);
            EXPECT_EQ(h, height);
        }
    }
}

// The banded compression's bytes depend on the row length alone: the same image compressed on one
// processor (the calling thread's affinity narrowed to its current CPU) gives the same file.
TEST(PngWriter, BandedBytesDoNotDependOnTheNumberOfProcessors) {
    const auto pixels = busy_pixels(700, 400, 9);
    std::vector<std::uint8_t> spread, single;
    ASSERT_TRUE(encode_png_image(700, 400, pixels, spread, PngPreset::Level6));
    cpu_set_t before;
    ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(static_cast<std::size_t>(::sched_getcpu()), &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    // Only a bool is kept here and it is asserted after the affinity is restored. A failing ASSERT
    // returns from the test at once, which would leave this thread pinned to one CPU for the tests
    // that run later.
    const bool encoded = encode_png_image(700, 400, pixels, single, PngPreset::Level6).has_value();
    ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(single, spread);
}

// The fast preset's image data, however the writer splits the work, is the stream of one encoder
// fed the adaptively filtered rows in order: several bands with a short last one, bands of one
// very wide row, and an image below the banding threshold.
TEST(PngWriter, FastPresetDataEqualsOneSequentialEncoder) {
    for (auto [width, height] : {std::pair{700u, 400u}, std::pair{70000u, 3u}, std::pair{257u, 131u}}) {
        SCOPED_TRACE(::testing::Message() << width << "x" << height);
        const auto pixels = busy_pixels(width, height, 21);
        const std::size_t row_bytes = std::size_t{width} * 4;
        UltraFastDeflate deflate;
        std::vector<std::uint8_t> expected;
        // PNG filters treat the row above the first one as zeros, so above starts out zeroed. The
        // extra byte in filtered holds the filter type in front of the row.
        std::vector<std::uint8_t> above(row_bytes, 0), rgba(row_bytes), filtered(row_bytes + 1);
        for (std::uint32_t y = 0; y < height; ++y) {
            const std::uint8_t* bgra = pixels.data() + y * row_bytes;
            for (std::size_t i = 0; i < row_bytes; i += 4) {
                // PNG stores RGBA, so red and blue are swapped before filtering; the filters work
                // on the bytes as they are stored in the file.
                rgba[i] = bgra[i + 2], rgba[i + 1] = bgra[i + 1], rgba[i + 2] = bgra[i], rgba[i + 3] = bgra[i + 3];
            }
            // The function writes the filtered bytes after the first and returns the filter
            // number, which becomes byte 0 of the scanline.
            filtered[0] = filter_row_adaptive(rgba, above, std::span(filtered).subspan(1));
            deflate.add(filtered, expected);
            // The next row is predicted from the unfiltered bytes of this one, so rgba is kept and
            // not filtered.
            above = rgba;
        }
        deflate.finish(expected);

        std::vector<std::uint8_t> png;
        ASSERT_TRUE(encode_png_image(width, height, pixels, png, PngPreset::UltraFast));
        std::vector<std::uint8_t> data;
        for (const auto& chunk : chunks_of(png)) {
            if (chunk.type == "IDAT") data.insert(data.end(), chunk.data.begin(), chunk.data.end());
        }
        EXPECT_EQ(data, expected);
    }
}

TEST(PngWriter, WritesOnlyTheCoreChunksWithFullIdatChunksFirst) {
    const auto pixels = busy_pixels(300, 200, 7);
    for (auto preset : kPresets) {
        SCOPED_TRACE(int(preset));
        std::vector<std::uint8_t> png;
        ASSERT_TRUE(encode_png_image(300, 200, pixels, png, preset));
        ASSERT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
        const auto chunks = chunks_of(png);
        ASSERT_GE(chunks.size(), 3u);
        EXPECT_EQ(chunks.front().type, "IHDR");
        // In IHDR the width and height take bytes 0 to 7, which puts the bit depth at 8, the
        // colour type at 9 and the interlace method at 12.
        EXPECT_EQ(chunks.front().data[8], 8);  // bit depth
        EXPECT_EQ(chunks.front().data[9], 6);  // RGBA
        EXPECT_EQ(chunks.front().data[12], 0); // not interlaced
        EXPECT_EQ(chunks.back().type, "IEND");
        for (std::size_t i = 1; i + 1 < chunks.size(); ++i) {
            EXPECT_EQ(chunks[i].type, "IDAT");
            // The chunk at size - 2 is the last IDAT, just before IEND. Each IDAT ahead of it must
            // hold exactly 4096 bytes, and only that last one may be shorter.
            if (i + 2 < chunks.size()) EXPECT_EQ(chunks[i].data.size(), 4096u);
            else EXPECT_LE(chunks[i].data.size(), 4096u);
        }
    }
}

TEST(PngWriter, OnePixelImageHasOneIdat) {
    const std::vector<std::uint8_t> pixel = {1, 2, 3, 4};
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(encode_png_image(1, 1, pixel, png, PngPreset::UltraFast));
    const auto chunks = chunks_of(png);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[1].type, "IDAT");
}

TEST(PngWriter, FlatColourUsesPaethThenUp) {
    std::vector<std::uint8_t> pixels(16 * 6 * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i] = 200, pixels[i + 1] = 100, pixels[i + 2] = 50, pixels[i + 3] = 255;
    for (auto preset : {PngPreset::UltraFast, PngPreset::Level6, PngPreset::Level9}) {
        std::vector<std::uint8_t> png;
        ASSERT_TRUE(encode_png_image(16, 6, pixels, png, preset));
        // Six scanlines of one filter byte and 64 pixel bytes make 390 bytes, with a filter byte
        // at each multiple of 65. In the first row the row above is zero, so Paeth predicts from
        // the left just as Sub does; the two tie and the later filter, 4, is chosen. Every later
        // row equals the one above it, so Up leaves only zeros.
        const auto raw = inflate_image_data(chunks_of(png), 6 * (1 + 16 * 4));
        EXPECT_EQ(raw[0], 4);
        for (std::size_t row = 1; row < 6; ++row) EXPECT_EQ(raw[row * (1 + 16 * 4)], 2) << row;
    }
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(encode_png_image(16, 6, pixels, png, PngPreset::Stored));
    const auto raw = inflate_image_data(chunks_of(png), 6 * (1 + 16 * 4));
    // The stored preset leaves rows unfiltered, so each filter byte is 0.
    for (std::size_t row = 0; row < 6; ++row) EXPECT_EQ(raw[row * (1 + 16 * 4)], 0) << row;
}

TEST(PngWriter, AdaptiveFilterScoresBytesAsSignedAndPrefersLaterOnTies) {
    // Row 0x80 everywhere above a row of zeros: Up gives 0x80 bytes (score 128 each); Sub keeps
    // the first pixel and zeros, so it wins.
    const std::vector<std::uint8_t> above(8, 0x80), row(8, 0);
    std::vector<std::uint8_t> out(8);
    // Over the eight bytes Up totals 8 × 128 = 1024, while Sub totals 0 because the row itself is
    // all zeros.
    EXPECT_EQ(filter_row_adaptive(row, above, out), 1);
    // Identical rows: Up scores 0 and ends the trials.
    EXPECT_EQ(filter_row_adaptive(above, above, out), 2);
    EXPECT_EQ(out, std::vector<std::uint8_t>(8, 0));
}

TEST(PngWriter, RefusesInconsistentBuffersBeforeWriting) {
    struct Case { const char* name; std::uint32_t width, height; std::size_t bytes; };
    // A 2 × 2 image needs exactly 16 bytes, so 15 and 17 lie on either side. For 0 × 0 the empty
    // buffer does match the product, yet the size is refused with the same message.
    const Case cases[] = {{"one byte short", 2, 2, 15}, {"one byte long", 2, 2, 17}, {"zero size", 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> pixels(c.bytes), png;
        const auto result = encode_png_image(c.width, c.height, pixels, png, PngPreset::UltraFast);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message().zh, "保存图片尺寸与像素数据不一致");
        EXPECT_TRUE(png.empty());
    }
    std::vector<std::uint8_t> png;
    // The byte count is 2^31 × 2^31 × 4 = 2^64, which wraps to 0 in 64 bits and would then agree
    // with the empty buffer. The overflow has to be found before the lengths are compared.
    const auto huge = encode_png_image(0x80000000u, 0x80000000u, {}, png, PngPreset::UltraFast);
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error().message().zh, "图片尺寸溢出");
}

using testing::FailingWriter;

TEST(PngWriter, WriterErrorsBecomeTheResult) {
    const auto pixels = busy_pixels(64, 64, 3);
    FailingWriter refuses_early(100);
    auto early = write_png_stream(64, 64, pixels, refuses_early, PngPreset::UltraFast);
    ASSERT_FALSE(early);
    EXPECT_EQ(early.error().message().en, "write refused");
    // A large image is filtered ahead on a helper thread; an early refusal must stop it cleanly.
    const auto large = busy_pixels(600, 300, 5);
    FailingWriter refuses_large(5000);
    auto stopped = write_png_stream(600, 300, large, refuses_large, PngPreset::UltraFast);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().message().en, "write refused");
    // This limit is far above the 16,384 pixel bytes of a 64 × 64 image, so the writes go through
    // and the error comes from the flush. It must reach the caller even though all the data was
    // accepted.
    FailingWriter refuses_flush(1u << 30);
    auto late = write_png_stream(64, 64, pixels, refuses_flush, PngPreset::UltraFast);
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().message().en, "flush refused");
}

}  // namespace
}  // namespace brivanta::image
