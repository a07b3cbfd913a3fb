/*
 * Draws QR codes into images in memory, runs the decoder over them and compares the texts, counts
 * and places it returns with what was drawn. Two tables feed the broad tests: one varies image
 * size, colours and module size, the other the segments inside a code. The remaining tests cover a
 * stretched code, the joined text with its one failure message, and the rule that drops repeated
 * readings. A failed ASSERT ends its whole test, later table rows included, while a failed EXPECT
 * lets them run.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "barcode/qr/decoding.hpp"
#include "selftest/qr_fixture.hpp"

namespace brivanta::barcode {
namespace {

using namespace selftest;

// Selects the colour pair in draw_case; OnClear keeps black modules but puts them on the kClear
// background.
enum class Style { Normal, Inverted, OnClear };

// The position is that of the top-left module, without the quiet zone. The wanted text is separate
// from the payload because decoded text is UTF-8: a payload byte FF read as Latin-1 comes back as
// the two bytes C3 BF.
struct Placement {
    std::string payload;
    std::string want_text;
    std::uint32_t x, y, module;
};

// The number of placements is also the number of decoded codes expected, so a row must list every
// code it draws.
struct DecodeCase {
    const char* name;
    std::uint32_t width, height;
    Style style;
    std::vector<Placement> codes;
};

// The three large images exceed the whole-image limit, so only the detector's crops can find
// their codes.
const DecodeCase kDecodeCases[] = {
    {"dark on light",
     200,
     200,
     Style::Normal,
     {{"https://example.com/lumetra", "https://example.com/lumetra", 40, 40, 4}}},
    {"drawn on a transparent image",
     160,
     160,
     Style::OnClear,
     {{"透明背景", "透明背景", 30, 30, 4}}},
    {"inverted, light on dark", 200, 200, Style::Inverted, {{"inverted", "inverted", 50, 50, 5}}},
    {"payload neither UTF-8 nor Shift-JIS reads as Latin-1",
     160,
     160,
     Style::Normal,
     {{"A\xff\xfe"
       "B",
       "A\xc3\xbf\xc3\xbe"
       "B",
       30, 30, 4}}},
    {"two different codes",
     420,
     200,
     Style::Normal,
     {{"first", "first", 30, 40, 5}, {"second", "second", 260, 40, 5}}},
    {"the same code at two places",
     420,
     420,
     Style::Normal,
     {{"twice", "twice", 30, 30, 5}, {"twice", "twice", 260, 260, 5}}},
    {"small modules in a large image are enlarged",
     1300,
     1200,
     Style::Normal,
     {{"tiny modules", "tiny modules", 700, 600, 2}}},
    {"one-pixel modules", 1300, 1200, Style::Normal, {{"1px", "1px", 100, 900, 1}}},
    {"a large code found at quarter scale",
     1300,
     1200,
     Style::Normal,
     {{"large", "large", 200, 150, 30}}},
};

image::BgraImage draw_case(const DecodeCase& c) {
    const Bgra background = c.style == Style::Normal     ? kWhite
                            : c.style == Style::Inverted ? kBlack
                                                         : kClear;
    // Inverted swaps the pair to white modules on black; the other two styles share black modules
    // and differ only in the background.
    const Bgra dark = c.style == Style::Inverted ? kWhite : kBlack;
    auto image = blank_image(c.width, c.height, background);
    for (const auto& code : c.codes)
        draw_qr(image, code.payload, code.x, code.y, code.module, dark, background);
    return image;
}

TEST(DecodeQrCodes, FindsEveryDrawnCodeWhereItWasDrawn) {
    for (const auto& c : kDecodeCases) {
        SCOPED_TRACE(c.name);
        const auto codes = decode_qr_codes(draw_case(c));
        // The count catches surplus readings, which the search below would pass over.
        EXPECT_EQ(codes.size(), c.codes.size());
        // Each drawn code is matched by one decoded code whose centre lies inside it, so corners
        // come back in pixels of the input image.
        std::vector<bool> matched(codes.size(), false);
        for (const auto& drawn : c.codes) {
            // Encoding the payload again gives the number of modules, quiet zone excluded. A
            // 21-module code at 4 px is 84 px wide, so one drawn at x 40 must have its centre
            // between 40 and 124.
            const auto side = static_cast<float>(encode_qr(drawn.payload).size() * drawn.module);
            const auto x0 = static_cast<float>(drawn.x);
            const auto y0 = static_cast<float>(drawn.y);
            bool found = false;
            for (std::size_t i = 0; i < codes.size() && !found; ++i) {
                const auto [cx, cy] = qr_code_centre(codes[i]);
                // Text alone cannot tell the two "twice" codes apart, so the centre decides which
                // one was found. The matched flag keeps one reading from standing for two drawn
                // codes.
                if (!matched[i] && codes[i].text == drawn.want_text && cx > x0 && cx < x0 + side &&
                    cy > y0 && cy < y0 + side) {
                    matched[i] = found = true;
                }
            }
            EXPECT_TRUE(found) << drawn.want_text;
        }
    }
}

// Segments are encoded in the order listed. An ECI segment carries its number as the third member
// and sets the character set for the byte segments after it.
struct TextCase {
    const char* name;
    std::vector<QrSegment> segments;
    std::optional<std::string> want; // none: the code is not listed
};

// Shift-JIS: 日本語 93FA 967B 8CEA, 漢字 8ABF 8E9A, こんにちは 82B1 82F1 82C9 82BF 82CD.
const TextCase kTextCases[] = {
    {"Kanji mode", {{QrMode::Kanji, "\x93\xfa\x96\x7b\x8c\xea"}}, "日本語"},
    {"Kanji mode, then digits",
     {{QrMode::Kanji, "\x8a\xbf\x8e\x9a"}, {QrMode::Numeric, "2024"}},
     "漢字2024"},
    // zxing-cpp's own guess reads "£1" and capital accented letters as Shift-JIS.
    {"Latin-1 bytes without ECI, the default",
     {{QrMode::Byte, "Gr\xfc\xdf"
                     "e \xa3"
                     "10"}},
     "Grüße £10"},
    {"capital accented Latin-1 without ECI", {{QrMode::Byte, "\xc0\xc9\xce"}}, "ÀÉÎ"},
    {"UTF-8 bytes without ECI", {{QrMode::Byte, "Grüße 東京"}}, "Grüße 東京"},
    {"Shift-JIS bytes without ECI",
     {{QrMode::Byte, "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd"}},
     "こんにちは"},
    {"ECI 3, Latin-1", {{QrMode::Eci, {}, 3}, {QrMode::Byte, "Caf\xe9"}}, "Café"},
    {"ECI 3 wins over bytes that look like UTF-8",
     {{QrMode::Eci, {}, 3}, {QrMode::Byte, "\xc3\xa9"}},
     "Ã©"},
    {"ECI 20, Shift-JIS", {{QrMode::Eci, {}, 20}, {QrMode::Byte, "\x93\xfa\x96\x7b"}}, "日本"},
    {"ECI 26, UTF-8", {{QrMode::Eci, {}, 26}, {QrMode::Byte, "Привет"}}, "Привет"},
    {"bytes before the first ECI are Latin-1",
     {{QrMode::Byte, "\xe9"}, {QrMode::Eci, {}, 26}, {QrMode::Byte, "\xc3\xa9"}},
     "éé"},
    {"ECI 26 with bytes that are not UTF-8",
     {{QrMode::Eci, {}, 26},
      {QrMode::Byte, "A\xff"
                     "B"}},
     std::nullopt},
    {"unknown ECI", {{QrMode::Eci, {}, 999}, {QrMode::Byte, "AB"}}, std::nullopt},
};

TEST(DecodeQrCodes, ReadsEachSegmentInItsCharacterSet) {
    for (const auto& c : kTextCases) {
        SCOPED_TRACE(c.name);
        const QrModules modules = encode_qr_segments(c.segments);
        ASSERT_GT(modules.size(), 0u);
        // Eight modules of quiet zone at 4 px plus 20 px to spare. Drawn at 26, the code has 26 px
        // free on every side: 21 modules give an image of 136 px, and 136 − 26 − 84 = 26.
        const std::uint32_t side = (modules.size() + 8) * 4 + 20;
        auto image = blank_image(side, side, kWhite);
        draw_qr(image, modules, 26, 26, 4);
        const auto codes = decode_qr_codes(std::move(image));
        // Bytes that do not fit their declared set, or a set that is unknown, make the whole code
        // disappear from the list; no damaged or partial text is returned.
        if (!c.want) {
            EXPECT_TRUE(codes.empty());
            continue;
        }
        ASSERT_EQ(codes.size(), 1u);
        EXPECT_EQ(codes[0].text, *c.want);
    }
}

// Modules three times taller than wide fail the detector's vertical check, so only the
// whole-image reader finds this code, and only while the image is within its pixel limit.
TEST(DecodeQrCodes, StretchedCodeNeedsTheWholeImageReader) {
    const auto modules = encode_qr("stretched");
    // Both images hold the same code at the same place and differ only in width, so a different
    // result can only come from the image size.
    struct Case {
        const char* name;
        std::uint32_t width;
        std::size_t want;
    };
    const Case cases[] = {{"1000 × 1200, within the limit", 1000, 1},
                          {"1300 × 1200, over it", 1300, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = blank_image(c.width, 1200, kWhite);
        for (std::uint32_t row = 0; row < modules.size(); ++row) {
            for (std::uint32_t column = 0; column < modules.size(); ++column) {
                // Each module becomes 2 × 6 px: column 1, row 1 starts at (102, 106).
                if (modules.dark(column, row))
                    fill_rect(image, 100 + 2 * column, 100 + 6 * row, 2, 6, kBlack);
            }
        }
        EXPECT_EQ(decode_qr_codes(std::move(image)).size(), c.want);
    }
}

TEST(RecognizeQrText, JoinsTextsWithABlankLineOrFails) {
    auto two = blank_image(420, 200, kWhite);
    draw_qr(two, "left", 30, 40, 5);
    draw_qr(two, "right", 260, 40, 5);
    const auto joined = recognize_qr_text(std::move(two));
    ASSERT_TRUE(joined);
    // The order in which codes are found is not fixed here, so either order passes; the blank line
    // between them is required.
    EXPECT_TRUE(*joined == "left\n\nright" || *joined == "right\n\nleft") << *joined;

    // These cases differ in how they fail inside the decoder, yet the caller must get the same
    // message for each. The last one claims 5 × 5 pixels, which need 100 bytes, but holds 3.
    struct Empty {
        const char* name;
        image::BgraImage image;
    };
    Empty empties[] = {
        {"no pixels", image::BgraImage{}},
        {"one pixel", blank_image(1, 1, kBlack)},
        {"20 × 20, only the whole-image reader", blank_image(20, 20, kWhite)},
        {"20 wide and tall", blank_image(20, 600, kWhite)},
        {"blank", blank_image(300, 300, kWhite)},
        {"size not matching the buffer", image::BgraImage{{0, 0, 0}, 0, 5, 5}},
    };
    // The loop takes a non-const reference because each image is moved out of the table.
    for (auto& c : empties) {
        SCOPED_TRACE(c.name);
        const auto text = recognize_qr_text(std::move(c.image));
        ASSERT_FALSE(text);
        EXPECT_EQ(text.error().message().zh, "未识别到二维码，请扩大选区并保留二维码周围空白");
    }
}

TEST(PushUniqueQrCode, DropsOnlyTheSameTextAtTheSamePlace) {
    // Corners run clockwise from the top left, so the centre is (x + side / 2, side / 2). For x 49
    // and side 100 that is (99, 50), which is 49 from the first code's centre.
    const auto square = [](std::string text, float x, float side) {
        return DecodedQrCode{std::move(text),
                             {{{x, 0}, {x + side, 0}, {x + side, side}, {x, side}}},
                             std::nullopt};
    };
    struct Case {
        const char* name;
        DecodedQrCode code;
        std::size_t want_size;
    };
    // The first code's centre is (50, 50); the new code's perimeter is 400, so "near" means a
    // Manhattan distance under 50.
    const Case cases[] = {
        {"same text, 49 away", square("a", 49, 100), 1},
        {"same text, 50 away", square("a", 50, 100), 2},
        {"other text, same place", square("b", 0, 100), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list for each case, so that a code kept by one case cannot count as a duplicate
        // in the next.
        std::vector<DecodedQrCode> list{square("a", 0, 100)};
        push_unique_qr_code(list, c.code);
        EXPECT_EQ(list.size(), c.want_size);
    }
}

} // namespace
} // namespace brivanta::barcode
