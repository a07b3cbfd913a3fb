/*
 * Puts each encoder and its decoder through the same checks: recognition, round trip, output
 * budget, truncation, cancellation and a failing writer. The pairs sit in one table, `kCodecs`,
 * and most tests loop over it, encoding the same ramp image with default options, so a new row is
 * covered by those loops at once. Separate tests cover a source buffer smaller than its data and a
 * WebP file long enough to be fed in pieces.
 */
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/bmp/decoder.hpp"
#include "image/bmp/encoder.hpp"
#include "image/byte_writer.hpp"
#include "image/codecs/decoder_table.hpp"
#include "image/codecs/flatten.hpp"
#include "image/decode_support.hpp"
#include "image/failing_writer.hpp"
#include "image/jpeg/decoder.hpp"
#include "image/jpeg/encoder.hpp"
#include "image/png/decoder.hpp"
#include "image/png/encoder.hpp"
#include "image/webp/decoder.hpp"
#include "image/webp/lossless_encoder.hpp"
#include "image/webp/lossy_encoder.hpp"

namespace brivanta::image {
namespace {

using EncodeFn = Result<void> (*)(const BgraImage&, ByteWriter&, const core::CancelToken&);

// Any encoder of the one shape, with its default options. An encoder whose signature strays from
// the shape does not compile here.
template <class Options, Result<void> (*encode)(const BgraImage&, const Options&, ByteWriter&, const core::CancelToken&)>
Result<void> with_defaults(const BgraImage& image, ByteWriter& out, const core::CancelToken& cancel) {
    // The encoder is a template argument, not a captured value, so each instantiation is a plain
    // function whose address fits `EncodeFn`.
    return encode(image, Options{}, out, cancel);
}

// Each encoder beside the decoder that must recognise its files.
struct Codec {
    const char* name;
    EncodeFn encode;
    // Compared by address with what `decoder_table` and `find_decoder` return, so it must point at
    // the table's own entry. Both WebP rows share one.
    const DecoderEntry* decoder;
    std::size_t signature_bytes;  // the shortest prefix the sniff accepts
    bool keeps_alpha;             // false: files hold the image composited over white
    int tolerance;                // per channel; 0 for lossless formats
};

// Order matters: the chunked WebP test picks the lossless row by index 2.
const Codec kCodecs[] = {
    {"png", with_defaults<PngOptions, encode_png>, &kPngDecoder, 8, true, 0},
    {"jpeg", with_defaults<JpegOptions, encode_jpeg>, &kJpegDecoder, 3, false, 12},
    {"webp lossless", with_defaults<WebpLosslessOptions, encode_webp_lossless>, &kWebpDecoder, 12, true, 0},
    {"webp lossy", with_defaults<WebpLossyOptions, encode_webp_lossy>, &kWebpDecoder, 12, true, 12},
    {"bmp", with_defaults<BmpOptions, encode_bmp>, &kBmpDecoder, 2, false, 0},
};

// Smooth colour and alpha ramps (lossy formats stay close on them), wider than tall so that a
// swapped width and height shows.
BgraImage ramp_image(std::uint32_t width, std::uint32_t height) {
    // Widening before the multiplication keeps the byte count from overflowing 32 bits.
    BgraImage image{std::vector<std::uint8_t>(std::size_t{width} * height * 4), 0, width, height};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &image.pixels[(std::size_t{y} * width + x) * 4];
            // At 23 × 11 no channel wraps: blue ends at 40 + 7 × 22 = 194 and alpha at 255 - 8 ×
            // 22 = 79. From x = 31 blue would pass 255 and jump, which breaks the smooth ramp
            // lossy formats need. Alpha also stays above 0, so every pixel has visible colour.
            p[0] = static_cast<std::uint8_t>(40 + 7 * x);
            p[1] = static_cast<std::uint8_t>(200 - 9 * y);
            p[2] = static_cast<std::uint8_t>(90 + 3 * x + 4 * y);
            p[3] = static_cast<std::uint8_t>(255 - 8 * x);
        }
    }
    return image;
}

