/*
 * Checks how numbers, code, links, placeholders and formulas are swapped for numbered markers
 * before translation and put back afterwards. protect_text returns a record with the marked text,
 * the spans and the marker prefix, and restore_protected_text needs that same record to read the
 * reply. A reply whose markers, digits or lines do not match is refused as a whole. The last test
 * covers replies that break off inside a marker.
 */
#include <gtest/gtest.h>

#include "translate/protection.hpp"

namespace brivanta::translate {
namespace {

// The position in the list is the number inside the marker, so entry 0 stands behind
// __LM_KEEP_0__.
std::vector<std::string> span_texts(const ProtectedText& text) {
    std::vector<std::string> out;
    for (const auto& span : text.spans) out.push_back(span.span_text);
    return out;
}

TEST(ProtectText, FindsEachKindOfSpan) {
    struct Case {
        const char* source;
        const char* protected_text;
        std::vector<std::string> spans;
    };
    // Several rows mark where a span ends or is not one. A single-dollar formula may not cross a
    // line break, and "$5 and $6" are two amounts, not a formula. A link keeps its balanced "(b)"
    // but leaves out a closing full stop or an unmatched bracket. Braces around "a b" or around
    // nothing are ordinary text.
    const Case cases[] = {
        {"Price 3.5 USD", "Price __LM_KEEP_0__ USD", {"3.5"}},
        {"costs 3.", "costs __LM_KEEP_0__", {"3."}},
        {"abc123 v2.0", "abc__LM_KEEP_0__ v__LM_KEEP_1__", {"123", "2.0"}},
        {"$5 and $6", "__LM_KEEP_0__ and __LM_KEEP_1__", {"$5", "$6"}},
        {"is $x$ ok", "is __LM_KEEP_0__ ok", {"$x$"}},
        {"a $x\nb$ c", "a $x\nb$ c", {}},
        {"`a`b", "__LM_KEEP_0__b", {"`a`"}},
        {"x ``code", "x __LM_KEEP_0__", {"``code"}},
        {"see https://a.org/x_(b). Now", "see __LM_KEEP_0__. Now", {"https://a.org/x_(b)"}},
        {"(www.a.org/p) go", "(__LM_KEEP_0__) go", {"www.a.org/p"}},
        {"Hi {name}, {{ user.id }} ${HOME}", "Hi __LM_KEEP_0__, __LM_KEEP_1__ __LM_KEEP_2__",
         {"{name}", "{{ user.id }}", "${HOME}"}},
        {"keep {a b} and {}", "keep {a b} and {}", {}},
        {"got %1$s and %.2f", "got __LM_KEEP_0__ and __LM_KEEP_1__", {"%1$s", "%.2f"}},
        {"rate %% here", "rate %% here", {}},
        {"at %5 now", "at %__LM_KEEP_0__ now", {"5"}},
        {"mass 6.02e+23 kg", "mass __LM_KEEP_0__ kg", {"6.02e+23"}},
        {"use \\frac{a}{b} here", "use __LM_KEEP_0__ here", {"\\frac{a}{b}"}},
        {"\\begin{eq}x\\end{eq} y", "__LM_KEEP_0__ y", {"\\begin{eq}x\\end{eq}"}},
        {"\\begin{eq} open", "__LM_KEEP_0__ open", {"\\begin{eq}"}},
        {"$$a+b$$ and \\(c\\)", "__LM_KEEP_0__ and __LM_KEEP_1__", {"$$a+b$$", "\\(c\\)"}},
        {"Preis −5 € / ¥30", "Preis __LM_KEEP_0__ € / __LM_KEEP_1__", {"−5", "¥30"}},
        {"  call code() ", "call code()", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const auto text = protect_text(c.source);
        EXPECT_EQ(text.protected_text, c.protected_text);
        EXPECT_EQ(span_texts(text), c.spans);
        // The source keeps its outer spaces although the marked text is trimmed; restoring needs
        // them.
        EXPECT_EQ(text.source, c.source);
        EXPECT_TRUE(text.has_letters);
    }
}

TEST(ProtectText, PrefixGrowsPastTheSourcesOwnMarkerText) {
    // The source already contains the usual prefix, compared in any letter case, so the prefix
    // gains an underscore. The 7 then becomes __LM_KEEP__0__, which cannot be confused with the
    // source's own text.
    const auto text = protect_text("say __lm_keep_ 7 times");
    EXPECT_EQ(text.marker_prefix, "__LM_KEEP__");
    EXPECT_EQ(text.protected_text, "say __lm_keep_ __LM_KEEP__0__ times");
    // The source's own marker-like text goes as ordinary text and is no marker in the reply.
    EXPECT_EQ(restore_protected_text(text, "dis __lm_keep_ __LM_KEEP__0__ fois").value(),
              "dis __lm_keep_ 7 fois");
}

// Nothing here can be translated, so the reply is not even checked; "garbage 9" would otherwise
// fail for its bare digit.
TEST(ProtectText, TextWithoutLettersIsReturnedWhateverTheReply) {
    const auto text = protect_text("2024-05-01 + 3");
    EXPECT_FALSE(text.has_letters);
    EXPECT_EQ(restore_protected_text(text, "garbage 9").value(), "2024-05-01 + 3");
}

TEST(RestoreProtectedText, RefusesEveryDamagedReply) {
    const auto text = protect_text("Price 3.5 USD");
    // The number in the source went behind a marker, so a digit outside a marker must have come
    // from the translator.
    const char* damaged[] = {
        "Preis 3,5 USD",                              // number instead of the marker
        "Preis __LM_KEEP_0__ __LM_KEEP_0__ USD",      // repeated
        "Preis USD",                                  // dropped
        "Preis __LM_KEEP_0__ __lm_keep_0__ USD",      // a copy in other case
        "Preis __LM_KEEP_0__ USD __LM_KEEP_1__",      // invented
        "Preis __LM_KEEP_0__ USD, 2 Stück",          // a bare number
        "Preis __LM_KEEP_0__\nUSD",                   // line structure changed
    };
    for (const char* reply : damaged) {
        SCOPED_TRACE(reply);
        const auto restored = restore_protected_text(text, reply);
        // This must stop the test on failure, because a successful result has no error to read
        // below.
        ASSERT_FALSE(restored.has_value());
        EXPECT_EQ(restored.error().message().en,
                  "Translation changed protected content or table structure; retry. The source is preserved");
        EXPECT_EQ(restored.error().message().zh, "译文未完整保留代码、数字或表格结构，请重试；原文已保留");
    }
}

TEST(RestoreProtectedText, KeepsSourceLineEndingsAndSurroundingSpace) {
    const auto text = protect_text("  Line one 1\r\nline two\n");
    // The reply's own outer spaces are dropped and the source's two leading spaces and final line
    // break are put back. The inner "\n" becomes "\r\n" as in the source.
    EXPECT_EQ(text.protected_text, "Line one __LM_KEEP_0__\r\nline two");
    EXPECT_EQ(restore_protected_text(text, " Zeile eins __LM_KEEP_0__\nZeile zwei ").value(),
              "  Zeile eins 1\r\nZeile zwei\n");
}

// The last argument is how many prefix bytes to compare with the end of the text. With 6, "__LM_K"
// matches "__lm_k"; with 5, "__LM_" is held against "_lm_k" and fails. A text or prefix shorter
// than the count gives false.
TEST(EndsWithPartialMarker, ComparesTheFirstBytesOfThePrefixInAnyCase) {
    EXPECT_TRUE(ends_with_partial_marker("text __lm_k", "__LM_KEEP_", 6));
    EXPECT_FALSE(ends_with_partial_marker("text __lm_k", "__LM_KEEP_", 5));
    EXPECT_FALSE(ends_with_partial_marker("_", "__LM_KEEP_", 2));
    EXPECT_FALSE(ends_with_partial_marker("abc", "__", 3));
}

}  // namespace
}  // namespace brivanta::translate
