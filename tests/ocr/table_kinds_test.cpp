#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include "fixtures.hpp"
#include "ocr/table/recognition.hpp"

// The kinds of table that screenshots of web pages and documents show, drawn the way browsers
// draw them, each recognised end to end: the table must come out with its exact shape and every
// cell holding its text. The cell texts avoid short crops that read the same turned over ("9.9%",
// "605"), whose orientation the recogniser can misjudge: these expectations do not depend on the
// orientation step. How a table copes with a line read upside down is tested on made-up results
// (table_grid_test).

namespace brivanta::ocr {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The text of a slot that belongs to the cell above it (a cell spanning rows).
const std::string kJoinedAbove = "^";

// The number of rows the cell at (row, column) spans.
std::uint64_t row_span_at(const Rows& rows, std::size_t row, std::size_t column) {
    std::uint64_t span = 1;
    while (row + span < rows.size() && rows[row + span][column] == kJoinedAbove)
        ++span;
    return span;
}

enum class Rules {
    None,
    Grid,       // every cell boundary ruled
    Across,     // a rule under every row, none down
    BoxedApart, // each cell boxed on its own, 2 pixels from its neighbours
};

struct Look {
    int pixel_size = 14;
    int row_height = 24;
    std::vector<int> column_widths;
    Rules rules = Rules::None;
    bool dark_header = false; // white bold text on a dark band
    bool zebra = false;       // every other body row on a light grey band
    std::vector<int> right_aligned_columns;
    std::string title, closing; // a line of text above and below the table
};

constexpr int kMargin = 24;
constexpr int kPadding = 8;
constexpr int kTextGap = 14; // between the title or closing line and the table

QImage draw_table(const Look& look, const Rows& rows) {
    // The fixture renderer makes sure a GUI application exists for the fonts.
    (void)selftest::render_text_fixture("x", 8, 8, 4, selftest::FixtureBackground::Opaque);
    int table_width = 0;
    for (const int width : look.column_widths)
        table_width += width;
    const int line_height = look.pixel_size + 8;
    const int top = kMargin + (look.title.empty() ? 0 : line_height + kTextGap);
    const int table_height = look.row_height * static_cast<int>(rows.size());
    const int height =
        top + table_height + (look.closing.empty() ? 0 : kTextGap + line_height) + kMargin;
    QImage canvas(table_width + 2 * kMargin, height, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    QFont font("DejaVu Sans");
    font.setPixelSize(look.pixel_size);
    const auto text_at = [&](const QRect& box, const std::string& text, int alignment,
                             const QColor& colour) {
        painter.setPen(colour);
        painter.drawText(box, alignment | Qt::AlignVCenter, QString::fromStdString(text));
    };
    painter.setFont(font);
    if (!look.title.empty())
        text_at({kMargin, kMargin, table_width, line_height}, look.title, Qt::AlignLeft, Qt::black);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int y = top + look.row_height * static_cast<int>(r);
        const bool header = r == 0;
        if (header && look.dark_header)
            painter.fillRect(kMargin, y, table_width, look.row_height, QColor("#2f3e4e"));
        if (!header && look.zebra && r % 2 == 0)
            painter.fillRect(kMargin, y, table_width, look.row_height, QColor("#eef1f4"));
        font.setBold(header);
        painter.setFont(font);
        int x = kMargin;
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const int width = look.column_widths[c];
            x += width;
            if (rows[r][c] == kJoinedAbove) continue;
            const int left = x - width;
            const int cell_height = look.row_height * static_cast<int>(row_span_at(rows, r, c));
            const bool right =
                std::find(look.right_aligned_columns.begin(), look.right_aligned_columns.end(),
                          static_cast<int>(c)) != look.right_aligned_columns.end();
            text_at({left + kPadding, y, width - 2 * kPadding, cell_height}, rows[r][c],
                    right ? Qt::AlignRight : Qt::AlignLeft,
                    header && look.dark_header ? Qt::white : QColor("#111111"));
            if (look.rules == Rules::BoxedApart) {
                painter.setPen(QColor("#444444"));
                painter.drawRect(left + 1, y + 1, width - 3, cell_height - 3);
            }
        }
    }
    painter.setPen(QColor("#555555"));
    const int bottom = top + table_height;
    if (look.rules == Rules::Grid || look.rules == Rules::Across) {
        for (std::size_t r = look.rules == Rules::Grid ? 0 : 1; r <= rows.size(); ++r) {
            const int y = top + look.row_height * static_cast<int>(r) - (r == 0 ? 0 : 1);
            painter.drawLine(kMargin, y, kMargin + table_width - 1, y);
        }
    }
    if (look.rules == Rules::Grid) {
        int x = kMargin;
        for (std::size_t c = 0; c <= look.column_widths.size(); ++c) {
            const int at = c == look.column_widths.size() ? x - 1 : x;
            painter.drawLine(at, top, at, bottom - 1);
            if (c < look.column_widths.size()) x += look.column_widths[c];
        }
    }
    if (!look.closing.empty()) {
        font.setBold(false);
        painter.setFont(font);
        text_at({kMargin, bottom + kTextGap, table_width, line_height}, look.closing, Qt::AlignLeft,
                Qt::black);
    }
    return canvas;
}

struct KindCase {
    const char* name;
    Look look;
    Rows rows;
    TableSource source;
};