// A failed encode is reported but does not stop the test; the caller then gets whatever bytes were
// written.
std::vector<std::uint8_t> encoded(const Codec& codec, const BgraImage& image) {
    std::vector<std::uint8_t> bytes;
    VectorWriter out(bytes);
    const auto written = codec.encode(image, out, {});
    EXPECT_TRUE(written) << written.error().message().en;
    return bytes;
}

// The source is destroyed on return, so the tests rely on the token still reporting the
// cancellation without it.
core::CancelToken cancelled_token() {
    core::CancelSource source;
    source.cancel_and_drop();
    return source.token();
}

TEST(DecoderTable, EachSniffAcceptsOnlyItsOwnEncodersFiles) {
    const auto image = ramp_image(23, 11);
    for (const auto& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        const auto bytes = encoded(codec, image);
        for (const DecoderEntry* entry : decoder_table()) {
            SCOPED_TRACE(entry->name);
            // Checks both directions: the right decoder accepts the file and every other entry in
            // the table rejects it.
            EXPECT_EQ(entry->sniff(bytes), entry == codec.decoder);
        }
        EXPECT_EQ(find_decoder(bytes), codec.decoder);
        // Copies of exactly the prefix, so that a sniff reading past its span trips the sanitizer.
        const std::vector<std::uint8_t> signature(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(codec.signature_bytes));
        EXPECT_TRUE(codec.decoder->sniff(signature));
        // One byte short of the signature, such as 7 of PNG's 8 bytes, no decoder may claim the
        // data.
        const std::vector<std::uint8_t> truncated(signature.begin(), signature.end() - 1);
        EXPECT_EQ(find_decoder(truncated), nullptr);
    }
    EXPECT_EQ(find_decoder({}), nullptr);
}

TEST(DecoderTable, EveryEncoderRoundTripsThroughDecodeImage) {
    const auto image = ramp_image(23, 11);
    // Flattening works in place, hence the copy; `image` is still needed for the formats that keep
    // alpha.
    auto over_white = image;
    // At x = 22 blue 194 with alpha 79 becomes about 194 × 79 / 255 + 176 = 236.
    flatten_alpha_onto_white(over_white.pixels);
    for (const auto& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        const auto decoded = testing::decode_pixels(encoded(codec, image));
        ASSERT_TRUE(decoded) << decoded.error().message().en;
        EXPECT_EQ(decoded->width, 23u);
        EXPECT_EQ(decoded->height, 11u);
        const auto& want = codec.keeps_alpha ? image.pixels : over_white.pixels;
        if (codec.tolerance == 0) {
            EXPECT_EQ(decoded->pixels, want);
            continue;
        }
        // Fatal, since the loop below indexes both buffers by the expected size.
        ASSERT_EQ(decoded->pixels.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            // Stops at the first byte out of tolerance instead of reporting up to 1012 of them;
            // the remaining codecs are then not run.
            ASSERT_NEAR(decoded->pixels[i], want[i], codec.tolerance) << "byte " << i;
        }
    }
}

// The output budget is inclusive: an image of exactly the allowed bytes decodes, one byte less
// is refused before the decoder allocates its pixels.
TEST(DecoderTable, EveryDecoderRefusesAnImagePastTheOutputBudget) {
    const auto image = ramp_image(23, 11);
    for (const auto& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        const auto bytes = encoded(codec, image);
        // The image takes 23 × 11 × 4 = 1012 bytes, so a budget of 1012 passes and 1011 does not.
        EXPECT_TRUE(decode_image_source(
            {.bytes = bytes, .capacity = bytes.size(), .output_budget = 23 * 11 * 4}, {}));
        const auto refused = decode_image_source(
            {.bytes = bytes, .capacity = bytes.size(), .output_budget = 23 * 11 * 4 - 1}, {});
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind(), core::ErrorKind::budget);
        EXPECT_EQ(refused.error().message().en, "Image exceeds the current output budget");
    }
}

