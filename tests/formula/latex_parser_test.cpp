/*
 * Parses short LaTeX strings and inspects the node list that comes back. One table checks only
 * acceptance and the refusal message; the other tests unpack the variant in each node to check
 * scripts and implied arrays, or go past the depth limit. std::get throws when a node holds
 * another type, so a wrong shape fails the test at that point.
 */
#include "formula/layout/latex_parser.hpp"

#include <gtest/gtest.h>

#include <string>

namespace brivanta::formula {
namespace {

const std::string kSyntax = "This formula syntax cannot be rendered; edit the LaTeX and retry";

TEST(LatexParser, AcceptsPlainFormulasAndRefusesBrokenOnes) {
    struct Case {
        const char* source;
        bool accepted;
    };
    const Case cases[] = {
        {"\\frac{a^2}{b}", true},
        {"\\sqrt[3]{x} + \\left( \\sum_{i=1}^{n} i \\right)", true},
        {"\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}", true},
        {"\\begin{array}{lc} a & b \\end{array}", true},
        {"\\text{面积} = \\pi r^2", true},
        {"\\lim_{x \\to 0} \\frac{\\sin x}{x} = 1", true},
        {"f'(x) \\neq \\not= \\mathbb{R}", true},
        {"\\frac{a}", false},
        {"x^2^3", false},
        {"x_", false},
        {"\\unknowncommand", false},
        {"\\left( x", false},
        {"\\begin{pmatrix} a \\end{bmatrix}", false},
        {"\\begin{document} a \\end{document}", false},
        {"\\text{a^b}", false},
        {"a }", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const auto parsed = parse_latex_math(c.source);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, so the error is
        // read only under the check below.
        EXPECT_EQ(parsed.has_value(), c.accepted);
        if (!parsed) {
            EXPECT_EQ(parsed.error().message().en, kSyntax);
        }
    }
}

// Scripts attach to the atom before them; primes gather into its superscript.
TEST(LatexParser, ScriptsAndPrimesBelongToTheAtomBefore) {
    const auto parsed = parse_latex_math("x_1^2 f''");
    ASSERT_TRUE(parsed) << parsed.error().message().en;
    ASSERT_EQ(parsed->size(), 2u);
    const auto& x = std::get<ScriptsNode>((*parsed)[0].value);
    ASSERT_EQ(x.base.size(), 1u);
    EXPECT_EQ(std::get<SymbolNode>(x.base[0].value).character, U'x');
    // Both must be present before front() is reached through them below.
    ASSERT_TRUE(x.sub && x.sup);
    EXPECT_EQ(std::get<SymbolNode>(x.sub->front().value).character, U'1');
    EXPECT_EQ(std::get<SymbolNode>(x.sup->front().value).character, U'2');
    const auto& f = std::get<ScriptsNode>((*parsed)[1].value);
    ASSERT_TRUE(f.sup);
    // Each prime is its own node, so f'' gives two.
    EXPECT_EQ(f.sup->size(), 2u);
    EXPECT_FALSE(f.sub);
}

// Rows written without an environment: aligned columns with "&", one centred column without.
TEST(LatexParser, RowsWithoutAnEnvironmentAreAlignedOrGathered) {
    struct Case {
        const char* source;
        std::size_t rows;
        std::string columns;
    };
    const Case cases[] = {{"a &= b \\\\ c &= d \\\\", 2, "rl"}, {"a = b \\\\ c", 2, "c"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const auto parsed = parse_latex_math(c.source);
        ASSERT_TRUE(parsed) << parsed.error().message().en;
        ASSERT_EQ(parsed->size(), 1u);
        const auto& array = std::get<ArrayNode>(parsed->front().value);
        EXPECT_EQ(array.rows.size(), c.rows);
        EXPECT_EQ(array.columns, c.columns);
    }
}

// Nesting past the parser's depth ends in the message, not in the stack's end.
TEST(LatexParser, DeepNestingIsRefused) {
    const std::size_t deep = kLatexParseDepthLimit + 10;
    // The braces balance, so depth is the only ground for refusal.
    const std::string braces = std::string(deep, '{') + "x" + std::string(deep, '}');
    const auto parsed = parse_latex_math(braces);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().message().en, kSyntax);
    std::string fractions;
    // Nests without braces: each \frac takes 1 as numerator and the next \frac as denominator, so
    // two rounds plus the final 2 read as 1/(1/2).
    for (std::size_t i = 0; i < deep; ++i) fractions += "\\frac1";
    EXPECT_FALSE(parse_latex_math(fractions + "2"));
}

}  // namespace
}  // namespace brivanta::formula