const KindCase kKinds[] = {
    {"ZebraRowsUnderAWhiteOnDarkHeader",
     {14, 22, {100, 120, 80, 110}, Rules::None, true, true, {}, "", ""},
     {{"Order", "Customer", "Items", "Status"},
      {"A-1042", "Morgan", "3", "Shipped"},
      {"A-1043", "Patel", "1", "Pending"},
      {"A-1044", "Okafor", "5", "Shipped"},
      {"A-1045", "Lindqvist", "2", "Returned"},
      {"A-1046", "Nakamura", "4", "Pending"}},
     TableSource::Alignment},
    {"DenseRuledTableOfTwelvePixelText",
     {12, 19, {48, 52, 52, 58}, Rules::Grid, false, false, {}, "", ""},
     {{"Code", "City", "Visits", "Share"},
      {"C100", "Oslo", "1204", "12.1%"},
      {"C101", "Lima", "986", "9.4%"},
      {"C102", "Pune", "875", "8.8%"},
      {"C103", "Kyiv", "812", "8.2%"},
      {"C104", "Baku", "760", "7.6%"},
      {"C105", "Doha", "701", "7.0%"},
      {"C106", "Riga", "655", "6.6%"},
      {"C107", "Nice", "590", "5.9%"},
      {"C108", "Lyon", "533", "5.4%"},
      {"C109", "Cork", "470", "4.7%"},
      {"C110", "Graz", "412", "4.1%"},
      {"C111", "Bonn", "377", "3.8%"}},
     TableSource::Lines},
    {"BorderlessStatementBetweenATitleAndAClosingLine",
     {13,
      21,
      {80, 170, 100, 100},
      Rules::None,
      false,
      false,
      {2, 3},
      "Account statement, March",
      "Closing balance 2,747.55 on March 31"},
     {{"Date", "Description", "Amount", "Balance"},
      {"Mar 1", "Opening balance", "0.00", "1,250.00"},
      {"Mar 4", "Grocery market", "-82.40", "1,167.60"},
      {"Mar 7", "Salary March", "2,400.00", "3,567.60"},
      {"Mar 9", "Electricity bill", "-96.15", "3,471.45"},
      {"Mar 12", "Cash withdrawal", "-200.00", "3,271.45"},
      {"Mar 15", "Book shop", "-23.90", "3,247.55"},
      {"Mar 18", "Transfer to savings", "-500.00", "2,747.55"}},
     TableSource::Alignment},
    {"RightAlignedNumbersRuledAcross",
     {13, 24, {100, 110, 110, 100}, Rules::Across, false, false, {1, 2, 3}, "", ""},
     {{"Quarter", "Revenue", "Costs", "Margin"},
      {"First", "12,480", "9,310", "25.4"},
      {"Second", "13,905", "9,862", "29.1"},
      {"Third", "11,276", "8,947", "20.7"},
      {"Fourth", "15,630", "10,118", "35.3"}},
     TableSource::Alignment},
    {"DebitAndCreditFilledInTurn",
     {14, 26, {80, 120, 100, 100}, Rules::None, false, false, {2, 3}, "", ""},
     {{"Date", "Item", "Debit", "Credit"},
      {"May 2", "Rent", "950.00", ""},
      {"May 3", "Refund", "", "42.10"},
      {"May 6", "Internet", "64.99", ""},
      {"May 9", "Interest", "", "1.27"},
      {"May 11", "Pharmacy", "18.45", ""}},
     TableSource::Alignment},
    {"CellsBoxedApart",
     {15, 32, {110, 120, 110}, Rules::BoxedApart, false, false, {}, "", ""},
     {{"Team", "Member", "Role"},
      {"Design", "Alice", "Lead"},
      {kJoinedAbove, "Bruno", "Icons"},
      {"Support", "Chen", "Backend"}},
     TableSource::Lines},
};

class TableKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(TableKinds, KeepTheirShapeAndEveryCellText) {
    const KindCase& kind = GetParam();
    const auto image = test_fixtures::from_qimage(draw_table(kind.look, kind.rows));
    core::CancelSource token;
    const auto table = recognize_table(image, OcrProfile::Tiny, test_fixtures::engine_environment(), token);
    ASSERT_TRUE(table) << table.error().message().zh;
    ASSERT_TRUE(table->table) << table->ocr.text;
    const TableGrid& grid = *table->table;
    EXPECT_EQ(grid.source, kind.source);
    ASSERT_EQ(grid.row_edges.size(), kind.rows.size() + 1) << table->ocr.text;
    ASSERT_EQ(grid.column_edges.size(), kind.rows[0].size() + 1) << table->ocr.text;
    Rows texts(kind.rows.size(), std::vector<std::string>(kind.rows[0].size(), kJoinedAbove));
    for (const auto& cell : grid.cells) {
        EXPECT_EQ(cell.row_span, row_span_at(kind.rows, cell.row, cell.column));
        EXPECT_EQ(cell.column_span, 1u);
        texts[cell.row][cell.column] = cell.text;
    }
    EXPECT_EQ(texts, kind.rows);
    // The title and the closing line stay out of the table.
    const std::size_t outside = kind.look.title.empty() ? 0 : 2;
    if (outside == 0) {
        EXPECT_FALSE(table->covered_lines);
    } else {
        ASSERT_TRUE(table->covered_lines);
        EXPECT_EQ(table->covered_lines->size(), table->ocr.lines.size() - outside);
        EXPECT_EQ(table->covered_lines->front(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Screenshots, TableKinds, ::testing::ValuesIn(kKinds),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

} // namespace
} // namespace brivanta::ocr