TEST(DecoderTable, BufferSmallerThanItsDataIsRefusedBeforeDetection) {
    // Wrong in two ways, as unknown data and as 100 bytes in a buffer of 99, so the message tells
    // which check ran first.
    const std::vector<std::uint8_t> not_an_image(100, 7);
    const auto refused = decode_image_source({.bytes = not_an_image, .capacity = 99}, {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en,
              "Image source buffer exceeds its budget or is smaller than its data");
    // The same bytes without the bad capacity do reach detection.
    EXPECT_EQ(decode_image_bytes(not_an_image).error().message().en, "Unknown image file header");
}

TEST(DecoderTable, EveryDecoderRefusesAFileCutInsideItsHeader) {
    const auto image = ramp_image(23, 11);
    for (const auto& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        auto bytes = encoded(codec, image);
        // 20 bytes still hold the longest signature, 12, so the file is recognised and the refusal
        // comes from the decoder, whose name must start the message.
        bytes.resize(20);
        const auto refused = testing::decode_with_table_decoder(bytes);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind(), core::ErrorKind::bad_input);
        EXPECT_TRUE(refused.error().message().en.starts_with(std::string(codec.decoder->name) + " decoding failed: "))
            << refused.error().message().en;
    }
}

// Called directly, past the dispatcher's own checks, each decoder looks at the token itself.
TEST(DecoderTable, EveryDecoderStopsWhenCancelled) {
    const auto image = ramp_image(23, 11);
    for (const auto& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        testing::RecordingAllowance allowance;
        // The file is whole and valid, so only the token can stop the decoder.
        const auto stopped =
            codec.decoder->decode(encoded(codec, image), allowance, cancelled_token());
        ASSERT_FALSE(stopped);
        EXPECT_EQ(stopped.error().kind(), core::ErrorKind::cancelled);
    }
}

// libwebp is fed 64 KiB at a time: a file of several chunks must still decode exactly.
TEST(WebpDecoder, DecodesAFileFedInSeveralChunks) {
    // The standard fixes this generator's sequence, so the seed gives the same noise on every
    // platform.
    std::mt19937 random(5);
    BgraImage noise{std::vector<std::uint8_t>(std::size_t{256} * 192 * 4), 0, 256, 192};
    // Noise hardly compresses, which keeps the file near its raw 196,608 bytes. Roughly one pixel
    // in 256 gets alpha 0, so the exact comparison also needs colour under full transparency to
    // survive.
    for (auto& byte : noise.pixels) byte = static_cast<std::uint8_t>(random());
    const auto bytes = encoded(kCodecs[2], noise);
    // Guards the premise: above 131,072 bytes the file needs at least three chunks.
    ASSERT_GT(bytes.size(), 2u * 65'536) << "seed 5";
    const auto decoded = testing::decode_pixels(bytes);
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    EXPECT_EQ(decoded->pixels, noise.pixels) << "seed 5";
}

TEST(Encoders, EveryEncoderPassesOnTheWritersRefusal) {
    const auto image = ramp_image(23, 11);
    for (const auto& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        // Refuses from the first byte, so the error must come back out of the encoder's writing.
        testing::FailingWriter refuses_first(0);
        const auto early = codec.encode(image, refuses_first, {});
        ASSERT_FALSE(early);
        EXPECT_EQ(early.error().message().en, "write refused");
        // Accepts any amount of data, leaving the flush as the only failure. An encoder that
        // skipped the flush or dropped its result would report success here.
        testing::FailingWriter refuses_flush(SIZE_MAX);
        const auto late = codec.encode(image, refuses_flush, {});
        ASSERT_FALSE(late);
        EXPECT_EQ(late.error().message().en, "flush refused");
    }
}

TEST(Encoders, EveryEncoderStopsWhenCancelled) {
    const auto image = ramp_image(23, 11);
    for (const auto& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        std::vector<std::uint8_t> bytes;
        VectorWriter out(bytes);
        // The writer can take the whole file, so an error here can only come from the token.
        const auto stopped = codec.encode(image, out, cancelled_token());
        ASSERT_FALSE(stopped);
        EXPECT_EQ(stopped.error().kind(), core::ErrorKind::cancelled);
    }
}

}  // namespace
}  // namespace brivanta::image
