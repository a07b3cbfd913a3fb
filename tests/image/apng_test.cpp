/*
 * Builds small APNG files chunk by chunk in memory and plays them through the reader, checking
 * pixels, durations, loop counters and error texts. The helpers at the top form a chain: colour to
 * compressed scanlines, to chunk, to complete file with checksums. Playback tests open such a file
 * and pull frames one at a time, since each frame is composited on the canvas its predecessors
 * left. Reader tests break one rule at a time and compare the exact message. The last test replays
 * one layout with different colour chunks against canvases composited without any.
 */
#include "image/animation/straight_alpha_blend.hpp"
#include "image/apng/playback.hpp"
#include "image/animation_colour_expectations.hpp"
#include "image/colour_test_profiles.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// PNG stores integers with the high byte first: 0x01020304 is written as 01 02 03 04.
void put32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
void put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

struct Chunk {
    std::string type;
    Bytes body;
};

// Each chunk is written as length, type, body and CRC. The order of the chunks is the caller's and
// is not checked, which is what lets the reader tests build broken files.
Bytes png_file(const std::vector<Chunk>& chunks) {
    Bytes out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (const Chunk& c : chunks) {
        // The length counts the body alone, whereas the CRC below covers type and body, hence the
        // joined buffer.
        put32(out, static_cast<std::uint32_t>(c.body.size()));
        Bytes typed(c.type.begin(), c.type.end());
        typed.insert(typed.end(), c.body.begin(), c.body.end());
        out.insert(out.end(), typed.begin(), typed.end());
        put32(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
    }
    return out;
}

// The parameters put colour before depth, but the file stores depth first. Colour type 6 is RGBA;
// the three zeros are compression, filter and no interlacing.
Chunk ihdr(std::uint32_t w, std::uint32_t h, std::uint8_t color = 6, std::uint8_t depth = 8) {
    Bytes b;
    put32(b, w);
    put32(b, h);
    b.insert(b.end(), {depth, color, 0, 0, 0});
    return {"IHDR", b};
}
// A play count of 0 means that the animation loops for ever.
Chunk actl(std::uint32_t frames, std::uint32_t plays) {
    Bytes b;
    put32(b, frames);
    put32(b, plays);
    return {"acTL", b};
}
// One frame's rectangle, its delay as the fraction num/den of a second, and its composition.
// Dispose 0 leaves the canvas, 1 clears the rectangle and 2 restores what was there before; blend
// 0 replaces pixels and 1 blends over them. The defaults give 1/10 s with plain replacement.
struct Control {
    std::uint32_t w, h, x, y;
    std::uint16_t num = 1, den = 10;
    std::uint8_t dispose = 0, blend = 0;
};
Chunk fctl(const Control& c) {
    Bytes b;
    put32(b, 0); // sequence numbers are not checked
    put32(b, c.w);
    put32(b, c.h);
    put32(b, c.x);
    put32(b, c.y);
    put16(b, c.num);
    put16(b, c.den);
    b.push_back(c.dispose);
    b.push_back(c.blend);
    return {"fcTL", b};
}

// Compressed scanlines of a w × h image of one RGBA colour.
Bytes scanlines(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> rgba) {
    Bytes raw;
    for (std::uint32_t y = 0; y < h; ++y) {
        // Each row starts with its filter byte, 0 for unfiltered. A 4 × 2 image is therefore 2 ×
        // (1 + 16) = 34 bytes before compression.
        raw.push_back(0);
        for (std::uint32_t x = 0; x < w; ++x) raw.insert(raw.end(), rgba.begin(), rgba.end());
    }
    // compressBound gives the worst case; compress2 then stores the real length in size, and the
    // resize cuts off the unused tail.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    out.resize(size);
    return out;
}
Chunk idat(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> rgba) {
    return {"IDAT", scanlines(w, h, rgba)};
}
Chunk fdat(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> rgba) {
    Bytes b;
    // Frame data in fdAT is preceded by a four-byte sequence number, which IDAT does not have; the
    // compressed bytes after it have the same form.
    put32(b, 0);
    const Bytes data = scanlines(w, h, rgba);
    b.insert(b.end(), data.begin(), data.end());
    return {"fdAT", b};
}
Chunk iend() { return {"IEND", {}}; }

constexpr std::array<std::uint8_t, 4> kRed{255, 0, 0, 255};
constexpr std::array<std::uint8_t, 4> kGreen{0, 255, 0, 255};
constexpr std::array<std::uint8_t, 4> kHalfBlue{0, 0, 255, 128};
constexpr std::array<std::uint8_t, 4> kWhite{255, 255, 255, 255};

// BGRA of the pixel at (x, y) of a delivered frame.
std::array<std::uint8_t, 4> pixel(const ApngFrame& frame, std::uint32_t x, std::uint32_t y) {
    // Rows are packed without padding: on a canvas 4 wide, (3,1) starts at (1 × 4 + 3) × 4 = 28.
    const std::size_t at = (std::size_t{y} * frame.image.width + x) * 4;
    const auto& p = frame.image.pixels;
    return {p[at], p[at + 1], p[at + 2], p[at + 3]};
}
// The files are written in RGBA but frames are delivered in BGRA, so red changes its place while
// green looks the same.
constexpr std::array<std::uint8_t, 4> kRedBgra{0, 0, 255, 255};
constexpr std::array<std::uint8_t, 4> kGreenBgra{0, 255, 0, 255};
constexpr std::array<std::uint8_t, 4> kClear{0, 0, 0, 0};

// Pass a named buffer that stays alive, not a temporary: the animation goes on reading from it.
ApngAnimation open_or_fail(const Bytes& bytes, ApngBudget budget = {}) {
    auto animation = open_apng_animation(bytes, budget, {});
    if (!animation) ADD_FAILURE() << apng_error_text(animation.error()).en;
    return std::move(*animation);
}

// The result has two layers: an error, or a success that may hold no frame because playback has
// ended. Either one fails the test here and gives an empty frame, so a test that expects the end
// calls next_apng_frame itself.
ApngFrame next_or_fail(ApngAnimation& animation) {
    auto frame = next_apng_frame(animation);
    if (!frame) {
        ADD_FAILURE() << apng_error_text(frame.error()).en;
        return {};
    }
    if (!*frame) {
        ADD_FAILURE() << "unexpected end";
        return {};
    }
    return std::move(**frame);
}

// Canvas 4 × 2. Frame 0: the default image, all red, 3/7 s. Frame 1: half-transparent blue over
// (1,0)-(2,0), blended over and disposed to previous, 1/0 → 10 ms. Frame 2: green at (0,1),
// replacing, delay 0 → the zero-delay time. Played once.
Bytes three_frame_file(std::uint32_t plays) {
    // The first fcTL stands before IDAT, which makes the default image frame 0 of the animation.
    return png_file({ihdr(4, 2), actl(3, plays), fctl({4, 2, 0, 0, 3, 7, 0, 0}), idat(4, 2, kRed),
                     fctl({2, 1, 1, 0, 1, 0, 2, 1}), fdat(2, 1, kHalfBlue), fctl({1, 1, 0, 1, 0, 10, 1, 0}),
                     fdat(1, 1, kGreen), iend()});
}

TEST(ApngPlayback, ComposesFramesWithExactDurationsDisposeAndBlend) {
    const Bytes bytes = three_frame_file(1);
    ApngAnimation animation = open_or_fail(bytes);
    EXPECT_EQ(animation.structure.declaration.frame_count, 3u);
    EXPECT_FALSE(animation.structure.declaration.default_image_hidden);

    const ApngFrame first = next_or_fail(animation);
    // 3/7 s is 0.428571428571… s, and the fraction of a nanosecond is cut off, not rounded.
    EXPECT_EQ(first.duration, (FrameDuration{0, 428'571'428}));
    EXPECT_EQ(pixel(first, 3, 1), kRedBgra);

    const ApngFrame second = next_or_fail(animation);
    // A denominator of 0 counts as 100, so 1/0 is 1/100 s.
    EXPECT_EQ(second.duration, (FrameDuration{0, 10'000'000}));
    // Blue at alpha 128 over opaque red: 255 × 128 / 255 and 255 × 127 / 255, rounded.
    const std::array<std::uint8_t, 4> mixed{128, 0, 127, 255};
    EXPECT_EQ(pixel(second, 1, 0), mixed);
    EXPECT_EQ(pixel(second, 2, 0), mixed);
    EXPECT_EQ(pixel(second, 0, 0), kRedBgra);

    const ApngFrame third = next_or_fail(animation);
    // The third frame has a delay of 0/10, so the default budget's zero-delay time of 100 ms takes
    // its place.
    EXPECT_EQ(third.duration, (FrameDuration{0, 100'000'000}));
    EXPECT_EQ(pixel(third, 1, 0), kRedBgra) << "dispose to previous restores the rectangle";
    EXPECT_EQ(pixel(third, 0, 1), kGreenBgra);
    EXPECT_EQ(third.frame_index, 2u);

    auto end = next_apng_frame(animation);
    // The end is a success without a frame; only real failures and playback states come back as
    // errors.
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->has_value());

    ASSERT_TRUE(restart_apng_animation(animation, {}));
    const ApngFrame again = next_or_fail(animation);
    // A restart counts up the generation while cycle and frame index go back to 0, so frames from
    // before and after it can be told apart.
    EXPECT_EQ(again.generation, 1u);
    EXPECT_EQ(again.cycle, 0u);
    EXPECT_EQ(again.frame_index, 0u);
    EXPECT_EQ(pixel(again, 1, 0), kRedBgra);
}

