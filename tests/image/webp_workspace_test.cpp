/*
 * Tests the memory estimate for WebP files, the refusal of broken containers and the decoding that
 * follows. Real files come from libwebp's encoders, while small ones are put together from riff(),
 * chunk() and payload builders that write just the headers an estimate reads. BitWriter goes one
 * level deeper and spells out lossless streams bit by bit, so that the code-group model can be
 * checked without a container. The last test decodes an animation in both budget modes and expects
 * its first frame.
 */
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include "image/decode/dispatcher.hpp"
#include "image/decode_corpus.hpp"
#include "image/webp/lossless_model.hpp"
#include "image/webp/workspace.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::put_le16;
using testing::put_le32;

// Bits least significant first, as the lossless format reads them.
class BitWriter {
public:
    // Takes the low `count` bits of value, lowest first, and fills a byte from its low end. put(1,
    // 1) followed by put(2, 2) writes the bits 1, 0, 1 and leaves the byte 5.
    BitWriter& put(std::uint32_t value, unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            // A byte is added just when the previous one is full, so the back() below always has
            // one to write to.
            if (used_ % 8 == 0) bytes_.push_back(0);
            bytes_.back() =
                static_cast<std::uint8_t>(bytes_.back() | (((value >> i) & 1u) << (used_ % 8)));
            ++used_;
        }
        return *this;
    }
    // A simple code of one 1-bit symbol 0.
    BitWriter& single_symbol_code() { return put(1, 1).put(0, 1).put(0, 1).put(0, 1); }
    Bytes bytes() const { return bytes_; }

private:
    Bytes bytes_;
    // Counts the bits of the whole stream; its remainder by 8 is the position in the current byte.
    unsigned used_ = 0;
};

// The left side is taken by value and extended, so chunks can be chained with + inside one
// expression.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Takes chunks already joined; the 4 added to the size stands for "WEBP".
Bytes riff(const Bytes& chunks) {
    Bytes bytes = {'R', 'I', 'F', 'F'};
    put_le32(bytes, static_cast<std::uint32_t>(chunks.size() + 4));
    bytes.insert(bytes.end(), {'W', 'E', 'B', 'P'});
    bytes.insert(bytes.end(), chunks.begin(), chunks.end());
    return bytes;
}

