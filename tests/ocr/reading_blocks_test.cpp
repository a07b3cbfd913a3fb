#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ocr/reading_blocks.hpp"

namespace brivanta::ocr {
namespace {

struct Labelled {
    std::string label;
    OcrBox box;
};

// The labels in the order block_reading_order reads them, the lines given in the result's own
// order (top to bottom; rows left to right).
std::vector<std::string> reading(std::vector<Labelled> lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const Labelled& a, const Labelled& b) {
        return a.box.y < b.box.y || (a.box.y == b.box.y && a.box.x < b.box.x);
    });
    std::vector<OcrBox> boxes;
    for (const auto& line : lines)
        boxes.push_back(line.box);
    std::vector<std::string> labels;
    for (const std::size_t i : block_reading_order(boxes))
        labels.push_back(lines[i].label);
    return labels;
}

// `count` lines of one column: labels prefix0.., starting at (x, y), `pitch` apart.
std::vector<Labelled> column(const std::string& prefix, std::uint32_t x, std::uint32_t y,
                             std::uint32_t width, std::uint32_t pitch, int count) {
    std::vector<Labelled> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back({prefix + std::to_string(i),
                         {x, y + pitch * static_cast<std::uint32_t>(i), width, 24}});
    return lines;
}

// Rows of a settings page: a label, its description below it and the value beside them.
std::vector<Labelled> settings_rows(int count) {
    std::vector<Labelled> lines;
    for (int i = 0; i < count; ++i) {
        const auto y = 40 + 80 * static_cast<std::uint32_t>(i);
        const std::string n = std::to_string(i);
        lines.push_back({"label" + n, {40, y, 120, 24}});
        lines.push_back({"about" + n, {40, y + 26, 300, 18}});
        lines.push_back({"value" + n, {700, y + 10, 100, 24}});
    }
    return lines;
}

std::vector<Labelled> operator+(std::vector<Labelled> a, const std::vector<Labelled>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(BlockReadingOrder, ReadsSideBySidePanesOneAfterTheOther) {
    // A sidebar and a page whose lines have other pitches: side by side, never on one row.
    const auto sidebar = column("side", 20, 30, 160, 58, 5);
    const auto page = column("page", 400, 40, 900, 40, 7);
    std::vector<std::string> want;
    for (const auto& line : sidebar + page)
        want.push_back(line.label);
    EXPECT_EQ(reading(sidebar + page), want);
}

TEST(BlockReadingOrder, KeepsTheResultOrderWhereColumnsShareRowsOrNeverMeet) {
    struct Case {
        const char* name;
        std::vector<Labelled> lines;
    };
    const Case cases[] = {
        // A table: its columns stand on common rows and read row by row.
        {"table", column("a", 40, 40, 120, 40, 6) + column("b", 400, 42, 120, 40, 6)},
        // Chat bubbles keep to both sides but never share a height.
        {"chat bubbles",
         column("left", 40, 40, 400, 120, 4) + column("right", 900, 100, 400, 120, 4)},
        // A gap no wider than the lines are tall is a word gap, not a column gap.
        {"narrow gap", column("a", 40, 30, 200, 58, 4) + column("b", 260, 40, 200, 40, 6)},
        {"one line", column("a", 40, 30, 200, 58, 1)},
        // Bubbles of two lines each, alternating sides; the detector's boxes reach past the ink,
        // so each bubble overlaps the next in height by two pixels.
        {"chat bubbles that touch",
         column("left0-", 40, 40, 400, 26, 2) + column("right0-", 900, 88, 400, 26, 2) +
             column("left1-", 40, 136, 400, 26, 2) + column("right1-", 900, 184, 400, 26, 2) +
             column("left2-", 40, 232, 400, 26, 2) + column("right2-", 900, 280, 400, 26, 2)},
        // Settings: a label with a smaller description under it on the left, its value centred
        // beside the pair on the right, so no single line shares the value's row.
        {"settings", settings_rows(4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = c.lines;
        std::stable_sort(lines.begin(), lines.end(), [](const Labelled& a, const Labelled& b) {
            return a.box.y < b.box.y || (a.box.y == b.box.y && a.box.x < b.box.x);
        });
        std::vector<std::string> want;
        for (const auto& line : lines)
            want.push_back(line.label);
        EXPECT_EQ(reading(c.lines), want);
    }
}

TEST(BlockReadingOrder, ReadsAHeaderBandThenThePanesBelowIt) {
    // A title across the whole width spans the gap; below it a contact list beside a chat whose
    // bubbles alternate sides (the widest gap runs between the bubbles).
    const std::vector<Labelled> title = {{"title", {20, 4, 1500, 30}}};
    const auto contacts = column("contact", 20, 60, 200, 50, 8);
    const auto bubbles = column("in", 400, 70, 300, 110, 4) + column("out", 1100, 125, 300, 110, 4);
    std::vector<std::string> want = {"title"};
    for (const auto& line : contacts)
        want.push_back(line.label);
    for (const char* label : {"in0", "out0", "in1", "out1", "in2", "out2", "in3", "out3"})
        want.push_back(label);
    EXPECT_EQ(reading(title + contacts + bubbles), want);
}

} // namespace
} // namespace brivanta::ocr