TEST(ApngPlayback, HiddenDefaultImageAndFirstFramePreviousActsAsBackground) {
    // Default image white and hidden; frame 0 red everywhere, disposed "previous" (→ background);
    // frame 1 one green pixel at (0,0). Loops for ever.
    const Bytes bytes = png_file({ihdr(2, 2), actl(2, 0), idat(2, 2, kWhite), fctl({2, 2, 0, 0, 1, 10, 2, 0}),
                                  fdat(2, 2, kRed), fctl({1, 1, 0, 0, 1, 10, 0, 0}), fdat(1, 1, kGreen), iend()});
    ApngAnimation animation = open_or_fail(bytes);
    EXPECT_TRUE(animation.structure.declaration.default_image_hidden);
    // Several rounds are played because the green pixel is left in place by its own frame; each
    // new cycle still has to begin like the first.
    for (std::uint64_t cycle = 0; cycle < 3; ++cycle) {
        const ApngFrame first = next_or_fail(animation);
        EXPECT_EQ(first.cycle, cycle);
        EXPECT_EQ(pixel(first, 1, 1), kRedBgra);
        const ApngFrame second = next_or_fail(animation);
        EXPECT_EQ(pixel(second, 0, 0), kGreenBgra);
        EXPECT_EQ(pixel(second, 1, 1), kClear) << "cleared to transparent black, not to white";
    }
}