// With `pad` false an odd payload is left without its filler byte. The size field is the same
// either way, as it never counts the pad.
Bytes chunk(const char* tag, const Bytes& payload, bool pad = true) {
    Bytes bytes(tag, tag + 4);
    put_le32(bytes, static_cast<std::uint32_t>(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    if (pad && payload.size() % 2 == 1) bytes.push_back(0);
    return bytes;
}

// A VP8 key frame header of `width` × `height` with a first partition of 16 bytes.
Bytes vp8_payload(std::uint16_t width, std::uint16_t height, std::size_t length) {
    const std::uint32_t tag = 16u << 5; // key frame, first partition of 16 bytes
    // The tag is 16 × 32 = 512, written as the bytes 0, 2, 0, and the start code 9d 01 2a follows.
    Bytes payload = {static_cast<std::uint8_t>(tag),
                     static_cast<std::uint8_t>(tag >> 8),
                     static_cast<std::uint8_t>(tag >> 16),
                     0x9d,
                     0x01,
                     0x2a};
    put_le16(payload, width);
    put_le16(payload, height);
    // Zeros fill the rest, enough for a size estimate but not meant to be decoded. `length` must
    // be at least 10, or the resize would cut into the header.
    payload.resize(length, 0);
    return payload;
}

Bytes vp8x_payload(std::uint8_t flags, std::uint32_t width, std::uint32_t height) {
    Bytes payload = {flags, 0, 0, 0};
    // Width first, then height, each minus one in three little-endian bytes: 16 is stored as 15,
    // 0, 0.
    for (const std::uint32_t side : {width - 1, height - 1}) {
        payload.insert(payload.end(),
                       {static_cast<std::uint8_t>(side), static_cast<std::uint8_t>(side >> 8),
                        static_cast<std::uint8_t>(side >> 16)});
    }
    return payload;
}

core::Result<FormatWorkspace> check(const Bytes& bytes) {
    return check_webp_workspace(bytes, bytes.size(), {});
}

// Files libwebp writes pass the walk and the lossless model (transforms, entropy images, colour
// caches, canonical codes), and then decode in the shared mode.
TEST(WebpWorkspace, AcceptsWhatLibwebpWrites) {
    // The fixed seed gives the same noise on every run.
    std::mt19937 random(3);
    BgraImage busy = testing::pattern_image(301, 203);
    // A step of 28 bytes reaches the blue byte of every seventh pixel.
    for (std::size_t i = 0; i < busy.pixels.size(); i += 4 * 7)
        busy.pixels[i] = static_cast<std::uint8_t>(random());
    // Twelve colours: libwebp writes a colour-indexing transform that packs two pixels a byte.
    BgraImage palette = testing::pattern_image(301, 203, true);
    for (std::uint32_t y = 0; y < palette.height; ++y) {
        for (std::uint32_t x = 0; x < palette.width; ++x) {
            std::uint8_t* p = &palette.pixels[(std::size_t{y} * palette.width + x) * 4];
            // Blue takes 0, 100 or 200 and green 0, 80, 160 or 240, while red stays 40, which
            // makes 3 × 4 = 12 colours.
            p[0] = static_cast<std::uint8_t>(x / 10 % 3 * 100),
            p[1] = static_cast<std::uint8_t>(y / 7 % 4 * 80), p[2] = 40;
        }
    }
    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::uint8_t* out = nullptr;
    // The encoder call is this function's argument, so it has filled `out` before the body reads
    // it. The cases below are evaluated in order, which lets them share the one pointer.
    const auto take = [&out](std::size_t size) {
        Bytes bytes(out, out + size);
        WebPFree(out);
        return bytes;
    };
    // The three images have the same size, so one stride of 301 × 4 = 1204 bytes serves them all.
    const int stride = static_cast<int>(busy.width * 4);
    const int w = static_cast<int>(busy.width), h = static_cast<int>(busy.height);
    const Case cases[] = {
        {"lossless with alpha",
         take(WebPEncodeLosslessBGRA(busy.pixels.data(), w, h, stride, &out))},
        {"lossless opaque",
         take(WebPEncodeLosslessBGRA(testing::pattern_image(301, 203, true).pixels.data(), w, h,
                                     stride, &out))},
        {"lossless palette",
         take(WebPEncodeLosslessBGRA(palette.pixels.data(), w, h, stride, &out))},
        {"lossy with alpha", take(WebPEncodeBGRA(busy.pixels.data(), w, h, stride, 80, &out))},
        {"lossy opaque", take(WebPEncodeBGRA(testing::pattern_image(301, 203, true).pixels.data(),
                                             w, h, stride, 80, &out))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto declared = check(c.bytes);
        ASSERT_TRUE(declared) << declared.error().message().en;
        // Four bytes a pixel, here 4 × 301 × 203 = 244,412.
        EXPECT_EQ(declared->decoded_maximum, 4ull * declared->width * declared->height);
        const auto decoded = decode_image_source(
            {.bytes = c.bytes, .capacity = c.bytes.size(), .mode = DecodeBudgetMode::Shared}, {});
        ASSERT_TRUE(decoded) << decoded.error().message().en;
    }
}

// 1920 × 1080 lossy with a 200,000-byte payload: 120 × 68 macroblocks, F = 3,133,440 and
// V = 3,133,440 + 1,566,720 + 7,680 + 600,000 + 3,840 + 18,874,368.
TEST(WebpWorkspace, EstimatesALossyStill) {
    const auto declared = check(riff(chunk("VP8 ", vp8_payload(1920, 1080, 200'000))));
    ASSERT_TRUE(declared) << declared.error().message().en;
    // The height of 1080 rounds up to 68 macroblock rows, and 600,000 is three times the payload.
    // The terms of V add up to 24,186,048, and the expected figure is 65,536 above that.
    EXPECT_EQ(declared->decode_workspace, 24'251'584u);
    // 1920 × 1080 × 4, independent of the payload's length.
    EXPECT_EQ(declared->decoded_maximum, 8'294'400u);
}

// No transform, cache or meta codes, five single-symbol codes: no tables, 4 groups counted
// (40,448 bytes); a 10-bit cache adds 4096 bytes and widens the green alphabet.
TEST(WebpWorkspace, ModelsTheLosslessCodeGroups) {
    const WebpBudget budget{core::CancelToken{}, 0};
    BitWriter plain;
    // Three zero bits: no transform, no colour cache, no meta codes. The five codes after them are
    // those of one group.
    plain.put(0, 1).put(0, 1).put(0, 1);
    for (int i = 0; i < 5; ++i)
        plain.single_symbol_code();
    const auto model = vp8l_workspace(plain.bytes(), 100, 10, budget);
    ASSERT_TRUE(model) << model.error().message().en;
    EXPECT_EQ(model->workspace, 40'448u);
    const auto wide = vp8l_workspace(plain.bytes(), 40'000, 10, budget);
    ASSERT_TRUE(wide);
    // The bits are the same as before and just the width grows, so the additional 7,744 bytes come
    // from the width alone.
    EXPECT_EQ(wide->workspace, 48'192u);

    BitWriter cached;
    // The second bit switches the cache on and the next four give its size: 2^10 = 1024 entries of
    // 4 bytes are the 4096 added below.
    cached.put(0, 1).put(1, 1).put(10, 4).put(0, 1);
    for (int i = 0; i < 5; ++i)
        cached.single_symbol_code();
    const auto with_cache = vp8l_workspace(cached.bytes(), 100, 10, budget);
    ASSERT_TRUE(with_cache) << with_cache.error().message().en;
    EXPECT_EQ(with_cache->workspace, 40'448u + 4096);

    BitWriter twice, no_cache_bits, big_cache;
    // The first stream declares transform type 2 twice, though the format permits a type once. The
    // other two ask for a cache of 0 and of 12 bits, on both sides of the permitted 1 to 11.
    twice.put(1, 1).put(2, 2).put(1, 1).put(2, 2);
    no_cache_bits.put(0, 1).put(1, 1).put(0, 4);
    big_cache.put(0, 1).put(1, 1).put(12, 4);
    for (const auto* bits : {&twice, &no_cache_bits, &big_cache}) {
        const auto refused = vp8l_workspace(bits->bytes(), 100, 10, budget);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().en, "Invalid WebP data or code table");
    }
}

TEST(WebpWorkspace, RefusesBrokenContainers) {
    constexpr char kInvalid[] = "Invalid WebP data or code table";
    constexpr char kBudget[] = "WebP decode workspace exceeds the available budget";
    auto off_by_one = riff(chunk("VP8 ", vp8_payload(16, 16, 64)));
    off_by_one[4] = static_cast<std::uint8_t>(off_by_one[4] + 1);
    // The RIFF size matches these bytes exactly, so the missing pad after 63 bytes is what gets
    // refused.
    const auto unpadded = riff(chunk("VP8 ", vp8_payload(16, 16, 63), false));
    // One byte short of a 16-byte frame header plus an 8-byte chunk header. chunk() pads the odd
    // length, so padding is not the reason for the refusal.
    Bytes anmf_short(23, 0);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* refusal;
    };
    // Two messages are told apart: a canvas too large for the budget, such as 8000 × 4001 =
    // 32,008,000 pixels, and a malformed container. In the last case the VP8L header also declares
    // 16 × 16, so the refusal does not come from a size that differs from the canvas.
    const Case cases[] = {
        {"RIFF size one off", off_by_one, kInvalid},
        {"odd chunk without its pad", unpadded, kInvalid},
        {"canvas 65536 wide", riff(chunk("VP8X", vp8x_payload(0, 65'536, 1))), kBudget},
        {"canvas 8000 × 4001", riff(chunk("VP8X", vp8x_payload(0, 8000, 4001))), kBudget},
        {"ANIM of 8 bytes",
         riff(chunk("VP8X", vp8x_payload(0x02, 16, 16)) + chunk("ANIM", Bytes(8, 0))), kInvalid},
        {"ANMF of 23 bytes",
         riff(chunk("VP8X", vp8x_payload(0, 16, 16)) + chunk("ANMF", anmf_short)), kInvalid},
        {"VP8L beside ALPH",
         riff(chunk("VP8X", vp8x_payload(0x10, 16, 16)) + chunk("ALPH", {0}) +
              chunk("VP8L", {0x2f, 15, 0xc0, 3, 0})),
         kInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refused = check(c.bytes);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().en, c.refusal);
    }
    // An ALPH chunk without the alpha flag is ignored.
    const auto ignored = check(riff(chunk("VP8X", vp8x_payload(0, 16, 16)) + chunk("ALPH", {7}) +
                                    chunk("VP8 ", vp8_payload(16, 16, 64))));
    EXPECT_TRUE(ignored) << ignored.error().message().en;
    // A caller granting 100 MiB with 10 MiB resident counts 166 MiB as held.
    const auto granted = check_webp_workspace_within(
        riff(chunk("VP8 ", vp8_payload(1920, 1080, 200'000))), 10u << 20, 100u << 20, {});
    ASSERT_TRUE(granted);
    const auto crowded = check_webp_workspace_within(
        riff(chunk("VP8 ", vp8_payload(1920, 1080, 200'000))), 70u << 20, 100u << 20, {});
    // The same file and grant with 70 MiB resident: the held amount rises by 60 MiB to 226 MiB,
    // and the decode no longer fits.
    ASSERT_FALSE(crowded);
    EXPECT_EQ(crowded.error().message().en, kBudget);
}

} // namespace
} // namespace brivanta::image

namespace brivanta::image {
namespace {

// Two frames through libwebp's animation encoder: a red one, then a blue one.
Bytes animated_webp() {
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(8, 6, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    // Packed as alpha, red, green, blue, so the first colour is opaque red and the second opaque
    // blue.
    for (const std::uint32_t argb : {0xffff0000u, 0xff0000ffu}) {
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.use_argb = 1;
        picture.width = 8;
        picture.height = 6;
        // Size and colour mode must be set before this call, because they decide what is
        // allocated.
        WebPPictureAlloc(&picture);
        for (int i = 0; i < 8 * 6; ++i)
            picture.argb[i] = argb;
        WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += 100;
    }
    // By now the timestamp is 200, which gives the blue frame its 100 ms.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    // The copy has to precede WebPDataClear(), which frees the assembled data.
    Bytes bytes(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return bytes;
}

// An animation decodes as its first frame, in the own mode and after the check in the shared one.
TEST(WebpDecoder, AnimationShowsItsFirstFrame) {
    const auto bytes = animated_webp();
    for (const auto mode : {DecodeBudgetMode::Own, DecodeBudgetMode::Shared}) {
        const auto decoded =
            decode_image_source({.bytes = bytes, .capacity = bytes.size(), .mode = mode}, {});
        ASSERT_TRUE(decoded) << decoded.error().message().en;
        EXPECT_EQ(decoded->width, 8u);
        // The decoded bytes are in BGRA order, so red reads 0, 0, 255, 255; the second frame would
        // give 255, 0, 0, 255.
        EXPECT_EQ((Bytes(decoded->pixels.pixels.begin(), decoded->pixels.pixels.begin() + 4)),
                  (Bytes{0, 0, 255, 255}));
    }
}

} // namespace
} // namespace brivanta::image
