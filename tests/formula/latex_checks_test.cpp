/*
 * Runs prepare_formula_latex and the small readers beside it over literal inputs. A table pairs
 * each source with either its prepared body or the English text of its refusal, and one loop
 * checks both outcomes. Separate tests take the length limit after CJK text is wrapped, and the
 * readers' end offsets and blank checks.
 */
#include <gtest/gtest.h>

#include "formula/latex_checks.hpp"

namespace brivanta::formula {
namespace {

// These are compared whole with the English side of the error, so a wording change in the checks
// has to be repeated here.
const std::string kTooLong = "The formula is too long; recognize smaller parts";
const std::string kDelimiters = "Formula delimiters are incomplete or mixed with other content; review the source";
const std::string kEmpty = "No formula was recognized";
const std::string kUnbalanced = "Formula braces or environments are incomplete; review the LaTeX";
const std::string kUnescaped = "The formula contains unescaped delimiters; review the source";
const std::string kCommands = "The formula contains non-mathematical commands; remove them and retry";
const std::string kEnvironments = "Only math environments are supported; remove document or other content";
const std::string kBraceLabel = "A brace label is attached to empty spacing; check its association against the image";

TEST(PrepareFormulaLatex, UnwrapsChecksAndSetsCjkAsText) {
    struct Case {
        std::string source;
        std::string prepared;  // empty when refused
        // An empty message selects the success branch in the loop below, so a refused case must
        // name its text.
        std::string message;
    };
    // In $a\$b$ the inner dollar is escaped and stays in the body, while in $a\\$b$ the two
    // backslashes pair up and leave the dollar bare, so the source is refused. Brace nesting
    // passes at 64 levels and fails at 65; length passes at 16,000 letters and fails at 16,001.
    // The control byte case is split into two literals because b is a hex digit and would join the
    // \x01 escape.
    const Case cases[] = {
        {"```latex\n$$ x $$\n```", "x", ""},
        {" \xEF\xBB\xBF \\[ \\frac{a^2}{b} \\] ", "\\frac{a^2}{b}", ""},
        {"\\( \\sqrt{x} \\)", "\\sqrt{x}", ""},
        {"$a$ and $b$", "", kDelimiters},
        {"$a\\$b$", "a\\$b", ""},
        {"$a\\\\$b$", "", kDelimiters},
        {"\\frac{1}{2}", "\\frac{1}{2}", ""},
        {"x^{2", "", kUnbalanced},
        {"x}", "", kUnbalanced},
        {"\\left( x \\right)", "\\left( x \\right)", ""},
        {"\\right)", "", kUnbalanced},
        {"\\middle|", "", kUnbalanced},
        {"\\left( a \\middle| b \\right)", "\\left( a \\middle| b \\right)", ""},
        {"\\begin{aligned} a \\end{aligned}", "\\begin{aligned} a \\end{aligned}", ""},
        {"\\begin{document}", "", kEnvironments},
        {"\\begin{align} a \\end{aligned}", "", kUnbalanced},
        {"\\begin{BMATRIX} a \\end{BMATRIX}", "", kEnvironments},
        {"\\begin{pmatrix} a", "", kUnbalanced},
        {"\\Input{x}", "", kCommands},
        {"\\pdfliteral{}", "", kCommands},
        {"\\HTMLclass{a}{b}", "", kCommands},
        {"\\text{50%}", "", kUnescaped},
        {"a`b", "", kUnescaped},
        {"a \\[ b", "", kDelimiters},
        {"\\underbrace{\\hspace{1em}}_{n}", "", kBraceLabel},
        {"\\overbrace{ }^{k}", "", kBraceLabel},
        {"\\underbrace{\\phantom*{x}\\,~{}}_{n}", "", kBraceLabel},
        {"\\underbrace{a+b}_{n}", "\\underbrace{a+b}_{n}", ""},
        {"\\underbrace{\\hspace}_{n}", "\\underbrace{\\hspace}_{n}", ""},
        {"x=速度", "x=\\text{速度}", ""},
        {"\\text{速度}", "\\text{速度}", ""},
        {"\\frac{速}{度}+密度", "\\frac{速}{度}+\\text{密度}", ""},
        {"$$  $$", "", kEmpty},
        {"```md\nx\n```", "", kDelimiters},
        {"```latex\nx", "", kDelimiters},
        {"a\x01" "b", "", kUnbalanced},
        {"a\\", "", kUnbalanced},
        {std::string(65, '{') + std::string(65, '}'), "", kUnbalanced},
        {std::string(64, '{') + std::string(64, '}'), std::string(64, '{') + std::string(64, '}'), ""},
        {std::string(16'000, 'x'), std::string(16'000, 'x'), ""},
        {std::string(16'001, 'x'), "", kTooLong},
    };
    for (const auto& c : cases) {
        // Cut to 60 bytes so that a failure in the 16,000 letter cases does not flood the log.
        SCOPED_TRACE(c.source.substr(0, 60));
        const auto prepared = prepare_formula_latex(c.source);
        if (c.message.empty()) {
            ASSERT_TRUE(prepared) << prepared.error().message().en;
            EXPECT_EQ(*prepared, c.prepared);
        } else {
            ASSERT_FALSE(prepared) << *prepared;
            EXPECT_EQ(prepared.error().message().en, c.message);
        }
    }
}

TEST(PrepareFormulaLatex, WrappingCanPushPastTheLengthLimit) {
    // 15,995 letters and 5 CJK characters fit; their \text{…} wrapper adds 7 characters.
    const std::string source = std::string(15'995, 'x') + "速速速速速";
    // The wrapped text would be 15,995 + 5 + 7 = 16,007 characters, over the 16,000 that the table
    // accepts.
    const auto prepared = prepare_formula_latex(source);
    ASSERT_FALSE(prepared);
    EXPECT_EQ(prepared.error().message().en, kTooLong);
}

TEST(LatexReaders, ReadNamesArgumentsAndBlankBases) {
    // The second value is the index just past the name: the backslash and four letters of \frac
    // end at 5.
    EXPECT_EQ(read_latex_command_name("\\frac{a}", 0), std::pair(std::string_view("frac"), std::size_t{5}));
    EXPECT_EQ(read_latex_command_name("a\\{b", 1), std::pair(std::string_view("{"), std::size_t{3}));
    EXPECT_EQ(read_latex_command_name("a\\", 1), std::pair(std::string_view(), std::size_t{2}));
    // The outer brace opens at 2, the escaped one at 7 does not close it, the inner pair spans 9
    // to 11 and the match is at 13, so reading resumes at 14, on the x.
    const auto argument = read_braced_argument("  { a \\} {b} }x", 0);
    ASSERT_TRUE(argument);
    EXPECT_EQ(argument->first, " a \\} {b} ");
    EXPECT_EQ(argument->second, 14u);
    EXPECT_FALSE(read_braced_argument(" x{a}", 0));
    EXPECT_FALSE(read_braced_argument("{a", 0));
    for (const char* blank : {"", " \u3000 ", "\\quad\\qquad\\hfill\\enspace\\ ", "\\hspace*{2em}\\vphantom{X}"}) {
        EXPECT_TRUE(is_blank_brace_base(blank)) << blank;
    }
    // \phantom and \hspace count as blank only with a braced argument, and the capital in \Quad
    // makes it another command.
    for (const char* visible : {"a", "\\Quad", "\\phantom", "\\hspace x"}) {
        EXPECT_FALSE(is_blank_brace_base(visible)) << visible;
    }
    EXPECT_TRUE(is_math_environment("Bmatrix"));
    EXPECT_FALSE(is_math_environment("bMatrix"));
}

}  // namespace
}  // namespace brivanta::formula