TEST(ApngPlayback, WaitsForFrameSlotsWithoutSkippingAFrame) {
    const Bytes bytes = three_frame_file(0);
    ApngBudget budget;
    // With a single slot, the frame held by the test is enough to block the next one.
    budget.frame_slots = 1;
    ApngAnimation animation = open_or_fail(bytes, budget);
    // The optional lets the test give the frame up at a chosen moment, which frees its slot.
    std::optional<ApngFrame> held = next_or_fail(animation);
    const auto waiting = next_apng_frame(animation);
    ASSERT_FALSE(waiting);
    EXPECT_TRUE(std::holds_alternative<ApngWaitingForFrameSlots>(waiting.error().kind));
    held.reset();
    // Index 1 shows that the refused call consumed nothing. Waiting needs no restart, unlike a
    // cancellation.
    EXPECT_EQ(next_or_fail(animation).frame_index, 1u);
}

TEST(ApngPlayback, CancelPoisonsUntilRestart) {
    const Bytes bytes = three_frame_file(0);
    core::CancelSource cancel;
    auto animation = open_apng_animation(bytes, {}, cancel);
    ASSERT_TRUE(animation);
    cancel.cancel_and_drop();
    // The cancellation itself is reported once; after that the animation asks for a restart.
    EXPECT_TRUE(std::holds_alternative<ApngCancelled>(next_apng_frame(*animation).error().kind));
    EXPECT_TRUE(std::holds_alternative<ApngNeedsRestart>(next_apng_frame(*animation).error().kind));
    // The restart gets a fresh token, since the one given at opening stays cancelled.
    ASSERT_TRUE(restart_apng_animation(*animation, {}));
    EXPECT_EQ(next_or_fail(*animation).generation, 1u);
}

