/*
 * Checks the JPEG preflight against small marker streams assembled byte by byte: the workspace
 * figure it reports, which streams each strength accepts, and how it answers a cancelled token.
 * JpegBuilder appends to one byte vector and returns itself, so a stream comes out in the order of
 * the chained calls. It does not check that order, which lets a test leave out a marker or repeat
 * one. The acceptance test pairs each stream with its expected outcome in both strengths, while a
 * frame with too many pixels is tested apart because its message differs.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "image/jpeg/preflight.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The high four bits of `sampling` are the horizontal factor and the low four the vertical one:
// 0x22 is 2 × 2, 0x11 is 1 × 1.
struct Component {
    std::uint8_t id, sampling;
};

// Hand-made marker streams: the preflight reads structure only, so no Huffman data is needed.
class JpegBuilder {
public:
    JpegBuilder() { bytes_ = {0xff, 0xd8}; }

    JpegBuilder& segment(std::uint8_t marker, const Bytes& payload) {
        // A JPEG segment length counts its own two bytes but not the marker, so a two-byte payload
        // is written as 00 04. The payload must stay within 65,533 bytes, or the casts below drop
        // the high bits.
        const std::size_t length = payload.size() + 2;
        bytes_.insert(bytes_.end(), {0xff, marker, static_cast<std::uint8_t>(length >> 8),
                                     static_cast<std::uint8_t>(length)});
        bytes_.insert(bytes_.end(), payload.begin(), payload.end());
        return *this;
    }
    JpegBuilder& frame(std::uint8_t marker, std::uint16_t width, std::uint16_t height,
                       std::vector<Component> components, std::uint8_t precision = 8) {
        // The frame header stores height before width, the reverse of the parameter order.
        Bytes payload = {precision,
                         static_cast<std::uint8_t>(height >> 8),
                         static_cast<std::uint8_t>(height),
                         static_cast<std::uint8_t>(width >> 8),
                         static_cast<std::uint8_t>(width),
                         static_cast<std::uint8_t>(components.size())};
        // Three bytes a component, the last being quantisation table 0. Three components make a
        // payload of 6 + 9 = 15 bytes and a length field of 17.
        for (const auto& c : components)
            payload.insert(payload.end(), {c.id, c.sampling, 0});
        return segment(marker, payload);
    }
    // A scan of every given component and a few bytes of entropy-coded data with a stuffed FF.
    JpegBuilder& scan(std::vector<std::uint8_t> ids) {
        Bytes payload = {static_cast<std::uint8_t>(ids.size())};
        for (const auto id : ids)
            payload.insert(payload.end(), {id, 0x00});
        // Spectral range 0 to 63 and no successive approximation, written the same way under
        // progressive headers too.
        payload.insert(payload.end(), {0, 63, 0});
        segment(0xda, payload);
        // FF D0 is a restart marker, which has no length field: a walk that took the next bytes
        // for a length would lose its place before the following marker.
        bytes_.insert(bytes_.end(), {0x12, 0x34, 0xff, 0x00, 0x56, 0xff, 0xd0, 0x78});
        return *this;
    }
    JpegBuilder& end() {
        bytes_.insert(bytes_.end(), {0xff, 0xd9});
        return *this;
    }
    JpegBuilder& raw(const Bytes& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }
    Bytes bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// One MCU covers 16 × 16 pixels and holds 4 + 1 + 1 = 6 blocks, so a side of 1000 pixels needs 63
// MCUs (62.5 rounded up).
const std::vector<Component> k420 = {{1, 0x22}, {2, 0x11}, {3, 0x11}};

Bytes baseline_420(std::uint16_t width, std::uint16_t height) {
    return JpegBuilder().frame(0xc0, width, height, k420).scan({1, 2, 3}).end().bytes();
}

// 4:2:0 colour at 1000 × 1000: 63 × 63 MCUs, 23,814 blocks of 128 bytes, rows (1000 + 32) × 1024
// in lenient mode (+ 16 in strict mode) and 4 MiB.
TEST(JpegPreflight, ComputesTheWorkspaceOfTheFrame) {
    const auto lenient =
        preflight_jpeg_structure(baseline_420(1000, 1000), {}, JpegPreflightStrength::Lenient);
    ASSERT_TRUE(lenient) << lenient.error().message().en;
    EXPECT_EQ(lenient->width, 1000u);
    EXPECT_EQ(lenient->height, 1000u);
    // 3,048,192 for the blocks + 1,056,768 for the rows + 4,194,304 = 8,299,264.
    EXPECT_EQ(lenient->workspace_bytes, 8'299'264u);
    const auto strict =
        preflight_jpeg_structure(baseline_420(1000, 1000), {}, JpegPreflightStrength::Strict);
    ASSERT_TRUE(strict);
    // Strict mode counts 1016 rows of 1024 bytes where lenient mode counts 1032, hence 16 × 1024
    // less.
    EXPECT_EQ(strict->workspace_bytes, 8'299'264u - 16 * 1024);
}

// One stream with its expected outcome in each strength. No row passes strict mode and fails
// lenient mode: strict accepts a subset.
struct Case {
    const char* name;
    Bytes bytes;
    bool lenient_passes;
    bool strict_passes;
};

TEST(JpegPreflight, AcceptsOnlyTheBoundedSubset) {
    const auto grey_2x2 = JpegBuilder().frame(0xc0, 16, 16, {{1, 0x22}}).scan({1}).end().bytes();
    const auto twelve_bit =
        JpegBuilder().frame(0xc1, 16, 16, k420, 12).scan({1, 2, 3}).end().bytes();
    const auto arithmetic = JpegBuilder().frame(0xc9, 16, 16, k420).scan({1, 2, 3}).end().bytes();
    const auto two_frames = JpegBuilder()
                                .frame(0xc0, 16, 16, k420)
                                .frame(0xc0, 16, 16, k420)
                                .scan({1, 2, 3})
                                .end()
                                .bytes();
    auto trailing = baseline_420(16, 16);
    trailing.insert(trailing.end(), {0, 1, 2});
    // The two streams differ only in their number of APP1 segments, so the strict limit on
    // segments lies somewhere from 2000 up to 5000, while lenient mode takes both.
    JpegBuilder many_2000, many_5000;
    for (int i = 0; i < 2000; ++i)
        many_2000.segment(0xe1, {1, 2});
    for (int i = 0; i < 5000; ++i)
        many_5000.segment(0xe1, {1, 2});
    // The components are spread over two scans, so the preflight has to carry on past the first
    // scan's data to find the second.
    const Bytes progressive_2000 =
        many_2000.frame(0xc2, 16, 16, k420).scan({1}).scan({2, 3}).end().bytes();
    const Bytes progressive_5000 =
        many_5000.frame(0xc2, 16, 16, k420).scan({1}).scan({2, 3}).end().bytes();
    auto past_end = JpegBuilder().frame(0xc0, 16, 16, k420).bytes();
    // The length 5 includes its own two bytes, so three payload bytes are declared and two follow.
    past_end.insert(past_end.end(), {0xff, 0xe1, 0x00, 0x05, 0x01, 0x02}); // one byte short
    const auto app0_after_scan = JpegBuilder()
                                     .frame(0xc2, 16, 16, k420)
                                     .scan({1})
                                     .segment(0xe0, {0})
                                     .scan({2, 3})
                                     .end()
                                     .bytes();
    // 8000 × 4001 is 32,008,000 pixels, one row of 8000 past the limit.
    const auto side_too_long =
        JpegBuilder().frame(0xc0, 8000, 4001, k420).scan({1, 2, 3}).end().bytes();
    const Case cases[] = {
        {"no scan", {0xff, 0xd8, 0xff, 0xd9}, false, false},
        {"baseline 4:2:0", baseline_420(16, 16), true, true},
        {"bytes after the end", trailing, true, false},
        {"grey sampled 2 × 2", grey_2x2, true, false},
        {"12-bit", twelve_bit, false, false},
        {"arithmetic coding", arithmetic, false, false},
        {"two frame headers", two_frames, false, false},
        {"2000 segments", progressive_2000, true, true},
        {"5000 segments", progressive_5000, true, false},
        {"segment one byte past the end", past_end, false, false},
        {"APP0 after a scan", app0_after_scan, true, false},
        {"no end marker", JpegBuilder().frame(0xc0, 16, 16, k420).scan({1, 2, 3}).bytes(), false,
         false},
        {"scan of an unknown component",
         JpegBuilder().frame(0xc0, 16, 16, k420).scan({7}).end().bytes(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto strength :
             {JpegPreflightStrength::Lenient, JpegPreflightStrength::Strict}) {
            const bool want =
                strength == JpegPreflightStrength::Lenient ? c.lenient_passes : c.strict_passes;
            const auto result = preflight_jpeg_structure(c.bytes, {}, strength);
            EXPECT_EQ(result.has_value(), want)
                << (strength == JpegPreflightStrength::Strict ? "strict" : "lenient");
            // Refusals in this table share one text, so a failing row does not tell which rule was
            // met; the trace name identifies the stream.
            if (!result) {
                EXPECT_EQ(result.error().message().en,
                          "JPEG structure is outside bounded reading support");
            }
        }
    }
    const auto oversized =
        preflight_jpeg_structure(side_too_long, {}, JpegPreflightStrength::Lenient);
    ASSERT_FALSE(oversized);
    EXPECT_EQ(oversized.error().message().en, "Image exceeds the 32-megapixel limit");
}

TEST(JpegPreflight, StopsWhenCancelled) {
    core::CancelSource source;
    source.cancel_and_drop();
    // The stream is the baseline one accepted above, so the cancelled token is the only reason to
    // stop.
    const auto stopped = preflight_jpeg_structure(baseline_420(16, 16), source.token(),
                                                  JpegPreflightStrength::Lenient);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().message().en, "Image reading canceled");
}

} // namespace
} // namespace brivanta::image
