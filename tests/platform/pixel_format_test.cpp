/*
 * Runs a table of pixel layouts through bgrx_format_fault, which gives no value for a layout it
 * accepts and a text for one it refuses. A row either varies kXrgb or spells out a whole format,
 * and names a part of the text it expects. One loop then checks both kinds of row.
 */
#include <utility>

#include <gtest/gtest.h>

#include "platform/pixel_format.hpp"

namespace brivanta::platform {
namespace {

// Depth-24 true colour in 32-bit little-endian pixels: what Xorg and Xvfb serve by default.
constexpr PixelFormat kXrgb{24, 32, 32, true, 0xff0000, 0xff00, 0xff, ByteOrder::LsbFirst};

// Takes the format by value, so the change is made to a copy and kXrgb stays as the base for the
// next row.
PixelFormat with(PixelFormat format, void (*change)(PixelFormat&)) {
    change(format);
    return format;
}

TEST(BgrxFormatFault, AcceptsOnlyPixelsThatAreBgrxBytes) {
    struct Case {
        const char* name;
        PixelFormat format;
        const char* fault; // a part of the refusal's words; nullptr when the format is accepted
    };
    // The 10-bit layout stands here twice: 0x3ff covers bits 0 to 9 where BGRX has 0xff for bits 0
    // to 7. At depth 30 the depth is named; at depth 32, which another row shows accepted, only
    // the masks are left to refuse it.
    const Case cases[] = {
        {"depth 24 in 32-bit pixels", kXrgb, nullptr},
        {"depth 32 with the same channels", with(kXrgb, [](PixelFormat& f) { f.depth = 32; }),
         nullptr},
        {"rows padded to bytes", with(kXrgb, [](PixelFormat& f) { f.scanline_pad_bits = 8; }),
         nullptr},
        {"depth 30, 10 bits a channel",
         {30, 32, 32, true, 0x3ff00000, 0xffc00, 0x3ff, ByteOrder::LsbFirst},
         "depth is 30"},
        {"depth 32 holding 10-bit channels",
         {32, 32, 32, true, 0x3ff00000, 0xffc00, 0x3ff, ByteOrder::LsbFirst},
         "colour masks"},
        {"red and blue swapped",
         with(kXrgb, [](PixelFormat& f) { std::swap(f.red_mask, f.blue_mask); }), "colour masks"},
        {"depth 16, 5-6-5",
         {16, 16, 32, true, 0xf800, 0x7e0, 0x1f, ByteOrder::LsbFirst},
         "depth is 16"},
        {"depth 24 packed in 24-bit pixels",
         with(kXrgb, [](PixelFormat& f) { f.bits_per_pixel = 24; }), "32 bits wide"},
        {"no pixmap format for the depth",
         with(kXrgb, [](PixelFormat& f) { f.bits_per_pixel = 0; }), "32 bits wide"},
        {"big-endian images",
         with(kXrgb, [](PixelFormat& f) { f.byte_order = ByteOrder::MsbFirst; }), "big-endian"},
        {"rows padded to 64 bits", with(kXrgb, [](PixelFormat& f) { f.scanline_pad_bits = 64; }),
         "padded to 64"},
        {"direct colour through a colour map",
         with(kXrgb, [](PixelFormat& f) { f.true_colour = false; }), "true colour"},
        {"no root visual found", {24, 32, 32, false, 0, 0, 0, ByteOrder::LsbFirst}, "true colour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fault = bgrx_format_fault(c.format);
        // An accepted row ends here, since its null fault must not reach find below, which needs a
        // real string.
        if (!c.fault) {
            EXPECT_FALSE(fault) << *fault;
            continue;
        }
        ASSERT_TRUE(fault);
        EXPECT_NE(fault->find(c.fault), std::string::npos) << *fault;
    }
}

} // namespace
} // namespace brivanta::platform
