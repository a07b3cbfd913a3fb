/*
 * Splits translated text at its blank lines and checks that the pieces are used only when they can
 * match the paragraphs sent.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "capture_view/translation/panel_translation.hpp"

// A translation of the panel's paragraphs read back one row per paragraph.
namespace brivanta::capture_view {
namespace {

TEST(PanelTranslationParagraphs, AReplyReadsBackParagraphByParagraphOnlyWhenItFits) {
    PanelTranslation made_of_two;
    // Two entries stand for two paragraphs, so a finished reply must give two pieces. The second
    // translation leaves the field unset and never aligns.
    made_of_two.paragraphs = std::vector<std::size_t>{0, 2};
    PanelTranslation of_a_selection;
    using Pieces = std::optional<std::vector<std::string_view>>;
    // A piece too few is accepted while streaming, as more may follow, but refused once finished.
    // A piece too many is refused even while streaming. A single line break stays inside its
    // paragraph: "ONE\nMORE" is one piece.
    struct Case {
        const char* name;
        const PanelTranslation* translation;
        std::string_view text;
        bool finished;
        Pieces pieces;
    } cases[] = {
        {"two paragraphs", &made_of_two, "ONE\n\nTWO", true, std::vector<std::string_view>{"ONE", "TWO"}},
        {"blank lines with spaces and returns", &made_of_two, "ONE\r\n \r\n\nTWO\r\n", true, std::vector<std::string_view>{"ONE", "TWO"}},
        {"a paragraph of two lines", &made_of_two, "ONE\nMORE\n\nTWO", true, std::vector<std::string_view>{"ONE\nMORE", "TWO"}},
        {"one piece too few once finished", &made_of_two, "ONE TWO", true, std::nullopt},
        {"one piece so far while streaming", &made_of_two, "ONE TW", false, std::vector<std::string_view>{"ONE TW"}},
        {"one piece too many", &made_of_two, "A\n\nB\n\nC", false, std::nullopt},
        {"not made of paragraphs", &of_a_selection, "ONE\n\nTWO", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(aligned_translation_paragraphs(*c.translation, c.text, c.finished), c.pieces);
    }
}

}  // namespace
}  // namespace brivanta::capture_view
