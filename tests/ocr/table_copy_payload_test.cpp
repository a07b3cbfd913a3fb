/*
 * Checks what is handed over when a recognised table is copied, and which characters count as CJK.
 * The payload always carries the result handle, text and request number; the table, its TSV and
 * the line list are kept or dropped together, depending on whether the grid is valid and the line
 * list acceptable.
 */
#include <gtest/gtest.h>

#include "ocr/cjk_characters.hpp"
#include "ocr/table/copy_payload.hpp"
#include "table_text_fixture.hpp"

namespace brivanta::ocr {
namespace {

TEST(TableCopyPayload, KeepsTheTableOnlyWithAnAcceptableLineList) {
    const OcrResult result = test_fixtures::recognition_of(
        test_fixtures::one_word_lines({{"a", "1"}, {"b", "2"}, {"c", "3"}}, {10, 100}));
    TableGrid table = test_fixtures::single_slot_grid({0, 10, 20}, {0, 10});
    table.cells[0].text = "x";
    table.cells[1].text = "y";
    TableGrid broken = table;
    // Without its last cell the second row has an uncovered slot, which makes the grid invalid.
    broken.cells.pop_back();

    using Lines = std::optional<std::vector<std::uint64_t>>;
    struct Case {
        const char* name;
        std::optional<TableGrid> table;
        Lines lines;
        bool kept;
    };
    // Each word is a line of its own, so the result has six lines with indices 0 to 5. An accepted
    // list is non-empty, strictly increasing and below 6, and having no list at all is also fine.
    const Case cases[] = {
        {"no line list", table, std::nullopt, true},
        {"increasing lines", table, std::vector<std::uint64_t>{0, 2, 5}, true},
        {"repeated line", table, std::vector<std::uint64_t>{0, 2, 2}, false},
        {"decreasing lines", table, std::vector<std::uint64_t>{2, 0}, false},
        {"line past the result", table, std::vector<std::uint64_t>{0, 6}, false},
        {"empty line list", table, std::vector<std::uint64_t>{}, false},
        {"lines without a table", std::nullopt, std::vector<std::uint64_t>{0}, false},
        {"invalid table", broken, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto payload =
            build_table_copy_payload(std::string("handle"), result, 7, c.table, c.lines);
        EXPECT_EQ(payload.result, "handle");
        EXPECT_EQ(payload.text, result.text);
        EXPECT_EQ(payload.request, 7u);
        EXPECT_TRUE(payload.present);
        EXPECT_EQ(payload.table.has_value(), c.kept);
        // A rejected line list drops the table and its TSV too, while the plain text stays
        // available.
        EXPECT_EQ(payload.tsv, c.kept ? std::optional<std::string>("x\r\ny") : std::nullopt);
        EXPECT_EQ(payload.lines, c.kept ? c.lines : std::nullopt);
    }
}

TEST(CjkCharacters, ListsCjkCharactersInTextOrder) {
    EXPECT_TRUE(collect_cjk_characters("abc 123").empty());
    // The ideographic space U+3000 is skipped, punctuation counts, and the repeated character is
    // listed twice.
    EXPECT_EQ(collect_cjk_characters("表\u3000格。表"),
              (std::vector<char32_t>{U'表', U'格', U'。', U'表'}));
    // A fullwidth digit counts but halfwidth katakana does not.
    EXPECT_EQ(collect_cjk_characters("\uFF11\uFF71"), (std::vector<char32_t>{U'\uFF11'}));
    // U+323AF is the last code point accepted here; its neighbour U+323B0 is left out.
    EXPECT_EQ(collect_cjk_characters("\U00020000x\U000323AF\U000323B0"),
              (std::vector<char32_t>{U'\U00020000', U'\U000323AF'}));
}

} // namespace
} // namespace brivanta::ocr
