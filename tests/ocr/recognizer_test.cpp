/*
 * Checks the steps around the line recognition model: turning class scores into text with a score
 * and step ranges, splitting characters into words, and deciding whether a line is upside down. No
 * model runs; small score tables are built by hand, one row per step and one column per class.
 * Class numbers in the tests follow the order of the shared dictionary, so reordering it changes
 * the expected texts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ocr/ppocr/recognizer.hpp"

namespace brivanta::ocr::ppocr {
namespace {

// Rows of class scores from one class index per step (the others 0).
std::vector<float> one_hot(const std::vector<std::uint64_t>& classes, std::uint64_t class_count) {
    // The table is row by row, so step t and class c sit at t * class_count + c. Each class index
    // must be below class_count, or the write leaves its row.
    std::vector<float> values(classes.size() * class_count, 0.0f);
    for (std::size_t t = 0; t < classes.size(); ++t)
        values[t * class_count + classes[t]] = 0.9f;
    return values;
}

const std::vector<std::string> kDictionary{"a", "b", "x", "中"}; // classes 1..4, space = 5

TEST(CtcDecoding, RepeatsBlanksAndMovedBoundaries) {
    // A repeated class collapses unless a blank separates it: steps 0-1 give one "a", the blank at
    // 2 lets step 3 give another, and steps 4-5 give "b".
    const auto values = one_hot({1, 1, 0, 1, 2, 2}, 6);
    const LineReading reading = decode_ctc(values.data(), 6, 6, kDictionary);
    EXPECT_EQ(reading.text, "aab");
    ASSERT_EQ(reading.chars.size(), 3u);
    ASSERT_TRUE(reading.spans);
    EXPECT_EQ((*reading.spans)[1].first_step, 3u); // spans keep the decoded steps
    EXPECT_EQ((*reading.spans)[1].end_step, 4u);
    EXPECT_EQ((*reading.spans)[2].byte_start, 2u);
    // The character ranges are wider than the decoded spans and overlap: the second "a" was
    // decoded at step 3 alone but gets steps 2 to 5.
    const std::pair<std::uint64_t, std::uint64_t> want[] = {{0, 3}, {2, 5}, {4, 6}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reading.chars[i].first_step, want[i].first);
        EXPECT_EQ(reading.chars[i].end_step, want[i].second);
    }
    EXPECT_FLOAT_EQ(reading.score, 0.9f);
}

TEST(CtcDecoding, ProbabilitiesPassAndLogitsGoThroughSoftmax) {
    const float probabilities[] = {0.1f, 0.7f, 0.2f, 0, 0, 0};
    EXPECT_FLOAT_EQ(decode_ctc(probabilities, 1, 6, kDictionary).score, 0.7f);
    // A 2 cannot be a probability, so the row goes through softmax: e^2 / (e^2 + 5), about 0.596.
    const float logits[] = {0, 2, 0, 0, 0, 0};
    const float expected = 1.0f / (1.0f + 5.0f * std::exp(-2.0f));
    EXPECT_NEAR(decode_ctc(logits, 1, 6, kDictionary).score, expected, 1e-6);
}

TEST(CtcDecoding, TrimsOuterSpacesOnly) {
    const auto values = one_hot({5, 3, 5, 3, 5}, 6);
    const LineReading reading = decode_ctc(values.data(), 5, 6, kDictionary);
    EXPECT_EQ(reading.text, "x x");
    // Only blanks were decoded, so there is nothing to average and the score is exactly 0.
    const auto blank = one_hot({0, 0}, 6);
    const LineReading empty = decode_ctc(blank.data(), 2, 6, kDictionary);
    EXPECT_TRUE(empty.chars.empty());
    EXPECT_EQ(empty.score, 0.0f);
}

TEST(CtcDecoding, KeepsAWordSpaceTheModelGaveWhereTheInkShowsAGap) {
    // Two characters over 8 steps (steps 0-1 and 6-7), blank in between with some space
    // probability at step 3; 32 input columns, 4 a step, at a model height of 20 rows (a word gap
    // is then at least 3 columns).
    struct Case {
        const char* name;
        std::uint64_t left, right;        // classes
        float space;                      // space probability in the blank steps
        std::uint64_t gap_first, gap_end; // the ink-free columns between them
        const char* text;
    };
    // The gap of 12 columns passes the minimum of 3, while 14 to 16 is only 2. Both the ink gap
    // and enough space probability are needed, and even then two Chinese characters stay together.
    const Case cases[] = {
        {"space given, word gap", 1, 2, 0.2f, 10, 22, "a b"},
        {"space given, letter gap", 1, 2, 0.2f, 14, 16, "ab"},
        {"no space given, word gap", 1, 2, 0.01f, 10, 22, "ab"},
        {"chinese then latin", 4, 3, 0.2f, 10, 22, "中 x"},
        {"two chinese characters", 4, 4, 0.2f, 10, 22, "中中"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> values(8 * 6, 0.0f);
        for (std::uint64_t t = 0; t < 8; ++t) {
            float* row = values.data() + t * 6;
            if (t < 2 || t >= 6) {
                row[t < 2 ? c.left : c.right] = 0.9f;
            } else {
                // At step 3 blank still wins with 0.8 against 0.2, so picking the best class alone
                // would lose the space.
                row[0] = 1.0f - (t == 3 ? c.space : 0.0f);
                row[5] = t == 3 ? c.space : 0.0f;
            }
        }
        InkColumns ink{std::vector<bool>(32, false), 32, 20};
        for (std::uint64_t j = c.gap_first; j < c.gap_end; ++j)
            ink.blank[j] = true;
        const LineReading reading = decode_ctc(values.data(), 8, 6, kDictionary, &ink);
        EXPECT_EQ(reading.text, c.text);
        // A space put back is not a character the model chose: the score stays its own.
        EXPECT_FLOAT_EQ(reading.score, 0.9f);
        // A space put back must add a span as well, so the two lists stay parallel.
        ASSERT_TRUE(reading.spans);
        EXPECT_EQ(reading.spans->size(), reading.chars.size());
    }
}

TEST(WordSplitting, LatinRunsStayTogetherOtherCharactersStandAlone) {
    struct Case {
        const char* name;
        std::vector<std::string> chars;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"space and mark",
         {"H", "e", "l", "l", "o", " ", "w", "o", "r", "l", "d", "!"},
         {"Hello", "world", "!"}},
        {"apostrophe", {"d", "o", "n", "'", "t"}, {"don't"}},
        {"hyphen", {"e", "-", "m", "a", "i", "l"}, {"e-mail"}},
        {"chinese", {"中", "文"}, {"中", "文"}},
        {"latin after chinese", {"中", "a", "b"}, {"中", "ab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CtcChar> chars;
        // Each character takes one step, in order; only the characters themselves decide the split
        // here.
        for (std::size_t i = 0; i < c.chars.size(); ++i)
            chars.push_back({c.chars[i], i, i + 1, 1.0f});
        std::vector<std::string> words;
        for (const auto& piece : split_line_words(chars))
            words.push_back(piece.text);
        EXPECT_EQ(words, c.words);
    }
}

TEST(Orientation, PiecesAndDecision) {
    const LineModelShape shape{80, 160, 48, 0, OcrProfile::Tiny};
    struct Case {
        std::uint64_t width, height;
        std::uint32_t count, piece_width;
    };
    // The count grows with the aspect ratio but slowly: 5:1 gives 1 piece, 50:1 gives 7, and 500:1
    // only 8.
    for (const Case& c : {Case{200, 40, 1, 160}, Case{1000, 20, 7, 160}, Case{5000, 10, 8, 160},
                          Case{100, 40, 1, 160}}) {
        SCOPED_TRACE(c.width);
        const auto pieces = orientation_pieces(c.width, c.height, shape);
        EXPECT_EQ(pieces.count, c.count);
        EXPECT_EQ(pieces.width, c.piece_width);
        // The last piece ends exactly at the end of the line.
        EXPECT_NEAR(pieces.step * (pieces.count - 1) + pieces.fraction,
                    pieces.count == 1 ? pieces.fraction : 1.0, 1e-9);
    }
    // The second score must win clearly: 0.95 flips the line, while 0.88 against 0.12 does not.
    EXPECT_TRUE(orientation_is_flipped(0.05f, 0.95f));
    EXPECT_FALSE(orientation_is_flipped(0.12f, 0.88f));
}

} // namespace
} // namespace brivanta::ocr::ppocr
