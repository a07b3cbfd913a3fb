/*
 * Checks how tab-separated text is translated as a table. prepare_translation_text decides between
 * a table, plain protected text and an invalid table, and finish_translation checks the reply
 * against that prepared value before rebuilding the text with the source's own separators. Cells
 * without letters stay in the prepared table but are left out of the request.
 */
#include <gtest/gtest.h>

#include "translate/prepared_translation.hpp"

namespace brivanta::translate {
namespace {

// std::get throws when the text was not read as a table. The reference points into prepared, so
// the caller must keep that alive.
const TableTranslation& table_of(const PreparedTranslation& prepared) {
    return std::get<TableTranslation>(prepared);
}

TEST(TableText, SplitsCellsAndSendsOnlyCellsWithLetters) {
    const auto prepared = prepare_translation_text("Name\tPrice\nTea\t3.5");
    const auto& table = table_of(prepared);
    ASSERT_EQ(table.cells.size(), 4U);
    // The id is the cell's position, counted row by row. c3 holds "3.5" and is filled in from the
    // source at the end.
    EXPECT_EQ(table.cells[3].id, "c3");
    EXPECT_FALSE(table.cells[3].text.has_letters);
    EXPECT_EQ(build_cells_payload(table.cells),
              R"({"cells":[{"id":"c0","text":"Name"},{"id":"c1","text":"Price"},{"id":"c2","text":"Tea"}]})");
    // Cells in another order are accepted; the table keeps its own.
    EXPECT_EQ(finish_translation(prepared, R"( {"cells":[{"id":"c2","text":"Tee"},{"id":"c0","text":"Name"},{"id":"c1","text":"Preis"}]} )")
                  .value(),
              "Name\tPreis\nTee\t3.5");
    EXPECT_TRUE(needs_request(prepared));
}

TEST(TableText, QuotedFieldsAndTrailingSeparator) {
    const auto prepared = prepare_translation_text("\"say \"\"hi\"\"\"\tok\r\n");
    const auto& table = table_of(prepared);
    // The final line break opens a third, empty cell. It is not sent, but it lets the result end
    // in "\r\n" again.
    ASSERT_EQ(table.cells.size(), 3U);
    EXPECT_EQ(table.cells[0].text.source, "say \"hi\"");
    EXPECT_EQ(table.cells[2].text.source, "");
    // The reply carries plain quotes; the cell is quoted again and its inner quotes doubled on
    // output.
    EXPECT_EQ(finish_translation(prepared, R"({"cells":[{"id":"c0","text":"sag \"hallo\""},{"id":"c1","text":"gut"}]})")
                  .value(),
              "\"sag \"\"hallo\"\"\"\tgut\r\n");
}

TEST(TableText, RefusesBrokenTablesAndReplies) {
    // A quote in the middle of an unquoted field makes the table invalid, as does a quoted field
    // that is never closed.
    EXPECT_TRUE(std::holds_alternative<InvalidTable>(prepare_translation_text("a\"b\tc")));
    EXPECT_TRUE(std::holds_alternative<InvalidTable>(prepare_translation_text("\"open\tc")));
    EXPECT_FALSE(finish_translation(InvalidTable{}, "").has_value());

    const auto prepared = prepare_translation_text("one\ttwo");
    // A reply must hold exactly the requested ids, once each, with no other keys and no text
    // around the JSON. The last two rows are valid JSON but add a quote or a line break that the
    // source cell does not have.
    const char* replies[] = {
        R"({"cells":[{"id":"c0","text":"eins"}]})",
        R"({"cells":[{"id":"c0","text":"eins"},{"id":"c1","text":"zwei"},{"id":"c2","text":"x"}]})",
        R"({"cells":[{"id":"c0","text":"eins"},{"id":"c0","text":"zwei"}]})",
        R"({"cells":[{"id":"c0","text":"eins"},{"id":"c9","text":"zwei"}]})",
        R"({"cells":[{"id":"c0","text":"eins","note":1},{"id":"c1","text":"zwei"}]})",
        R"({"cells":[{"id":"c0","text":"eins"},{"id":"c1","text":"zwei"}]} thanks)",
        "```json\n{\"cells\":[{\"id\":\"c0\",\"text\":\"eins\"},{\"id\":\"c1\",\"text\":\"zwei\"}]}\n```",
        R"({"cells":[{"id":"c0","text":"eins"},{"id":"c1","text":"zw\"ei"}]})",
        R"({"cells":[{"id":"c0","text":"eins"},{"id":"c1","text":"zw\nei"}]})",
    };
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        EXPECT_FALSE(finish_translation(prepared, reply).has_value());
    }
    // The record's array form is read too.
    EXPECT_EQ(finish_translation(prepared, R"({"cells":[["c0","eins"],["c1","zwei"]]})").value(),
              "eins\tzwei");
}

TEST(TableText, TabInsideAProtectedSpanIsPlainText) {
    const auto prepared = prepare_translation_text("run `a\tb` now");
    ASSERT_TRUE(std::holds_alternative<ProtectedText>(prepared));
    // This is a valid table, yet no cell has letters, so no request is needed.
    EXPECT_FALSE(needs_request(prepare_translation_text("1\t2\n3\t4")));
}

}  // namespace
}  // namespace brivanta::translate
