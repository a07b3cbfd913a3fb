/*
 * Puts QR codes and linear barcodes on an image full of painted text and checks which texts are
 * recognized. A linear code is returned only where no QR code is present, and an image with
 * neither gives an error with a message for the user.
 */
#include <gtest/gtest.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "barcode/code_reading.hpp"
#include "selftest/qr_fixture.hpp"

namespace brivanta::barcode {
namespace {

using namespace selftest;

// `text` as `format`, `module` pixels a module and `height` rows tall, with its top-left at (x, y).
void draw_linear(image::BgraImage& image, ZXing::BarcodeFormat format, const std::string& text,
                 std::uint32_t x, std::uint32_t y, std::uint32_t module, std::uint32_t height) {
    // Width 0 and height 1 ask for the narrowest single row, one cell a module. The loop below
    // stretches each cell to module × height pixels.
    const auto matrix = ZXing::MultiFormatWriter(format).setMargin(10).encode(text, 0, 1);
    // The white ground covers the margin cells too; without it the painted text would run right up
    // to the bars.
    fill_rect(image, x, y, static_cast<std::uint32_t>(matrix.width()) * module, height, kWhite);
    for (int i = 0; i < matrix.width(); ++i) {
        if (matrix.get(i, 0)) fill_rect(image, x + static_cast<std::uint32_t>(i) * module, y, module, height, kBlack);
    }
}

TEST(RecognizeCodeTexts, QrCodesFirstThenBarcodesOnABusyScreen) {
    struct Case {
        const char* name;
        bool qr;
        std::vector<std::pair<ZXing::BarcodeFormat, std::string>> linear;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"EAN-13 among text", false, {{ZXing::BarcodeFormat::EAN13, "4006381333931"}}, {"4006381333931"}},
        {"Code 128 among text", false, {{ZXing::BarcodeFormat::Code128, "Lumetra/Code-128"}}, {"Lumetra/Code-128"}},
        {"a QR code wins over a barcode", true, {{ZXing::BarcodeFormat::EAN13, "4006381333931"}},
         {"https://example.org/二维码"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = blank_image(900, 420, {236, 230, 222, 255});
        paint_text_lines(image, 3);
        if (c.qr) draw_qr(image, "https://example.org/二维码", 600, 60, 5);
        std::uint32_t y = 40;
        for (const auto& [format, text] : c.linear) {
            draw_linear(image, format, text, 40, y, 3, 70);
            // The step of 120 is larger than the height of 70, so stacked codes would keep 50 rows
            // between them.
            y += 120;
        }
        const auto texts = recognize_code_texts(image, {});
        ASSERT_TRUE(texts) << texts.error().message().en;
        EXPECT_EQ(*texts, c.want);
    }
}

TEST(RecognizeCodeTexts, SaysWhenThereIsNoCode) {
    auto image = blank_image(300, 200, kWhite);
    paint_text_lines(image, 5);
    // The single-text form reports finding nothing as an error, not as an empty string.
    const auto none = recognize_code_text(image, {});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message().zh, "未识别到二维码，请扩大选区并保留二维码周围空白");
}

}  // namespace
}  // namespace brivanta::barcode