TEST(ApngPlayback, FrameDurations) {
    const FrameDuration zero{0, 100'000'000};
    // This value differs from the 10 ms of the zero-denominator case, so the two rules cannot be
    // confused.
    EXPECT_EQ(apng_frame_duration(0, 10, zero), zero);
    EXPECT_EQ(apng_frame_duration(1, 0, zero), (FrameDuration{0, 10'000'000}));
    EXPECT_EQ(apng_frame_duration(3, 7, zero), (FrameDuration{0, 428'571'428}));
    // 5/2 s is split into whole seconds and nanoseconds: 2 s and 500,000,000 ns.
    EXPECT_EQ(apng_frame_duration(5, 2, zero), (FrameDuration{2, 500'000'000}));
}

// Colours are not premultiplied, so the blend has to divide by the resulting alpha. Over an empty
// canvas, 10 at alpha 128 comes out as 10 × 128 / 128 = 10, not as 5.
TEST(StraightAlphaBlend, OverOperatorRoundsToNearest) {
    struct Case {
        std::array<std::uint8_t, 4> source, canvas, want;
    };
    const Case cases[] = {
        {{10, 20, 30, 128}, {0, 0, 0, 0}, {10, 20, 30, 128}},       // over nothing: the source
        {{200, 0, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},               // transparent source: unchanged
        {{255, 0, 0, 128}, {0, 0, 255, 255}, {128, 0, 127, 255}},   // half over opaque
        {{255, 255, 255, 255}, {0, 0, 0, 7}, {255, 255, 255, 255}}, // opaque source replaces
    };
    for (const Case& c : cases) {
        // The blend writes its result into the canvas, so it works on a copy of the table entry.
        auto canvas = c.canvas;
        blend_straight_over(c.source.data(), canvas.data());
        EXPECT_EQ(canvas, c.want);
    }
}

TEST(ApngReader, RefusesHostileFilesWithTheirMessages) {
    // The first frame has to cover the whole canvas, so the cases that test something else use
    // this rectangle to get past that check.
    const Control whole{2, 2, 0, 0};
    struct Case {
        const char* name;
        std::vector<Chunk> chunks;
        std::string want;
        // Set where the error must be of the kind ApngUnsupported, for content the player does not
        // handle, as opposed to a file that breaks the format or the budget.
        bool unsupported = false;
    };
    // Each file departs from a playable one so that the named check is the one to answer. In the
    // first case the second frame starts at x = 1 and is 2 wide, so it ends at 3 on a canvas of 2.
    const std::vector<Case> cases = {
        {"frame outside the canvas",
         {ihdr(2, 2), actl(2, 0), fctl(whole), idat(2, 2, kRed), fctl({2, 1, 1, 0}), fdat(2, 1, kRed), iend()},
         "Invalid APNG frame rectangle or composition"},
        {"first frame not covering the canvas", {ihdr(2, 2), actl(1, 0), fctl({1, 1, 0, 0}), idat(2, 2, kRed), iend()},
         "Invalid APNG frame rectangle or composition"},
        {"no animation control", {ihdr(2, 2), idat(2, 2, kRed), iend()}, "PNG contains no APNG animation", true},
        {"acTL after IDAT", {ihdr(2, 2), idat(2, 2, kRed), actl(1, 0), iend()}, "Invalid APNG animation control"},
        {"fcTL before acTL", {ihdr(2, 2), fctl(whole), actl(1, 0), idat(2, 2, kRed), iend()},
         "Invalid APNG frame control"},
        {"fdAT of three bytes", {ihdr(2, 2), actl(1, 0), fctl(whole), idat(2, 2, kRed), {"fdAT", {0, 0, 0}}, iend()},
         "Invalid APNG frame data"},
        {"frame count differs", {ihdr(2, 2), actl(2, 0), fctl(whole), idat(2, 2, kRed), iend()},
         "APNG frame count does not match its declaration"},
        {"EXIF", {ihdr(2, 2), {"eXIf", {1}}, actl(1, 0), fctl(whole), idat(2, 2, kRed), iend()},
         "Use a static preview for APNG with EXIF metadata", true},
        {"16-bit", {ihdr(2, 2, 6, 16), actl(1, 0), fctl(whole), idat(2, 2, kRed), iend()},
         "APNG animation supports non-interlaced 8-bit RGB/RGBA only", true},
        {"canvas 65,536 wide", {ihdr(65'536, 1), actl(1, 0), iend()}, "APNG canvas exceeds the dimension budget"},
        {"IHDR not first", {actl(1, 0), ihdr(2, 2), iend()}, "APNG is missing the first IHDR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = open_apng_animation(png_file(c.chunks), {}, {});
        ASSERT_FALSE(result);
        EXPECT_EQ(apng_error_text(result.error()).en, c.want);
        EXPECT_EQ(std::holds_alternative<ApngUnsupported>(result.error().kind), c.unsupported);
    }

    // IEND must be the last thing in the source, so even a single zero byte after it is refused.
    Bytes trailing = three_frame_file(1);
    trailing.push_back(0);
    EXPECT_EQ(apng_error_text(open_apng_animation(trailing, {}, {}).error()).en,
              "Invalid APNG end chunk or source length");
    const Bytes valid = three_frame_file(1);
    // IEND has no body and takes 12 bytes: length, type and CRC. With one byte gone only 11 are
    // left, too few for any chunk, which gives a different message from a declared length that
    // runs past the end.
    EXPECT_EQ(apng_error_text(open_apng_animation(Bytes(valid.begin(), valid.end() - 1), {}, {}).error()).en,
              "Truncated APNG chunk");
    // Without IEND and one byte of the last fdAT, that chunk leaves the source.
    EXPECT_EQ(apng_error_text(open_apng_animation(Bytes(valid.begin(), valid.end() - 13), {}, {}).error()).en,
              "APNG chunk exceeds the fixed source range");
    // The unary plus turns each lambda into a plain function pointer; without it the three would
    // have different types and could not share one list.
    for (const auto& change : {+[](ApngBudget& b) { b.frame_slots = 5; },
                               +[](ApngBudget& b) { b.zero_delay = {}; },
                               +[](ApngBudget& b) { b.max_canvas_pixels = 32'000'001; }}) {
        // A new budget for each round keeps the changes from adding up, so each one alone must
        // cause the refusal.
        ApngBudget budget;
        change(budget);
        EXPECT_EQ(apng_error_text(open_apng_animation(valid, budget, {}).error()).en,
                  "Invalid APNG budget or zero-delay policy");
    }
}

TEST(ApngReader, SecondColorProfileLeavesTheAnimationWithout) {
    const Control whole{2, 2, 0, 0};
    // The body is the name "p", its terminator, method 0 and three bytes that are no zlib stream.
    // Opening succeeds all the same, so at this stage the profile is only noted as present, not
    // unpacked.
    const Chunk profile{"iCCP", {'p', 0, 0, 1, 2, 3}};
    // The animation borrows its file's bytes, so each file outlives the animation read from it.
    const auto single = png_file({ihdr(2, 2), profile, actl(1, 0), fctl(whole), idat(2, 2, kRed), iend()});
    auto one = open_apng_animation(single, {}, {});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->structure.declaration.color_state, ApngColorState::Profile);
    const auto doubled = png_file({ihdr(2, 2), profile, profile, actl(1, 0), fctl(whole), idat(2, 2, kRed), iend()});
    auto two = open_apng_animation(doubled, {}, {});
    ASSERT_TRUE(two);
    // A second profile does not make the file invalid: it opens, and neither profile is used.
    EXPECT_EQ(two->structure.declaration.color_state, ApngColorState::Ignored);
}

// An iCCP chunk as PNG stores a profile: its name, compression method 0 and the zlib stream.
Chunk iccp(const Bytes& profile) {
    Bytes body{'P', '3', 0, 0};
    uLongf size = compressBound(static_cast<uLong>(profile.size()));
    Bytes packed(size);
    compress(packed.data(), &size, profile.data(), static_cast<uLong>(profile.size()));
    // Only the first size bytes are the stream; the rest of packed is spare room from
    // compressBound.
    body.insert(body.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
    return {"iCCP", body};
}

// The three-frame layout in mid tones (which a conversion between colour spaces moves without
// clipping), with `colour` chunks after the header.
Bytes mid_tone_file(const std::vector<Chunk>& colour) {
    // The colour chunks go between IHDR and the image data, since PNG wants colour information
    // before IDAT.
    std::vector<Chunk> chunks{ihdr(4, 2)};
    chunks.insert(chunks.end(), colour.begin(), colour.end());
    // Rectangles, delays, disposal and blending repeat three_frame_file; only the colours differ,
    // so both blending and restoring take part in the colour test.
    for (const Chunk& c : {actl(3, 1), fctl({4, 2, 0, 0, 3, 7, 0, 0}), idat(4, 2, {200, 90, 40, 255}),
                           fctl({2, 1, 1, 0, 1, 0, 2, 1}), fdat(2, 1, {60, 120, 200, 128}),
                           fctl({1, 1, 0, 1, 0, 10, 1, 0}), fdat(1, 1, {120, 180, 90, 255}), iend()})
        chunks.push_back(c);
    return png_file(chunks);
}

// Frames pass through the animation's colour state: a profile LittleCMS can use converts every
// composited canvas as a still image would be converted; one it refuses, or a second profile,
// leaves the canvases as composited and says why on each frame. gAMA and cHRM alone are not
// mapped, as on stills.
TEST(ApngPlayback, DeliversFramesThroughTheColourState) {
    const Bytes plain_bytes = mid_tone_file({});
    ApngAnimation plain = open_or_fail(plain_bytes);
    // The three canvases composited without colour chunks are the reference for every case below.
    std::vector<BgraImage> canvases;
    for (int i = 0; i < 3; ++i) {
        ApngFrame frame = next_or_fail(plain);
        EXPECT_EQ(frame.color->state, ColorState::NoIccDisplayAsSrgb);
        EXPECT_FALSE(frame.color_note);
        canvases.push_back(std::move(frame.image));
    }
    const Bytes p3 = testing::display_p3_profile();
    // PNG stores gamma times 100,000, and 0xb18f is 45455.
    Bytes gama{0, 0, 0xb1, 0x8f}; // 1 / 2.2
    Bytes chrm;
    // Chromaticities are also stored times 100,000, as x and y of white, red, green and blue:
    // white is 0.3127, 0.3290.
    for (const std::uint32_t v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u}) put32(chrm, v);
    struct Case {
        const char* name;
        std::vector<Chunk> colour;
        ColorState state;
        const char* note; // the start of the English note, null for none
    };
    const Case cases[] = {
        {"Display P3", {iccp(p3)}, ColorState::ConvertedWithIcc, nullptr},
        {"refused by the colour system", {iccp(testing::unusable_rgb_profile())},
         ColorState::NotAppliedConversionFailed, "ICC conversion failed; keeping decoded colors: "},
        {"two profiles", {iccp(p3), iccp(p3)}, ColorState::NotAppliedMalformedMetadata,
         "Malformed ICC metadata; not applied"},
        {"gAMA and cHRM", {{"gAMA", gama}, {"cHRM", chrm}}, ColorState::NoIccDisplayAsSrgb, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = mid_tone_file(c.colour);
        ApngAnimation animation = open_or_fail(bytes);
        // Frame and canvas advance together, so each delivered frame is compared with the canvas
        // of the same index.
        for (const BgraImage& canvas : canvases) {
            const ApngFrame frame = next_or_fail(animation);
            // The Display P3 profile is passed in every case, but the check uses it only where the
            // state says that the frame was converted.
            testing::expect_colour_managed_frame(frame.image, frame.color, frame.color_note, c.state, c.note, canvas,
                                                 p3);
        }
    }
}

}  // namespace
}  // namespace brivanta::image
