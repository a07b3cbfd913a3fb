#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markdown/math_scan.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::markdown {
namespace {

constexpr char kNotClosed[] = "Math delimiters are not closed; the source is preserved";
constexpr char kEmpty[] = "Math delimiters are empty; the source is preserved";
constexpr char kNoOpening[] = "A closing math delimiter has no opening delimiter; the source is preserved";

class MathScanTest : public ::testing::Test {
protected:
    void SetUp() override { settings::resolve_ui_language(settings::UiLanguage::english); }
};

// A formula as the test reads it: its content and whether it is shown on its own line.
struct Formula {
    std::string content;
    bool display = false;
    friend bool operator==(const Formula&, const Formula&) = default;
};

struct Note {
    std::string message;
    std::size_t start = 0, end = 0;
    friend bool operator==(const Note&, const Note&) = default;
};

TEST_F(MathScanTest, FindsTheFormulasAndNotesEveryDelimiterThatKeptItsSource) {
    struct Case {
        std::string text;
        std::vector<Formula> formulas;
        std::vector<Note> notes;
    };
    const Case cases[] = {
        {"", {}, {}},
        {"$x$", {{"x", false}}, {}},
        {"$$x$$", {{"x", true}}, {}},
        {"\\[x\\]", {{"x", true}}, {}},
        {"a \\(b^2\\) c", {{"b^2", false}}, {}},
        // Amounts of money: neither dollar is a formula, and neither gets a note.
        {"Price $5 and $6", {}, {}},
        {"Price $.5", {}, {}},
        // White space inside the delimiters, or a digit after the closing one.
        {"$ x$", {}, {{kNotClosed, 0, 1}, {kNotClosed, 3, 4}}},
        {"$x $", {}, {{kNotClosed, 0, 1}, {kNotClosed, 3, 4}}},
        {"$x$5", {}, {{kNotClosed, 0, 1}}},
        // A closing double dollar next to another dollar is refused.
        {"$$$x$$$", {}, {{kNotClosed, 0, 2}, {kNotClosed, 2, 3}, {kNotClosed, 4, 6}, {kNotClosed, 6, 7}}},
        // The opening backslash is itself escaped; its closing has no opening.
        {"\\\\(x\\)", {}, {{kNoOpening, 4, 6}}},
        {"$$ $$", {}, {{kEmpty, 0, 5}}},
        // A blank line ends an inline formula, not a display one.
        {"$a\n\nb$", {}, {{kNotClosed, 0, 1}, {kNotClosed, 5, 6}}},
        {"$$a\n\nb$$", {{"a\n\nb", true}}, {}},
        {"\\$x$", {}, {{kNotClosed, 3, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto scan = scan_math_spans(c.text, {});
        ASSERT_TRUE(scan) << scan.error().message().en;
        std::vector<Formula> formulas;
        for (const auto& span : scan->spans) {
            ASSERT_LE(span.start, span.end);
            if (span.valid) formulas.push_back({c.text.substr(span.content_start, span.content_end - span.content_start), span.display});
        }
        EXPECT_EQ(formulas, c.formulas);
        std::vector<Note> notes;
        for (const auto& note : scan->notes) notes.push_back({note.message, note.start, note.end});
        EXPECT_EQ(notes, c.notes);
    }
}

TEST_F(MathScanTest, ProtectedRangesNeverHoldOrCutAFormula) {
    // `$a$` in code (bytes 1 to 4), then a formula that would have to close inside the code.
    const std::string text = "`$a$` $b `$` $c$";
    const auto scan = scan_math_spans(text, {{13, 16}, {0, 5}, {9, 12}});
    ASSERT_TRUE(scan);
    std::vector<std::string> formulas;
    for (const auto& span : scan->spans) {
        if (span.valid) formulas.push_back(text.substr(span.content_start, span.content_end - span.content_start));
    }
    EXPECT_TRUE(formulas.empty());
    ASSERT_EQ(scan->notes.size(), 1u);
    EXPECT_EQ(scan->notes[0].start, 6u);  // the `$` before b finds no closing before the code
}

TEST_F(MathScanTest, MaskingKeepsOffsetsAndLeavesTheParserOnlyLettersBetweenDollars) {
    const std::string text = "é \\(a+b\\) $$\\frac{1}{2}$$ \\) $9";
    const auto scan = scan_math_spans(text, {});
    ASSERT_TRUE(scan);
    const auto masked = mask_math_spans(text, scan->spans);
    ASSERT_EQ(masked.size(), text.size());
    // é is two bytes; each span becomes x between its own kind of dollars, the rest stays.
    EXPECT_EQ(masked, "é $xxxxx$ $$xxxxxxxxxxx$$ xx x9");
}

TEST_F(MathScanTest, AnOverlongScanIsRefusedAsTooComplex) {
    // Each `\(` searches to the end of the text for a closing that never comes.
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "\\(";
    const auto scan = scan_math_spans(text, {});
    ASSERT_FALSE(scan);
    EXPECT_EQ(scan.error().message().en, "The document structure is too complex; split it into smaller parts");
    // Many short spans are fine while at most 16,383 stand before a position.
    std::string spans;
    for (int i = 0; i < 16'383; ++i) spans += "$a$ ";
    EXPECT_TRUE(scan_math_spans(spans, {}));
    EXPECT_FALSE(scan_math_spans(spans + "$b$ ", {}));
}

}  // namespace
}  // namespace brivanta::markdown
