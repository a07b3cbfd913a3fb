#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ocr/ppocr/monospaced_rows.hpp"

namespace brivanta::ocr::ppocr {
namespace {

struct Piece {
    std::vector<std::string> words;
    std::uint32_t x, y, pitch; // words one character apart, `pitch` pixels a character
    std::uint32_t height = 16;
    std::vector<std::uint32_t> widths{}; // the words' box widths, when not `pitch` a character
    bool touching = false;                // words without a space between, as split at punctuation
};

// A result of pieces given in the detector's order, each a line of words.
OcrResult result_of(const std::vector<Piece>& pieces) {
    OcrResult result;
    for (const Piece& piece : pieces) {
        const std::uint64_t line = result.lines.size();
        std::uint32_t x = piece.x;
        std::string text;
        std::vector<OcrBox> boxes;
        for (std::size_t w = 0; w < piece.words.size(); ++w) {
            const std::string& word = piece.words[w];
            const std::uint32_t width = piece.widths.empty()
                                            ? static_cast<std::uint32_t>(word.size()) * piece.pitch
                                            : piece.widths[w];
            const OcrBox box{x, piece.y, width, piece.height};
            result.words.push_back({word, box, line, std::nullopt, false});
            result.boxes.push_back(box);
            boxes.push_back(box);
            text += (text.empty() || piece.touching ? "" : " ") + word;
            x += box.width + (piece.touching ? 0 : piece.pitch);
        }
        const OcrBox box = *union_boxes(boxes);
        const OcrQuad quad{OcrPoint{float(box.x), float(box.y)},
                           {float(box.x + box.width), float(box.y)},
                           {float(box.x + box.width), float(box.y + box.height)},
                           {float(box.x), float(box.y + box.height)}};
        result.lines.push_back({text, box, quad, false});
    }
    result.text = join_line_texts(result.lines);
    return result;
}

TEST(MonospacedRows, PiecesOfATerminalRowBecomeOneLineInReadingOrder) {
    // Two rows of `ls -l` cut at their column gaps; the second row's first piece stands two
    // pixels higher than the first row's last, so by height it came before it.
    const OcrResult result = result_of({
        {{"drwxr-xr-x"}, 0, 10, 7},
        {{"-rw-r--r--"}, 0, 22, 7},
        {{"2", "root", "root"}, 84, 10, 7},
        {{"4096", "Dec", "27", "bench"}, 189, 12, 7},
        {{"1", "root", "root"}, 84, 24, 7},
        {{"12842", "Dec", "27", "README.md"}, 182, 24, 7},
    });
    const OcrResult joined = join_monospaced_rows(result, 400, 60);
    ASSERT_EQ(joined.lines.size(), 2u) << joined.text;
    EXPECT_EQ(joined.text, "drwxr-xr-x 2 root root 4096 Dec 27 bench\n"
                           "-rw-r--r-- 1 root root 12842 Dec 27 README.md");
    EXPECT_EQ(joined.lines[0].box, (OcrBox{0, 10, 308, 18}));
    ASSERT_TRUE(joined.lines[0].quad);
    EXPECT_EQ((*joined.lines[0].quad)[1].x, 308.0f);
    ASSERT_EQ(joined.words.size(), 16u);
    for (std::size_t i = 0; i < joined.words.size(); ++i) {
        EXPECT_EQ(joined.words[i].line_index, i < 8 ? 0u : 1u);
        EXPECT_EQ(joined.boxes[i], joined.words[i].box);
    }
    EXPECT_EQ(joined.words[1].text, "2");
    EXPECT_EQ(joined.words[8].text, "-rw-r--r--");
}

TEST(MonospacedRows, CharactersUnderOverlappingBoxesAreReadOnce) {
    // The detector's boxes of a row's pieces overlap by one character, which both pieces read:
    // a whole word ("2" before "22:14") or the end of one ("22" before "2:14").
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
    };
    const Case cases[] = {
        {"whole word",
         {{{"-rw-r--r--"}, 0, 10, 7},
          {{"1", "root", "root", "2231", "Dec", "27", "2"}, 11 * 7, 10, 7},
          {{"22:14", "notes.txt"}, 35 * 7, 10, 7}}},
        {"inside a word",
         {{{"-rw-r--r--"}, 0, 10, 7},
          {{"1", "root", "root", "2231", "Dec", "27", "22"}, 11 * 7, 10, 7},
          {{"2:14", "notes.txt"}, 36 * 7, 10, 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OcrResult joined = join_monospaced_rows(result_of(c.pieces), 400, 60);
        EXPECT_EQ(joined.text, "-rw-r--r-- 1 root root 2231 Dec 27 22:14 notes.txt");
        ASSERT_EQ(joined.lines.size(), 1u);
        EXPECT_EQ(joined.lines[0].box, (OcrBox{0, 10, 50 * 7, 16}));
        std::string words;
        for (const OcrWord& word : joined.words)
            words += word.text + "|";
        EXPECT_EQ(words, "-rw-r--r--|1|root|root|2231|Dec|27|22:14|notes.txt|");
        ASSERT_EQ(joined.words.size(), 9u);
        EXPECT_EQ(joined.words[7].box, (OcrBox{35 * 7, 10, 5 * 7, 16}));
        EXPECT_EQ(joined.boxes[7], joined.words[7].box);
    }
}

TEST(MonospacedRows, PaddedBoxesThatOverlapKeepTheirCharacters) {
    // The detector pads a short piece's box by more than a character on each side, so the boxes
    // of "root" and "root 2231" (10 pixels a character) overlap with nothing read twice.
    const OcrResult joined = join_monospaced_rows(result_of({
                                                      {{"root"}, 136, 61, 10, 22, {60}},
                                                      {{"root", "2231"}, 186, 60, 10, 25, {51, 46}},
                                                  }),
                                                  400, 120);
    EXPECT_EQ(joined.text, "root root 2231");
    ASSERT_EQ(joined.words.size(), 3u);
    EXPECT_EQ(joined.words[0].box, (OcrBox{136, 61, 60, 22}));
}

TEST(MonospacedRows, APieceTooShortToMeasureJoinsByItsRowsWidth) {
    // "1" alone in its padded box: five pixels of padding on each side of its 7-pixel cell.
    const OcrResult joined = join_monospaced_rows(result_of({
                                                      {{"-rw-r--r--"}, 0, 10, 7},
                                                      {{"1"}, 10 * 7 + 2, 10, 7, 16, {17}},
                                                      {{"root", "root"}, 13 * 7, 10, 7},
                                                  }),
                                                  400, 60);
    EXPECT_EQ(joined.text, "-rw-r--r-- 1 root root");
}

TEST(MonospacedRows, AMisreadWordDoesNotSplitItsRow) {
    // "0:02" read as "002": its box holds four cells and a few pixels of the model's steps, so it
    // takes 10 pixels a character where the row's other words take 7. The long piece's box is
    // padded more, 22 pixels tall where the others are 16.
    const OcrResult result = result_of({
        {{"drwxr-xr-x"}, 0, 10, 7},
        {{"2", "root", "root"}, 11 * 7, 10, 7},
        {{"4096", "Dec", "28", "002", "bench"}, 23 * 7, 8, 7, 22, {28, 21, 14, 30, 35}},
    });
    const OcrResult joined = join_monospaced_rows(result, 400, 60);
    EXPECT_EQ(joined.text, "drwxr-xr-x 2 root root 4096 Dec 28 002 bench");
    EXPECT_EQ(joined.lines.size(), 1u);
}

TEST(MonospacedRows, RowsCloserThanTheirBoxesAreTallReadTopDown) {
    // `ps` output: rows 13 pixels apart in boxes 20 pixels tall, the pieces of a row a few pixels
    // off each other; the header's columns stand too far apart to join.
    const OcrResult result = result_of({
        {{"PID", "TTY"}, 4 * 7, 10, 7, 20},
        {{"TIME", "CMD"}, 21 * 7, 10, 7, 20},
        {{"1234", "pts/0"}, 3 * 7, 19, 7, 20},
        {{"00:00:00", "bash"}, 17 * 7, 22, 7, 20},
        // The recognizer splits a time at its colons, leaving no word of three characters.
        {{"00", ":", "00", ":", "01"}, 17 * 7, 35, 7, 20, {}, true},
        {{"5678", "pts/0"}, 3 * 7, 36, 7, 20},
    });
    const OcrResult joined = join_monospaced_rows(result, 400, 80);
    EXPECT_EQ(joined.text, "PID TTY\n"
                           "TIME CMD\n"
                           "1234 pts/0 00:00:00 bash\n"
                           "5678 pts/0 00:00:01");
    ASSERT_EQ(joined.lines.size(), 4u);
    EXPECT_EQ(joined.lines[2].box, (OcrBox{3 * 7, 19, 27 * 7, 23}));
}

TEST(MonospacedRows, OtherRowsStayApart) {
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
    };
    const Case cases[] = {
        // A proportional font: "ill" is narrow and "mmmm" wide.
        {"proportional", {{{"fill"}, 0, 10, 4}, {{"mmmm"}, 40, 10, 11}}},
        // Columns further apart than six characters.
        {"far apart", {{{"name"}, 0, 10, 7}, {{"value"}, 28 + 7 * 7, 10, 7}}},
        // Half a line apart in height.
        {"other row", {{{"name"}, 0, 10, 7}, {{"value"}, 40, 19, 7}}},
        // A short piece wider than its characters and a cell of padding on each side.
        {"short and wide", {{{"name"}, 0, 10, 7}, {{"OK"}, 35, 10, 7, 16, {29}}}},
        // A piece centred on the row but twice as tall stands between two that would join.
        {"taller piece between", {{{"drwx"}, 0, 10, 7}, {{"IMG"}, 35, 2, 7, 32}, {{"root"}, 70, 10, 7}}},
        // Chinese text is left to the detector.
        {"not ASCII", {{{"名称"}, 0, 10, 7}, {{"value"}, 30, 10, 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OcrResult result = result_of(c.pieces);
        const OcrResult joined = join_monospaced_rows(result, 400, 60);
        EXPECT_EQ(joined.text, result.text);
        EXPECT_EQ(joined.lines.size(), result.lines.size());
    }
}

} // namespace
} // namespace brivanta::ocr::ppocr
