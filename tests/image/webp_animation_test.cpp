/*
 * Tests WebP animation playback on files assembled byte by byte and on one written by libwebp's
 * encoder. Chunk builders nest from the inside out: vp8l_chunk() yields a bitstream, anmf() wraps
 * it in a frame, and riff() joins the frames to VP8X and ANIM. A test opens the bytes, pulls
 * frames one at a time, and meets either a frame, an empty result at the end of playback, or an
 * error. The animation reads the caller's bytes throughout, so the tests keep them in a named
 * variable for as long as they play. After a change of the bytes or a cancel, frames come again
 * only after a successful restart.
 */
#include "image/webp/playback.hpp"

#include "image/animation_colour_expectations.hpp"
#include "image/colour_test_profiles.hpp"

#include <gtest/gtest.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Bgra = std::array<std::uint8_t, 4>;

// Writes the lowest `bytes` bytes of v and drops the rest, which gives the 24-bit fields of VP8X
// and ANMF with a count of 3.
void put_le(Bytes& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The size field leaves out the pad byte: a payload of 3 bytes is stored with size 3 but takes 8 +
// 3 + 1 = 12 bytes. A reader has to round up to find the next chunk.
Bytes chunk(const std::string& fourcc, const Bytes& payload) {
    Bytes out(fourcc.begin(), fourcc.end());
    put_le(out, static_cast<std::uint32_t>(payload.size()), 4);
    out.insert(out.end(), payload.begin(), payload.end());
    if (payload.size() % 2) out.push_back(0);
    return out;
}

// The RIFF size counts "WEBP" and the chunks but not the 8 bytes before them, so it is the file's
// length minus 8.
Bytes riff(const std::vector<Bytes>& chunks) {
    Bytes body{'W', 'E', 'B', 'P'};
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes out{'R', 'I', 'F', 'F'};
    put_le(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The sides are stored minus one in 24 bits, so 4 × 2 becomes 3 and 1, and a width of 65,536 can
// still be written for the refusal test. Among the flags, 0x02 means animation, 0x10 alpha and
// 0x20 an ICC profile.
Bytes vp8x(std::uint8_t flags, std::uint32_t w, std::uint32_t h) {
    Bytes p{flags, 0, 0, 0};
    put_le(p, w - 1, 3);
    put_le(p, h - 1, 3);
    return chunk("VP8X", p);
}
// The payload is 6 bytes and thus needs no pad. A loop count of 0 means playing for ever.
Bytes anim(std::uint32_t background_bgra, std::uint32_t loops) {
    Bytes p;
    put_le(p, background_bgra, 4);
    put_le(p, loops, 2);
    return chunk("ANIM", p);
}

// The VP8L chunk of a lossless still image of one BGRA colour.
Bytes vp8l_chunk(std::uint32_t w, std::uint32_t h, Bgra colour) {
    Bytes pixels;
    for (std::uint32_t i = 0; i < w * h; ++i) pixels.insert(pixels.end(), colour.begin(), colour.end());
    std::uint8_t* encoded = nullptr;
    const std::size_t size = WebPEncodeLosslessBGRA(pixels.data(), static_cast<int>(w), static_cast<int>(h),
                                                    static_cast<int>(w * 4), &encoded);
    // The encoder allocates the output itself, so it is copied before WebPFree() releases it.
    Bytes file(encoded, encoded + size);
    WebPFree(encoded);
    return Bytes(file.begin() + 12, file.end()); // the VP8L chunk after "RIFF", size, "WEBP"
}

// One ANMF frame before encoding. x and y must be even because the format stores half of them;
// `parts` holds complete chunks, headers and pads included, so extra chunks can be placed around
// the bitstream.
struct Frame {
    std::uint32_t x, y, w, h, duration;
    bool blend;
    bool dispose;
    Bytes parts;
};
// Builds a 16-byte frame header, five 24-bit fields and a flag byte, with the parts behind it. The
// duration therefore starts 12 bytes into the payload, an offset that the changed-bytes test
// relies on.
Bytes anmf(const Frame& f) {
    Bytes p;
    put_le(p, f.x / 2, 3);
    put_le(p, f.y / 2, 3);
    put_le(p, f.w - 1, 3);
    put_le(p, f.h - 1, 3);
    put_le(p, f.duration, 3);
    // The blend bit is inverted in the format: 2 means replace. A frame that replaces and is then
    // disposed gets 2 | 1 = 3, and one that blends and stays gets 0.
    p.push_back(static_cast<std::uint8_t>((f.blend ? 0 : 2) | (f.dispose ? 1 : 0)));
    p.insert(p.end(), f.parts.begin(), f.parts.end());
    return chunk("ANMF", p);
}

// Byte order is blue, green, red, alpha, so red has its 255 in the third place.
constexpr Bgra kRed{0, 0, 255, 255};
constexpr Bgra kGreen{0, 255, 0, 255};
constexpr Bgra kBlue{255, 0, 0, 255};
constexpr Bgra kHalfBlue{255, 0, 0, 128};
constexpr Bgra kClear{0, 0, 0, 0};

// Rows follow each other without padding: in an image 4 wide, (3, 1) starts at byte (1 × 4 + 3) ×
// 4 = 28. The coordinates are not checked.
Bgra pixel(const WebpAnimationFrame& frame, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * frame.image.width + x) * 4;
    const auto& p = frame.image.pixels;
    return {p[at], p[at + 1], p[at + 2], p[at + 3]};
}

// Unwraps two layers: the outer one holds an error, the inner one is empty at the end of playback.
// Both count as failures here, so a test that expects an end or an error calls
// next_webp_animation_frame() directly. ADD_FAILURE is used because the fatal assertions cannot
// return from a function with a result.
WebpAnimationFrame next_or_fail(WebpAnimation& animation) {
    auto frame = next_webp_animation_frame(animation);
    if (!frame) {
        ADD_FAILURE() << webp_animation_error_text(frame.error()).en;
        return {};
    }
    if (!*frame) {
        ADD_FAILURE() << "unexpected end";
        return {};
    }
    return std::move(**frame);
}

// Frames of one colour each, encoded by libwebp's own animation encoder.
Bytes encoded_animation(const std::vector<Bgra>& colours, const std::vector<int>& timestamps, int loops) {
    WebPAnimEncoderOptions options;
    // Fills in the defaults, so it must run before the loop count is set.
    WebPAnimEncoderOptionsInit(&options);
    options.anim_params.loop_count = loops;
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(4, 2, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.use_argb = 1;
        picture.width = 4;
        picture.height = 2;
        Bytes pixels;
        // Eight pixels for the 4 × 2 picture; the import below reads them with a stride of 4 × 4 =
        // 16 bytes.
        for (int p = 0; p < 8; ++p) pixels.insert(pixels.end(), colours[i].begin(), colours[i].end());
        WebPPictureImportBGRA(&picture, pixels.data(), 16);
        EXPECT_TRUE(WebPAnimEncoderAdd(encoder, &picture, timestamps[i], &config));
        WebPPictureFree(&picture);
    }
    // A null picture tells the encoder that no more frames follow, and its timestamp closes the
    // last one.
    WebPAnimEncoderAdd(encoder, nullptr, timestamps.back(), nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    // Copied out because WebPDataClear() frees the assembled bytes.
    Bytes out(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return out;
}

TEST(WebpAnimation, PlaysAnEncodedAnimationWithItsDurationsAndLoopCount) {
    // The timestamps differ by 1500, 100 and 100 ms, which are expected below as seconds and
    // nanoseconds: {1, 500,000,000} and twice {0, 100,000,000}.
    const Bytes bytes = encoded_animation({kRed, kGreen, kBlue}, {0, 1500, 1600, 1700}, 1);
    auto animation = open_webp_animation(bytes, {}, {});
    ASSERT_TRUE(animation) << webp_animation_error_text(animation.error()).en;
    EXPECT_EQ(animation->layout.canvas_width, 4u);
    const std::vector<std::pair<Bgra, FrameDuration>> want = {
        {kRed, {1, 500'000'000}}, {kGreen, {0, 100'000'000}}, {kBlue, {0, 100'000'000}}};
    for (std::uint64_t generation = 0; generation < 2; ++generation) {
        for (std::size_t i = 0; i < want.size(); ++i) {
            const WebpAnimationFrame frame = next_or_fail(*animation);
            EXPECT_EQ(frame.generation, generation);
            EXPECT_EQ(frame.frame_index, i);
            EXPECT_EQ(frame.duration, want[i].second);
            EXPECT_EQ(pixel(frame, 3, 1), want[i].first);
        }
        // With a loop count of 1 the fourth call succeeds but carries no frame. The restart then
        // begins the next generation, and its frame indices count from 0 again.
        auto end = next_webp_animation_frame(*animation);
        ASSERT_TRUE(end);
        EXPECT_FALSE(end->has_value());
        ASSERT_TRUE(restart_webp_animation(*animation, {}));
    }
}

// Canvas 4 × 2 on a transparent background. Frame 0 red everywhere, disposed to the background;
// frame 1 half-transparent blue at (2,0) 2 × 1, blended; frame 2 green at (0,0) 2 × 2 replacing;
// duration 0 → the zero-delay time. Loops for ever.
Bytes composed_file() {
    // 0x12 sets the animation and alpha flags. The ANIM arguments are a transparent background and
    // a loop count of 0.
    return riff({vp8x(0x12, 4, 2), anim(0, 0),
                 anmf({0, 0, 4, 2, 40, false, true, vp8l_chunk(4, 2, kRed)}),
                 anmf({2, 0, 2, 1, 40, true, false, vp8l_chunk(2, 1, kHalfBlue)}),
                 anmf({0, 0, 2, 2, 0, false, false, vp8l_chunk(2, 2, kGreen)})});
}

TEST(WebpAnimation, DisposesAndBlendsAsDeclared) {
    const Bytes bytes = composed_file();
    auto animation = open_webp_animation(bytes, {}, {});
    ASSERT_TRUE(animation) << webp_animation_error_text(animation.error()).en;
    // The file loops for ever, so the second pass follows without an end or a restart, and just
    // the completed loop count goes up.
    for (std::uint64_t pass = 0; pass < 2; ++pass) {
        const WebpAnimationFrame first = next_or_fail(*animation);
        EXPECT_EQ(first.loops_completed, pass);
        EXPECT_EQ(pixel(first, 3, 1), kRed);
        const WebpAnimationFrame second = next_or_fail(*animation);
        // Over a clear canvas the half-transparent blue keeps its exact bytes. Had the red of
        // frame 0 remained, the blend would give an opaque mix of blue and red instead.
        EXPECT_EQ(pixel(second, 3, 0), kHalfBlue) << "blended over the disposed, transparent canvas";
        EXPECT_EQ(pixel(second, 0, 0), kClear);
        const WebpAnimationFrame third = next_or_fail(*animation);
        EXPECT_EQ(third.duration, (FrameDuration{0, 100'000'000}));
        EXPECT_EQ(pixel(third, 0, 1), kGreen);
        // Frame 2 covers columns 0 and 1, so column 2 shows what earlier frames left: blue in row
        // 0, and nothing in row 1, which frame 1 did not reach.
        EXPECT_EQ(pixel(third, 2, 0), kHalfBlue) << "frame 1 is not disposed";
        EXPECT_EQ(pixel(third, 2, 1), kClear);
    }
}

// The composed animation's layout in mid tones (which a conversion between colour spaces moves
// without clipping), with a colour profile declared when `announced`: an ICCP chunk (with VP8X's
// ICC flag) holding `profile`, or the flag alone when there is none.
Bytes mid_tone_file(bool announced, const std::optional<Bytes>& profile) {
    // 0x32 is 0x12 with the ICC flag 0x20 added. The profile goes directly behind VP8X, ahead of
    // ANIM and the frames, where the format wants it.
    std::vector<Bytes> chunks{vp8x(announced ? 0x32 : 0x12, 4, 2)};
    if (profile) chunks.push_back(chunk("ICCP", *profile));
    for (Bytes& c : std::vector<Bytes>{anim(0, 0), anmf({0, 0, 4, 2, 40, false, true, vp8l_chunk(4, 2, {40, 90, 200, 255})}),
                                       anmf({2, 0, 2, 1, 40, true, false, vp8l_chunk(2, 1, {200, 120, 60, 128})}),
                                       anmf({0, 0, 2, 2, 0, false, false, vp8l_chunk(2, 2, {90, 180, 120, 255})})})
        chunks.push_back(std::move(c));
    return riff(chunks);
}

// Frames pass through the animation's colour state: a profile LittleCMS can use converts every
// composited canvas as a still image would be converted; one it refuses, or a profile the flag
// announces but the file lacks, leaves the canvases as composited and says why on each frame.
TEST(WebpAnimation, DeliversFramesThroughTheColourState) {
    const Bytes plain_bytes = mid_tone_file(false, std::nullopt);
    auto plain = open_webp_animation(plain_bytes, {}, {});
    ASSERT_TRUE(plain);
    // The frames of the file without a profile serve as the reference: the other files hold the
    // same pixels, so a difference in their frames comes from the colour handling.
    std::vector<BgraImage> canvases;
    for (int i = 0; i < 3; ++i) {
        WebpAnimationFrame frame = next_or_fail(*plain);
        EXPECT_EQ(frame.color->state, ColorState::NoIccDisplayAsSrgb);
        EXPECT_FALSE(frame.color_note);
        canvases.push_back(std::move(frame.image));
    }
    const Bytes p3 = testing::display_p3_profile();
    struct Case {
        const char* name;
        std::optional<Bytes> profile;
        ColorState state;
        const char* note; // the start of the English note, null for none
    };
    // The first profile converts, the second is present but unusable, and the third is announced
    // by the flag alone. The last two must still deliver frames, with a note.
    const Case cases[] = {
        {"Display P3", p3, ColorState::ConvertedWithIcc, nullptr},
        {"refused by the colour system", testing::unusable_rgb_profile(), ColorState::NotAppliedConversionFailed,
         "ICC conversion failed; keeping decoded colors: "},
        {"announced but missing", std::nullopt, ColorState::NotAppliedMalformedMetadata,
         "Malformed ICC metadata; not applied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = mid_tone_file(true, c.profile);
        auto animation = open_webp_animation(bytes, {}, {});
        ASSERT_TRUE(animation) << webp_animation_error_text(animation.error()).en;
        for (const BgraImage& canvas : canvases) {
            const WebpAnimationFrame frame = next_or_fail(*animation);
            testing::expect_colour_managed_frame(frame.image, frame.color, frame.color_note, c.state, c.note, canvas,
                                                 p3);
        }
    }
}

// A frame's decode is charged the open's model, the colour reservation (three times the kept
// profile), its pixels and the decoder's 128 KiB: one byte less of total budget refuses the
// first frame although the open passed.
TEST(WebpAnimation, AFramesWorkingSetCountsTheColourReservation) {
    const Bytes p3 = testing::display_p3_profile();
    const Bytes bytes = mid_tone_file(true, p3);
    // Opened under the default budget to learn the modelled bytes, from which the exact limit is
    // worked out.
    auto measured = open_webp_animation(bytes, {}, {});
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->color_reservation, 3 * p3.size());
    // The first frame covers the 4 × 2 canvas at 4 bytes a pixel, 32 bytes.
    const std::uint64_t first_frame = 4 * 2 * 4;
    const std::uint64_t needed = measured->modelled_bytes + 3 * p3.size() + first_frame + 131'072;
    // Trying the exact sum and one byte less pins the limit from both sides: a charge left out
    // would let the second pass, and a charge too many would refuse the first.
    for (const std::uint64_t total : {needed, needed - 1}) {
        SCOPED_TRACE(total);
        WebpAnimationBudget budget;
        budget.total_bytes = total;
        auto animation = open_webp_animation(bytes, budget, {});
        ASSERT_TRUE(animation) << webp_animation_error_text(animation.error()).en;
        const auto frame = next_webp_animation_frame(*animation);
        if (total == needed) {
            EXPECT_TRUE(frame);
        } else {
            ASSERT_FALSE(frame);
            EXPECT_EQ(webp_animation_error_text(frame.error()).en, "WebP working set exceeds the total budget");
        }
    }
}

// The animation borrows the caller's bytes and proves before and after every frame, at every new
// pass and at a restart, that they still are what the open checked. Changed bytes (here the
// last frame's duration in its ANMF header, or the ANIM loop count) fail the next call with the
// declarations message; the source then needs a restart, which fails as long as the bytes stay
// changed and plays again once they are back.
TEST(WebpAnimation, ChangedSourceBytesStopThePlayback) {
    const std::string changed = "WebP metadata or frame declarations changed; reopen the image";
    const std::string restart = "WebP source needs a restart";
    Bytes bytes = composed_file();
    // Walks the chunks from byte 12, behind "RIFF", the size and "WEBP", and notes where the ANMF
    // chunks start. Reading the offsets from the file avoids fixed numbers, as the length of
    // libwebp's bitstreams is not known here.
    const auto anmf_offsets = [&] {
        std::vector<std::size_t> found;
        for (std::size_t at = 12; at + 8 <= bytes.size();) {
            std::uint32_t size = 0;
            for (std::size_t i = 0; i < 4; ++i) size |= std::uint32_t{bytes[at + 4 + i]} << (8 * i);
            if (std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4) == "ANMF")
                found.push_back(at);
            // Skips the 8-byte chunk header, the payload and the pad byte of an odd size.
            at += 8 + size + (size & 1);
        }
        return found;
    }();
    ASSERT_EQ(anmf_offsets.size(), 3u);
    const std::size_t last_duration = anmf_offsets[2] + 8 + 12; // after X, Y, width and height
    // Holds because the ANIM payload has an even size, so no pad byte stands between it and the
    // first frame.
    const std::size_t loop_count = anmf_offsets[0] - 2;         // the ANIM chunk's last two bytes

    auto animation = open_webp_animation(bytes, {}, {});
    ASSERT_TRUE(animation);
    next_or_fail(*animation);
    next_or_fail(*animation);
    // The duration goes from 0 to 16 and the file stays well formed, so just the comparison with
    // the opened declarations can notice it. The same XOR further down puts the old value back.
    bytes[last_duration] ^= 0x10;
    const auto refused = next_webp_animation_frame(*animation);
    ASSERT_FALSE(refused);
    EXPECT_EQ(webp_animation_error_text(refused.error()).en, changed);
    // The first error names the cause; later calls report that a restart is needed, and a failed
    // restart leaves that state in place.
    EXPECT_EQ(webp_animation_error_text(next_webp_animation_frame(*animation).error()).en, restart);
    const auto restarted = restart_webp_animation(*animation, {});
    ASSERT_FALSE(restarted);
    EXPECT_EQ(webp_animation_error_text(restarted.error()).en, changed);
    EXPECT_EQ(webp_animation_error_text(next_webp_animation_frame(*animation).error()).en, restart);
    bytes[last_duration] ^= 0x10;
    ASSERT_TRUE(restart_webp_animation(*animation, {}));
    // Finishes a whole pass, so the next call has to begin a new one and meets the changed loop
    // count there.
    for (int i = 0; i < 3; ++i) next_or_fail(*animation);

    // A container declaration changed between two passes stops the next pass.
    bytes[loop_count] ^= 0x01;
    const auto next_pass = next_webp_animation_frame(*animation);
    ASSERT_FALSE(next_pass);
    EXPECT_EQ(webp_animation_error_text(next_pass.error()).en, changed);
}

TEST(WebpAnimation, WaitsForFrameSlotsAndPoisonsOnCancel) {
    const Bytes bytes = composed_file();
    WebpAnimationBudget budget;
    budget.frame_slots = 1;
    core::CancelSource cancel;
    auto animation = open_webp_animation(bytes, budget, cancel);
    ASSERT_TRUE(animation);
    // Kept in an optional so that the test can give the frame up at a chosen moment; as long as it
    // lives, it occupies the single slot.
    std::optional<WebpAnimationFrame> held = next_or_fail(*animation);
    // Waiting is reported through the error side but does not end the playback: once the slot is
    // free, the same call delivers frame 1, so no frame is skipped.
    const auto waiting = next_webp_animation_frame(*animation);
    ASSERT_FALSE(waiting);
    EXPECT_TRUE(std::holds_alternative<WebpWaitingForFrameSlots>(waiting.error().kind));
    held.reset();
    EXPECT_EQ(next_or_fail(*animation).frame_index, 1u);

    cancel.cancel_and_drop();
    EXPECT_EQ(webp_animation_error_text(next_webp_animation_frame(*animation).error()).en, "WebP reading canceled");
    EXPECT_EQ(webp_animation_error_text(next_webp_animation_frame(*animation).error()).en,
              "WebP source needs a restart");
    // The restart takes a new cancel token in place of the canceled one and moves on to generation
    // 1.
    ASSERT_TRUE(restart_webp_animation(*animation, {}));
    EXPECT_EQ(next_or_fail(*animation).generation, 1u);
}

TEST(WebpAnimation, RefusesHostileContainersWithTheirMessages) {
    const std::string invalid = "Invalid WebP chunk, directory or range";
    const Bytes red = vp8l_chunk(2, 2, kRed);
    const Bytes frame = anmf({0, 0, 2, 2, 10, true, false, red});
    // Three bytes are too few for a chunk header. The RIFF size is raised by 3 to cover them, so
    // the refusal cannot come from a wrong size.
    Bytes stray = riff({vp8x(0x02, 2, 2), anim(0, 0), frame});
    stray.insert(stray.end(), {0, 0, 0});
    stray[4] = static_cast<std::uint8_t>(stray[4] + 3);
    Bytes riff_off = riff({vp8x(0x02, 2, 2), anim(0, 0), frame});
    // Here the size changes and the bytes do not, the opposite of the stray case.
    riff_off[4] = static_cast<std::uint8_t>(riff_off[4] + 1);
    struct Case {
        const char* name;
        Bytes file;
        std::string want;
    };
    // The cases keep the rest of the file valid where they can, so that the message points to one
    // cause. Twenty-nine zero bytes get the length message although they lack a signature too, and
    // an EXIF chunk is refused with one byte of content but accepted when empty.
    const std::vector<Case> cases = {
        {"still image", riff({red}), invalid},
        {"no animation bit", riff({vp8x(0x00, 2, 2), anim(0, 0), frame}), "This WebP is not a supported animation"},
        {"29 bytes", Bytes(29, 0), "WebP source exceeds its input budget or is truncated"},
        {"RIFF size off by one", riff_off, invalid},
        {"stray bytes", stray, invalid},
        {"canvas 65536 wide", riff({vp8x(0x02, 65'536, 1), anim(0, 0), frame}),
         "WebP canvas exceeds its dimension budget"},
        {"frame before ANIM", riff({vp8x(0x02, 2, 2), frame, anim(0, 0)}),
         "Invalid WebP frame or per-frame encoded budget exceeded"},
        {"second ANIM", riff({vp8x(0x02, 2, 2), anim(0, 0), anim(0, 0), frame}), invalid},
        {"frame past the canvas", riff({vp8x(0x02, 2, 2), anim(0, 0), anmf({2, 0, 2, 2, 10, true, false, red})}),
         invalid},
        {"ICCP inside a frame",
         riff({vp8x(0x02, 2, 2), anim(0, 0), anmf({0, 0, 2, 2, 10, true, false, [&] {
                   // The profile chunk comes before a valid bitstream, so the frame would be
                   // complete without it.
                   Bytes parts = chunk("ICCP", {1, 2});
                   parts.insert(parts.end(), red.begin(), red.end());
                   return parts;
               }()})}),
         "Known WebP container chunks cannot be ignored as frame extensions"},
        {"alpha only", riff({vp8x(0x02, 2, 2), anim(0, 0), anmf({0, 0, 2, 2, 10, true, false, chunk("ALPH", {1})})}),
         invalid},
        {"EXIF", riff({vp8x(0x02, 2, 2), anim(0, 0), frame, chunk("EXIF", {1})}),
         "Use a static preview for WebP animation with EXIF"},
        {"empty EXIF", riff({vp8x(0x02, 2, 2), anim(0, 0), frame, chunk("EXIF", {})}), "ok"},
        {"unknown part after the bitstream",
         riff({vp8x(0x02, 2, 2), anim(0, 0), anmf({0, 0, 2, 2, 10, true, false, [&] {
                   // An unknown chunk behind the bitstream is accepted; its 3-byte payload also
                   // takes a pad byte inside the frame.
                   Bytes parts = red;
                   const Bytes unknown = chunk("ABCD", {1, 2, 3});
                   parts.insert(parts.end(), unknown.begin(), unknown.end());
                   return parts;
               }()})}),
         "ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = open_webp_animation(c.file, {}, {});
        EXPECT_EQ(result ? std::string("ok") : webp_animation_error_text(result.error()).en, c.want);
    }
    WebpAnimationBudget budget;
    // One byte less than 16 MiB + 128 KiB. The open itself refuses, before a frame is asked for.
    budget.total_bytes = 16'908'287;
    EXPECT_EQ(webp_animation_error_text(open_webp_animation(composed_file(), budget, {}).error()).en,
              "WebP working set exceeds the total budget");
    // Back to the defaults, so the five frame slots are the sole reason for the next refusal.
    budget = {};
    budget.frame_slots = 5;
    EXPECT_EQ(webp_animation_error_text(open_webp_animation(composed_file(), budget, {}).error()).en,
              "Invalid WebP budget or zero-delay policy");
}

}  // namespace
}  // namespace brivanta::image
