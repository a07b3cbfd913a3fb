/*
 * Checks which recognised text blocks are worth translating and which text outlines count as
 * skewed. Classification looks at the text, the target language tag and a rotation flag.
 */
#include <gtest/gtest.h>

#include "translate/translation_screening.hpp"

namespace brivanta::translate {
namespace {

TEST(TranslationScreening, ClassifiesBlocks) {
    using Kind = TranslationTextKind;
    struct Case {
        const char* text;
        const char* tag;
        Kind kind;
    };
    // A dot between letters marks a file name, so "config.yaml." is code while "Hello." is prose.
    // Kana make a text Japanese, not Chinese. "Bonjour" is still translated for "fr", since Latin
    // letters alone do not prove French.
    const Case cases[] = {
        {"2024-05-01 12:30", "zh", Kind::NumbersOrSymbols},
        {"¥ 1,000", "zh", Kind::NumbersOrSymbols},
        {"see HTTPS://example.org", "zh", Kind::CodeOrLinks},
        {"WWW.example.org", "zh", Kind::CodeOrLinks},
        {"$ make install", "zh", Kind::CodeOrLinks},
        {"config.yaml.", "zh", Kind::CodeOrLinks},
        {"Hello.", "zh", Kind::Translate},
        {"user_name", "zh", Kind::CodeOrLinks},
        {"foo(bar);", "zh", Kind::CodeOrLinks},
        {"Hello world", " EN-us", Kind::AlreadyInTargetLanguage},
        {"Hello world", "zh", Kind::Translate},
        {"東京タワー", "ja", Kind::AlreadyInTargetLanguage},
        {"東京タワー", "zh", Kind::Translate},
        {"中文abc", "zh", Kind::Translate},
        {"中文测试", "zh-Hans", Kind::AlreadyInTargetLanguage},
        {"안녕하세요", "ko", Kind::AlreadyInTargetLanguage},
        {"Bonjour", "fr", Kind::Translate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(classify_text_for_translation({c.text, false}, c.tag), c.kind);
    }
    // The flag decides even though the text alone would be translated.
    EXPECT_EQ(classify_text_for_translation({"Hello", true}, "zh"), Kind::RotatedOrVertical);
}

// Over a width of 100, a rise of 12 is accepted and 13 is not. The third outline is level but its
// top edge runs right to left.
TEST(TranslationScreening, SkewedQuads) {
    EXPECT_FALSE(quad_is_skewed({ocr::OcrPoint{0, 0}, {100, 12}, {100, 32}, {0, 20}}));
    EXPECT_TRUE(quad_is_skewed({ocr::OcrPoint{0, 0}, {100, 13}, {100, 33}, {0, 20}}));
    EXPECT_TRUE(quad_is_skewed({ocr::OcrPoint{100, 0}, {0, 0}, {0, 20}, {100, 20}}));
}

} // namespace
} // namespace brivanta::translate
