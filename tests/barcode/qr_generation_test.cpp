/*
 * Generates QR images from text and reads them back with the project's own decoder, with zxing-cpp
 * and, where it is installed, with zbarimg. Successful cases mostly go through generate, which
 * records an error as a test failure; refusals and cancelling call generate_qr_image directly.
 * Other tests look at single pixels for the quiet zone and finder layout, and at the limits on
 * text length, module size and image size.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

// Has to come before the ZXing header, where it makes text() return UTF-8 in a std::string that
// can be compared with the input.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "barcode/qr/decoding.hpp"
#include "barcode/qr_generation.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::barcode {
namespace {

const image::ImageLimits kLimits{32'000'000, 65'535};

image::BgraImage generate(std::string_view text, std::uint32_t module_size) {
    auto image = generate_qr_image(text, module_size, kLimits, {});
    EXPECT_TRUE(image.has_value()) << (image ? "" : image.error().message().en);
    return image ? *image : image::BgraImage{};
}

// zbarimg's reading of the image, or nullopt when zbarimg is not installed.
std::optional<std::string> zbar_read(const image::BgraImage& image) {
    // The shell returns a non-zero status when it cannot find the command. The caller then skips
    // this cross-check instead of failing.
    if (std::system("command -v zbarimg >/dev/null 2>&1") != 0) return std::nullopt;
    testing::TempDataDir dir;
    const auto path = dir.path() / "code.pgm";
    {
        // The inner block closes the stream, and so writes the file out in full, before zbarimg
        // opens it.
        std::ofstream out(path, std::ios::binary);
        // The header of a binary PGM with one grey byte a pixel. The loop fills it from the green
        // channel, as the modules are plain black and white.
        out << "P5\n" << image.width << ' ' << image.height << "\n255\n";
        for (std::size_t i = 0; i < image.pixels.size(); i += 4) out.put(static_cast<char>(image.pixels[i + 1]));
    }
    const std::string command = "zbarimg --quiet --raw -Sbinary '" + path.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    // An empty string, not nullopt: the tool is there but could not be run, so the comparison with
    // the text fails instead of being skipped.
    if (pipe == nullptr) return std::string();
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
    return text;
}

TEST(GenerateQrImage, DecodesBackToTheSameText) {
    // The text with a NUL is built with its length, 3 + 1 + 6 = 10 bytes, since a plain literal
    // would end at the NUL.
    const std::string texts[] = {
        "https://example.org/a?b=1",
        "二维码：生成后再读回",
        "Grüße, señor, ½",
        std::string("nul\0inside", 10),
        std::string(2000, '7'),
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        const auto image = generate(text, 4);
        const auto codes = decode_qr_codes(image);
        ASSERT_EQ(codes.size(), 1u);
        EXPECT_EQ(codes[0].text, text);
        if (text.find('\0') != std::string::npos) continue;  // zbarimg's raw output ends at a NUL
        if (const auto zbar = zbar_read(image)) {
            EXPECT_EQ(*zbar, text);
        }
    }
}

TEST(GenerateQrImage, MarksNonAsciiTextAsUtf8) {
    // zxing-cpp, an independent reader, tells whether the code carries an ECI designator and
    // which character set its bytes are in.
    struct Case {
        std::string text;
        bool eci;
    };
    const Case cases[] = {{"https://example.org/x", false}, {"中文二维码", true}, {"café", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto image = generate(c.text, 2);
        std::vector<std::uint8_t> grey(image.pixels.size() / 4);
        for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = image.pixels[i * 4 + 1];
        // The view only points at the grey bytes, so the vector has to outlive the reading.
        const ZXing::ImageView view(grey.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                                    ZXing::ImageFormat::Lum);
        const auto result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
        ASSERT_TRUE(result.isValid());
        EXPECT_EQ(result.hasECI(), c.eci);
        EXPECT_EQ(result.text(), c.text);
        if (c.eci) {
            // The ECI protocol form: the symbology identifier, then designator 26 before the bytes.
            const auto protocol = result.bytesECI();
            // Ten characters: three for the identifier, then one backslash and the designator
            // padded to six digits. The literal's double backslash is a single character.
            EXPECT_EQ(std::string(protocol.begin(), protocol.begin() + 10), "]Q2\\000026");
        }
    }
}

TEST(GenerateQrImage, LaysOutModulesWithAQuietZone) {
    // "1" fits a version 1 code: 21 modules plus 4 on each side, 4 pixels each.
    const auto image = generate("1", 4);
    ASSERT_EQ(image.width, 116u);
    ASSERT_EQ(image.height, 116u);
    EXPECT_EQ(image.extra, 0u);
    const auto at = [&](std::uint32_t x, std::uint32_t y) { return &image.pixels[(y * 116 + x) * 4]; };
    for (std::uint32_t i = 0; i < 116; ++i) {
        for (std::uint32_t b = 0; b < 16; ++b) {
            // The left, right, top and bottom edges in turn, each 4 × 4 = 16 pixels deep.
            for (const auto* p : {at(b, i), at(115 - b, i), at(i, b), at(i, 115 - b)}) {
                ASSERT_EQ(p[0], 255);
                ASSERT_EQ(p[3], 255);
            }
        }
    }
    // The finder pattern's dark top-left module starts right after the quiet zone, and its light
    // ring one module further in.
    EXPECT_EQ(at(16, 16)[0], 0);
    // Along the diagonal, pixels 16 to 19 are the dark outer ring, 20 to 23 the light ring, and
    // the dark centre starts at 24. The checks sit on both sides of the first boundary, so a shift
    // by one pixel shows.
    EXPECT_EQ(at(19, 19)[2], 0);
    EXPECT_EQ(at(20, 20)[1], 255);
    EXPECT_EQ(at(20, 20)[3], 255);
    EXPECT_EQ(at(24, 24)[0], 0);
}

TEST(GenerateQrImage, RefusesBadSizesAndTexts) {
    struct Case {
        std::string text;
        std::uint32_t module_size;
        const char* message;
    };
    // The length check lets 4096 bytes pass, but as lower-case letters they need byte mode, where
    // version 40 at level M holds 2331 bytes, so that refusal comes from the encoder.
    const Case cases[] = {
        {"", 4, "QR content must be non-empty and at most 4096 UTF-8 bytes"},
        {std::string(4097, 'a'), 4, "QR content must be non-empty and at most 4096 UTF-8 bytes"},
        {std::string(4096, 'a'), 4,
         "QR content exceeds encoder capacity or cannot be encoded: data too long"},
        {"a", 1, "QR module size must be 2, 4, 8 or 16"},
        {"a", 3, "QR module size must be 2, 4, 8 or 16"},
        {"a", 32, "QR module size must be 2, 4, 8 or 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto image = generate_qr_image(c.text, c.module_size, kLimits, {});
        ASSERT_FALSE(image.has_value());
        EXPECT_EQ(image.error().message().en, c.message);
    }
    // 4096 digits fit version 40 at level M in numeric mode.
    EXPECT_TRUE(generate_qr_image(std::string(4096, '5'), 2, kLimits, {}).has_value());
}

TEST(GenerateQrImage, StopsWhenCancelledAndWithinLimits) {
    core::CancelSource source;
    source.cancel_and_drop();
    const auto cancelled = generate_qr_image("abc", 4, kLimits, source);
    ASSERT_FALSE(cancelled.has_value());
    EXPECT_EQ(cancelled.error().kind(), core::ErrorKind::cancelled);

    // A version 1 code at 16 pixels a module is (21 + 8) × 16 = 464 pixels wide. Its area is far
    // below the first limit, so the second one, 200, refuses it, and not as a cancellation.
    const auto capped = generate_qr_image("abc", 16, image::ImageLimits{32'000'000, 200}, {});
    ASSERT_FALSE(capped.has_value());
    EXPECT_NE(capped.error().kind(), core::ErrorKind::cancelled);
}

}  // namespace
}  // namespace brivanta::barcode
