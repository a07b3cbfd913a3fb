/*
 * Checks how decoded character spans become graphemes with horizontal positions, and when stored
 * positions may be reused. Hand-written spans test grouping and placement by themselves; a
 * rendered image then goes through the local engine, whose line detail must fit the line and words
 * it came with.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "ocr/ppocr/engine.hpp"
#include "ocr/recognition_graphemes.hpp"

namespace brivanta::ocr {
namespace {

TEST(LineGraphemes, PlacesGraphemesAlongTheLine) {
    // Each span holds a byte range, then a step range. Over 4 steps the first character ends at
    // 2/4 = 0.5 and the second at 4/4 = 1.
    const std::vector<CtcCharSpan> chars{{0, 1, 0, 2}, {1, 2, 2, 4}};
    const auto graphemes = group_char_spans_into_graphemes("ab", chars);
    ASSERT_TRUE(graphemes);
    const auto positions = place_line_graphemes(*graphemes, chars, 4, 10, 10);
    ASSERT_TRUE(positions);
    EXPECT_DOUBLE_EQ((*positions)[0].to, 0.5);
    EXPECT_DOUBLE_EQ((*positions)[1].to, 1.0);
    EXPECT_FALSE(
        place_line_graphemes(*graphemes, chars, 4, 5, 10)); // every fraction doubles past 1

    struct Case {
        const char* name;
        std::string text;
        std::vector<CtcCharSpan> chars;
        bool valid;
    };
    // Spans must cover the text without gaps, keep their steps apart and stay within one grapheme.
    // The reverse is allowed: "e" and its two-byte accent are two spans forming one grapheme.
    const Case cases[] = {
        {"gap in the text", "abc", {{0, 1, 0, 1}, {2, 3, 1, 2}}, false},
        {"overlapping steps", "ab", {{0, 1, 0, 3}, {1, 2, 2, 4}}, false},
        {"span across clusters", "ab", {{0, 2, 0, 4}}, false},
        {"letter and its accent", "e\xCC\x81x", {{0, 1, 0, 1}, {1, 3, 1, 2}, {3, 4, 2, 3}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(group_char_spans_into_graphemes(c.text, c.chars).has_value(), c.valid);
    }
    EXPECT_FALSE(
        group_char_spans_into_graphemes(std::string(4097, 'a'), std::vector<CtcCharSpan>(1)));
}

TEST(LineGraphemes, LocalEngineAttachesDetailsThatFollowTheLine) {
    const auto image =
        selftest::render_text_fixture("Brivanta 2026", 800, 160, 56, selftest::FixtureBackground::Opaque);
    ASSERT_TRUE(image);
    core::CancelSource token;
    const auto result = ppocr::recognize_text_local(
        {image->pixels.data(), image->pixels.size(), image->width, image->height}, OcrProfile::Tiny,
        test_fixtures::engine_environment(), token);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->lines.size(), 1u);
    const OcrLine& line = result->lines[0];
    ASSERT_TRUE(line.detail);
    // These pointers refer into result->words, so the result must stay alive and its word list
    // unchanged while they are used.
    std::vector<const OcrWord*> words;
    for (const auto& word : result->words)
        words.push_back(&word);
    const auto positions = reuse_line_grapheme_geometry(*line.detail, 0, line, words);
    ASSERT_TRUE(positions);
    // The text is ASCII, so its 13 bytes, space included, are 13 graphemes.
    EXPECT_EQ(positions->size(), std::string("Brivanta 2026").size());
    for (std::size_t i = 1; i < positions->size(); ++i)
        EXPECT_LE((*positions)[i - 1].from, (*positions)[i].from);

    // The edit keeps the length at 13, so the refusal must come from comparing content, not just
    // size.
    OcrLine edited = line;
    edited.text[0] = 'b';
    EXPECT_FALSE(reuse_line_grapheme_geometry(*line.detail, 0, edited, words));
}

} // namespace
} // namespace brivanta::ocr
