/*
 * Checks how QR codes that carry one message in several parts are put together again. Two tests
 * split a real message, draw chosen parts side by side and decode the picture; the third calls the
 * joining step directly on codes made by hand. A complete set must come back as one plain code,
 * and an incomplete one must keep its sequence data so that the display text can say so.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "barcode/qr/decoding.hpp"
#include "barcode/qr/structured_append.hpp"
#include "selftest/qr_fixture.hpp"

namespace brivanta::barcode {
namespace {

using namespace selftest;

// A message too long for one version-2 code, so libqrencode splits it over several.
const std::string kMessage = "https://example.com/structured-append/" + std::string(60, 'x') + "/end";

// The given parts of the split message, side by side on a white image, in the order listed.
image::BgraImage draw_parts(const std::vector<QrModules>& parts, const std::vector<std::size_t>& which) {
    constexpr std::uint32_t kModule = 4;
    // Four modules of quiet zone on each side: a 25-module part gives a 132 px cell, with codes
    // starting at x 16, 148 and so on. The first part's size serves for them all, so the parts
    // must be equally large and the list not empty.
    const std::uint32_t cell = (parts.front().size() + 8) * kModule;
    auto image = blank_image(cell * static_cast<std::uint32_t>(which.size()), cell, kWhite);
    for (std::size_t i = 0; i < which.size(); ++i)
        draw_qr(image, parts[which[i]], static_cast<std::uint32_t>(i) * cell + 4 * kModule, 4 * kModule, kModule);
    return image;
}

TEST(StructuredAppend, AllPartsInAnyOrderReadAsTheOneMessage) {
    const auto parts = encode_qr_structured(kMessage, 2);
    ASSERT_GE(parts.size(), 2u);
    std::vector<std::size_t> reversed;
    // The test and decrement in one condition lets an unsigned index reach 0 without wrapping
    // round inside the loop.
    for (std::size_t i = parts.size(); i-- > 0;) reversed.push_back(i);
    const auto codes = decode_qr_codes(draw_parts(parts, reversed));
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].text, kMessage);
    EXPECT_FALSE(codes[0].sequence);
    EXPECT_EQ(qr_code_display_text(codes[0]), kMessage);
}

TEST(StructuredAppend, APartAloneSaysItIsOnlyAPart) {
    const auto parts = encode_qr_structured(kMessage, 2);
    ASSERT_GE(parts.size(), 2u);
    const auto codes = decode_qr_codes(draw_parts(parts, {1}));
    ASSERT_EQ(codes.size(), 1u);
    ASSERT_TRUE(codes[0].sequence);
    // The stored index counts from 0 while the displayed one counts from 1, hence "2/" below.
    EXPECT_EQ(codes[0].sequence->index, 1);
    EXPECT_EQ(codes[0].sequence->count, static_cast<int>(parts.size()));
    EXPECT_NE(kMessage.find(codes[0].text), std::string::npos);
    EXPECT_LT(codes[0].text.size(), kMessage.size());
    const std::string shown = qr_code_display_text(codes[0]);
    EXPECT_NE(shown.find("2/" + std::to_string(parts.size())), std::string::npos) << shown;
    EXPECT_NE(shown.find("structured-append code"), std::string::npos) << shown;
}

// The joined code takes the place of its group's first member: B, plain, A, B, x becomes AB,
// plain, x. Parts are ordered by index, not by position, and the second B is dropped.
TEST(StructuredAppend, JoiningKeepsOtherCodesAndDropsASecondReadingOfAPart) {
    const auto part = [](int index, int count, std::string id, std::string text) {
        DecodedQrCode code;
        code.text = std::move(text);
        code.sequence = DecodedQrCode::SequencePart{index, count, std::move(id)};
        return code;
    };
    DecodedQrCode plain;
    plain.text = "plain";
    std::vector<DecodedQrCode> codes{part(1, 2, "a", "B"), plain, part(0, 2, "a", "A"), part(1, 2, "a", "B"),
                                     part(0, 3, "b", "x")};
    join_structured_append(codes);
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0].text, "AB");
    EXPECT_FALSE(codes[0].sequence);
    EXPECT_EQ(codes[1].text, "plain");
    EXPECT_EQ(codes[2].text, "x");
    // Group "b" has one of its three parts, so it stays a part.
    EXPECT_TRUE(codes[2].sequence);
}

} // namespace
} // namespace brivanta::barcode
