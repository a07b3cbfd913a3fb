/*
 * Checks what the header reader for Netpbm and Radiance images declares before decoding: the
 * dimensions, the largest decoded size and the workspaces for header and decoding. The inputs are
 * header text without pixel data, so acceptance here says nothing about the samples. As an
 * outcome, an error means a recognised header was refused or the read was stopped, while success
 * with an empty optional leaves the input to other readers.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/simple_formats/text_header_workspace.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes text(const std::string& header) { return Bytes(header.begin(), header.end()); }

core::Result<std::optional<FormatWorkspace>> check(const Bytes& bytes) {
    return check_text_image_workspace(bytes, bytes.size(), {});
}

// One accepted header with the values it must declare; sizes are in bytes.
struct Accepted {
    const char* name;
    std::string header;
    std::uint32_t width, height;
    std::uint64_t decoded, header_workspace, decode_workspace;
};

TEST(TextImageWorkspace, DeclaresNetpbmAndRadianceWorkspaces) {
    // PAM: the 18-byte tuple-type line follows the 10-byte MAXVAL line, whose buffer grew to 16
    // bytes; doubling its own buffer to 8, 16 and 32 bytes beside those 16 peaks at
    // 16 + 16 + 32 + 65,536.
    // Radiance: 4 attribute records of 48 bytes and 22 bytes of attribute text; the peak is the
    // first reservation of the record list beside the 32-byte line buffer and the text.
    const Accepted cases[] = {
        {"P6", "P6 640 480 255\n", 640, 480, 921'600, 65'536, 65'536},
        {"comment inside a number", "P5\n2# a comment\n0 1 255\n", 20, 1, 20, 65'536, 65'536},
        {"P2 with a 16-bit maximum", "P2 3 2 65535\n", 3, 2, 12, 65'536, 65'536},
        {"PAM", "P7\nWIDTH 2\nHEIGHT 2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", 2, 2,
         16, 65'600, 65'536},
        {"Radiance", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 3\n", 3, 2, 72, 65'782, 65'762},
    };
    // The decoded sizes are pixels times bytes per pixel: 640 × 480 × 3 = 921,600 for P6, 3 × 2 ×
    // 2 = 12 for the 16-bit grey P2, and 3 × 2 × 12 = 72 for Radiance, as three 32-bit floats. Its
    // header workspace is 4 × 48 + 32 + 22 = 246 above 65,536, which gives 65,782.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto declared = check(text(c.header));
        ASSERT_TRUE(declared) << declared.error().message().en;
        // Success alone is not enough: an empty optional would mean the format was not recognised,
        // and the lines below dereference it.
        ASSERT_TRUE(*declared);
        EXPECT_EQ((*declared)->width, c.width);
        EXPECT_EQ((*declared)->height, c.height);
        EXPECT_EQ((*declared)->decoded_maximum, c.decoded);
        EXPECT_EQ((*declared)->header_workspace, c.header_workspace);
        EXPECT_EQ((*declared)->decode_workspace, c.decode_workspace);
    }
}

TEST(TextImageWorkspace, RefusesHeadersOutsideItsGrammar) {
    constexpr char kInvalid[] = "Invalid or truncated PNM or HDR image header";
    constexpr char kUnsupported[] = "PNM or HDR header type is unsupported by the current decoder";
    struct Case {
        const char* name;
        std::string header;
        const char* refusal;
    };
    // A malformed header and a well-formed one that the decoder cannot handle get different
    // messages: a missing axis token is invalid, a flipped axis is unsupported. In the last row
    // 8000 × 4001 is 32,008,000 pixels, refused from the header alone.
    const Case cases[] = {
        {"P2 maximum 0", "P2 3 2 0\n", kInvalid},
        {"P2 maximum 65536", "P2 3 2 65536\n", kInvalid},
        {"PAM width twice", "P7\nWIDTH 2\nWIDTH 2\nHEIGHT 2\nDEPTH 3\nMAXVAL 255\nENDHDR\n",
         kInvalid},
        {"PAM empty line", "P7\nWIDTH 2\n\nHEIGHT 2\nDEPTH 3\nMAXVAL 255\nENDHDR\n", kInvalid},
        {"PAM line starting with spaces", "P7\n  WIDTH 2\nHEIGHT 2\nDEPTH 3\nMAXVAL 255\nENDHDR\n",
         kInvalid},
        {"PAM two RGB tuple types",
         "P7\nWIDTH 2\nHEIGHT 2\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nTUPLTYPE RGB\nENDHDR\n",
         kUnsupported},
        {"PAM without MAXVAL", "P7\nWIDTH 2\nHEIGHT 2\nDEPTH 3\nENDHDR\n", kInvalid},
        {"PAM magic then CR LF", "P7\r\nWIDTH 2\nHEIGHT 2\nDEPTH 3\nMAXVAL 255\nENDHDR\n",
         kInvalid},
        {"Radiance +Y", "#?RADIANCE\n\n+Y 2 +X 3\n", kUnsupported},
        {"Radiance -X", "#?RADIANCE\n\n-Y 2 -X 3\n", kUnsupported},
        {"Radiance three tokens", "#?RADIANCE\n\n-Y 2 +X\n", kInvalid},
        {"Radiance five tokens", "#?RADIANCE\n\n-Y 2 +X 3 4\n", kInvalid},
        {"Radiance magic alone", "#?RADIANCE", kInvalid},
        {"P6 too many pixels", "P6 8000 4001 255\n", "Image exceeds the 32-megapixel limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refused = check(text(c.header));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().en, c.refusal);
    }
    // A cut-off Radiance magic is passed on as unknown, whereas the complete magic with nothing
    // after it is an error in the table above.
    const auto nine = check(text("#?RADIAN"));
    ASSERT_TRUE(nine);
    EXPECT_FALSE(*nine);
    EXPECT_FALSE(*check(text("P8 1 1\n")));
}

TEST(TextImageWorkspace, CancelWinsEvenOverInputItDoesNotKnow) {
    core::CancelSource source;
    source.cancel_and_drop();
    // Plain text would otherwise come back as an empty optional, so the error shows that
    // cancellation is looked at before the format.
    const auto bytes = text("plain text");
    const auto stopped = check_text_image_workspace(bytes, bytes.size(), source.token());
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().message().en, "Image reading canceled");
    // 268,369,921 + 65,536 = 268,435,457, one byte more than 256 MiB.
    const auto crowded = check_text_image_workspace(text("P6 1 1 255\n"), 268'369'921, {});
    ASSERT_FALSE(crowded);
    EXPECT_EQ(crowded.error().message().en, "Image reading exceeds the shared resident budget");
}

} // namespace
} // namespace brivanta::image
