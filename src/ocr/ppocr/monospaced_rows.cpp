#include "ocr/ppocr/monospaced_rows.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <string_view>
#include <vector>

#include "core/utf8.hpp"
#include "ocr/ppocr/pipeline.hpp"
#include "ocr/recognition_graphemes.hpp"

namespace brivanta::ocr::ppocr {

namespace {

// The widest gap between two pieces of one row, in character widths: the columns of `ls -l` and
// `ps` output are a few characters apart.
constexpr double kMaxColumnGap = 6.0;
// The detector's boxes of two pieces may overlap by this many character widths; the characters
// under the overlap were read twice.
constexpr double kMaxOverlap = 2.0;
// How far the widths per character of the agreeing words may differ (largest over smallest).
constexpr double kPitchSpread = 1.4;
// At most one word in this many may disagree: a misread word ("0:02" read as "002") takes the
// width of more characters than it holds.
constexpr std::size_t kWordsPerOutlier = 4;
// Only words this long measure the width of a character: the ink of a short word leaves out too
// much of its first and last cell.
constexpr std::size_t kMeasuredWord = 3;
// Two boxes stand on one row when their centre lines are at most this share of the lower box's
// height apart. A terminal's rows stand closer than its padded boxes are tall (13 px rows, 20 px
// boxes), so the boxes of neighbouring rows overlap while their centre lines stay a row apart.
constexpr double kRowCentreShare = 0.3;
// How much taller one piece's box of a row may be than another's: the detector pads a short
// piece's box less than a long one's (18 to 28 pixels in one row of a 10-point terminal, 21 for
// one digit beside 37 in a 10 × 20 one).
constexpr double kRowHeightSpread = 1.8;

bool is_ascii_text(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

std::size_t characters(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return !core::is_utf8_continuation(c); }));
}

struct LinePiece {
    std::size_t line;
    OcrBox box;
    std::vector<double> pitches;     // width per character of the measured words
    std::vector<double> box_pitches; // the same by their boxes, padding included
    std::size_t length;              // characters of its text
};

double distance(const OcrPoint& a, const OcrPoint& b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

// The width per character of a run of characters read at `centres` (fractions along the line),
// in pixels of a line `length` long: first to last centre over the cells between them.
double pitch_between(const std::vector<double>& centres, double length) {
    return (centres.back() - centres.front()) * length / static_cast<double>(centres.size() - 1);
}

// The widths per character of the line's words (and of the whole line, when none is long
// enough) from where the recogniser read each character, when the line kept its character
// detail. A box follows the model's steps and the detector's padding, a few pixels off the
// ink at each end, so a short word's box over its characters overstates the width by a third
// and more; the distance between its first and last characters does not.
std::optional<std::vector<double>> read_pitches(const OcrResult& result, std::size_t index) {
    const OcrLine& line = result.lines[index];
    if (!line.detail) return std::nullopt;
    std::vector<const OcrWord*> words;
    for (const OcrWord& word : result.words) {
        if (word.line_index == index) words.push_back(&word);
    }
    const LineGraphemeGeometry& record = *line.detail;
    const auto positions = reuse_line_grapheme_geometry(record, index, line, words);
    if (!positions) return std::nullopt;
    // The recognition crop is as long as the longer of the quad's two long edges.
    const double length = std::max(distance(record.quad[0], record.quad[1]),
                                   distance(record.quad[3], record.quad[2]));
    const auto centres_within = [&](std::uint64_t start, std::uint64_t end) {
        std::vector<double> centres;
        for (const GraphemePosition& position : *positions) {
            if (position.start >= start && position.end <= end &&
                line.text[static_cast<std::size_t>(position.start)] != ' ')
                centres.push_back((position.from + position.to) / 2);
        }
        return centres;
    };
    std::vector<double> pitches;
    for (const LineWordSpan& word : record.words) {
        const std::vector<double> centres = centres_within(word.start, word.end);
        if (centres.size() >= kMeasuredWord) pitches.push_back(pitch_between(centres, length));
    }
    if (pitches.empty()) {
        // All its characters, its spaces being cells of the font too.
        std::vector<double> centres;
        for (const GraphemePosition& position : *positions)
            centres.push_back((position.from + position.to) / 2);
        if (centres.size() >= kMeasuredWord) pitches.push_back(pitch_between(centres, length));
    }
    return pitches;
}

std::optional<LinePiece> piece_of(const OcrResult& result, std::size_t index) {
    const OcrLine& line = result.lines[index];
    if (line.reversed || !line.box || !is_ascii_text(line.text)) return std::nullopt;
    LinePiece piece{index, *line.box, {}, {}, characters(line.text)};
    for (const OcrWord& word : result.words) {
        if (word.line_index != index) continue;
        const std::size_t count = characters(word.text);
        if (count >= kMeasuredWord)
            piece.box_pitches.push_back(static_cast<double>(word.box.width) /
                                        static_cast<double>(count));
    }
    // The recognizer splits words at punctuation ("00:00:01" is five words); a piece without a
    // long word is measured as a whole, its spaces being cells of the font too.
    if (piece.box_pitches.empty() && piece.length >= kMeasuredWord) {
        piece.box_pitches.push_back(static_cast<double>(line.box->width) /
                                    static_cast<double>(piece.length));
    }
    // Without the character detail, the boxes are all there is to measure.
    piece.pitches = read_pitches(result, index).value_or(piece.box_pitches);
    return piece;
}

double right(const OcrBox& box) { return static_cast<double>(box.x) + box.width; }
double centre_line(const OcrBox& box) { return box.y + box.height / 2.0; }

bool centred_alike(const OcrBox& a, const OcrBox& b) {
    return std::abs(centre_line(a) - centre_line(b)) <= kRowCentreShare * std::min(a.height, b.height);
}

bool same_row(const OcrBox& a, const OcrBox& b) {
    const double low = std::min(a.height, b.height), high = std::max(a.height, b.height);
    return centred_alike(a, b) && high <= kRowHeightSpread * low;
}

// The width of a character of the pieces' words, when they are of one monospaced font: the
// median of the largest group of their words within kPitchSpread of each other, when that group
// leaves out at most one word in kWordsPerOutlier.
std::optional<double> measured_pitch(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.empty() && b.empty()) return std::nullopt;
    std::vector<double> pitches = a;
    pitches.insert(pitches.end(), b.begin(), b.end());
    std::sort(pitches.begin(), pitches.end());
    std::size_t best_start = 0, best_size = 0;
    for (std::size_t start = 0, end = 0; start < pitches.size(); ++start) {
        end = std::max(end, start);
        while (end < pitches.size() && pitches[end] <= kPitchSpread * pitches[start])
            ++end;
        if (end - start > best_size) best_start = start, best_size = end - start;
    }
    if (kWordsPerOutlier * (pitches.size() - best_size) > pitches.size()) return std::nullopt;
    return pitches[best_start + best_size / 2];
}

// Whether a piece too short to measure ("1" between "-rw-r--r--" and "root") fits a row whose
// boxes take `cell` pixels a character: the `width` of its box that does not lie over its
// neighbour holds its characters and at most one cell of padding on each side. Boxes are
// padded alike, so the cell is measured by boxes too.
bool fits_cell(const LinePiece& piece, double width, double cell) {
    return !piece.pitches.empty() || width <= static_cast<double>(piece.length + 2) * cell;
}

// The width of a character both pieces' boxes take, when they are of one monospaced font; `a`
// is the left one.
//
// Read characters measure a row best, but a misread word holds fewer characters than its cells
// ("-rw-r--r--" read as "-rW-----"), and the boxes of such a word can still agree with the
// row's: so the pieces are of one font when either measure says so.
std::optional<double> shared_cell(const LinePiece& a, const LinePiece& b) {
    auto pitch = measured_pitch(a.pitches, b.pitches);
    if (!pitch) pitch = measured_pitch(a.box_pitches, b.box_pitches);
    if (!pitch) return std::nullopt;
    std::vector<double> cells = a.box_pitches;
    cells.insert(cells.end(), b.box_pitches.begin(), b.box_pitches.end());
    std::sort(cells.begin(), cells.end());
    const double cell = cells.empty() ? *pitch : cells[cells.size() / 2];
    const double a_width = std::min(right(a.box), static_cast<double>(b.box.x)) - a.box.x;
    const double b_width = right(b.box) - std::max(static_cast<double>(b.box.x), right(a.box));
    if (!fits_cell(a, a_width, cell) || !fits_cell(b, b_width, cell)) return std::nullopt;
    return cell;
}

// The words of one line, with their line's text.
struct RowText {
    std::string text;
    std::vector<OcrWord> words;
};

// Where the character `i` of a word stands: the word's characters one `pitch` apart around the
// middle of its box (the detector pads a box on both sides).
double cell_centre(const OcrWord& word, std::size_t i, double pitch) {
    const double count = static_cast<double>(word.text.size());
    return word.box.x + word.box.width / 2.0 + (static_cast<double>(i) - (count - 1) / 2) * pitch;
}

// Drops the trailing characters of `piece` that stand where the first character of `next`, the
// next piece of the row, stands or later, when `next` starts with them: characters read twice
// under overlapping boxes read the same. Returns whether a word was cut inside, so that its rest
// and the next piece's first word are one word.
bool drop_overlap(RowText& piece, const RowText& next, double pitch) {
    const double cut = cell_centre(next.words.front(), 0, pitch) - pitch / 2;
    std::size_t dropped = 0, whole_words = 0, kept = 0;
    for (auto word = piece.words.rbegin(); word != piece.words.rend(); ++word) {
        const std::size_t count = word->text.size();
        kept = 0;
        while (kept < count && cell_centre(*word, kept, pitch) < cut)
            ++kept;
        dropped += count - kept;
        if (kept > 0) break;
        ++whole_words;
    }
    if (dropped == 0 || whole_words == piece.words.size()) return false;
    // The line's text holds the words with spaces between; the dropped characters are its last.
    std::size_t start = piece.text.size();
    for (std::size_t left = dropped; left > 0 && start > 0;) {
        if (piece.text[--start] != ' ') --left;
    }
    if (next.text.compare(0, piece.text.size() - start, piece.text, start) != 0) return false;
    piece.text.resize(start);
    while (!piece.text.empty() && piece.text.back() == ' ')
        piece.text.pop_back();
    piece.words.resize(piece.words.size() - whole_words);
    OcrWord& last = piece.words.back();
    if (last.text.size() == kept) return false;
    const double end = cell_centre(last, kept - 1, pitch) + pitch / 2;
    last.text.resize(kept);
    // Kept within the word's box: a misread word's box may be narrower than its characters take.
    last.box.width = static_cast<std::uint32_t>(
        std::clamp<long>(std::lround(end - last.box.x), 1, static_cast<long>(last.box.width)));
    last.quad.reset();
    return true;
}

// Appends the next piece of a row to the row read so far.
void append_piece(RowText& row, RowText piece, bool glued) {
    if (piece.words.empty()) return;
    if (row.words.empty()) {
        row = std::move(piece);
        return;
    }
    if (!glued) {
        row.text += " " + piece.text;
        row.words.insert(row.words.end(), piece.words.begin(), piece.words.end());
        return;
    }
    row.text += piece.text;
    OcrWord& last = row.words.back();
    const OcrWord& first = piece.words.front();
    last.text += first.text;
    last.box = *union_boxes({last.box, first.box});
    if (last.quad && first.quad) {
        last.quad = OcrQuad{(*last.quad)[0], (*first.quad)[1], (*first.quad)[2], (*last.quad)[3]};
    } else {
        last.quad.reset();
    }
    row.words.insert(row.words.end(), piece.words.begin() + 1, piece.words.end());
}

// Lines in reading order: rows by their centre lines from the top, each row left to right.
std::vector<std::size_t> reading_order(const std::vector<OcrLine>& lines) {
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return centre_line(*lines[a].box) < centre_line(*lines[b].box);
    });
    std::size_t row_start = 0;
    for (std::size_t i = 1; i <= order.size(); ++i) {
        if (i < order.size()) {
            const OcrBox& first = *lines[order[row_start]].box;
            const OcrBox& box = *lines[order[i]].box;
            if (centre_line(box) - centre_line(first) <=
                kRowCentreShare * std::min(first.height, box.height))
                continue;
        }
        std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(row_start),
                         order.begin() + static_cast<std::ptrdiff_t>(i),
                         [&](std::size_t a, std::size_t b) {
                             return lines[a].box->x < lines[b].box->x;
                         });
        row_start = i;
    }
    return order;
}

} // namespace

OcrResult join_monospaced_rows(OcrResult result, std::uint32_t width, std::uint32_t height) {
    if (!result_satisfies_source_contract(result, width, height)) return result;
    std::vector<LinePiece> pieces;
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        if (auto piece = piece_of(result, i)) pieces.push_back(std::move(*piece));
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const LinePiece& a, const LinePiece& b) { return a.box.x < b.box.x; });
    // Which line each line joins (itself when none), found left to right so that a row of three
    // pieces ends up in its first.
    std::vector<std::size_t> joined_to(result.lines.size());
    std::iota(joined_to.begin(), joined_to.end(), std::size_t{0});
    // The character width of the row each joined line joined.
    std::vector<double> pitch_of(result.lines.size(), 0.0);
    bool any = false;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        LinePiece& left = pieces[k];
        // The nearest piece to its right on its row; none when a piece centred on the row but
        // of another height stands first, since the two would join around it.
        LinePiece* next = nullptr;
        for (std::size_t m = k + 1; m < pieces.size(); ++m) {
            if (pieces[m].box.x <= left.box.x || right(pieces[m].box) <= right(left.box) ||
                !centred_alike(left.box, pieces[m].box))
                continue;
            if (same_row(left.box, pieces[m].box)) next = &pieces[m];
            break;
        }
        if (!next || joined_to[next->line] != next->line) continue;
        // The gap between two boxes is measured in the cells the boxes take, padding and all.
        const auto cell = shared_cell(left, *next);
        const double gap = static_cast<double>(next->box.x) - right(left.box);
        if (!cell || gap > kMaxColumnGap * *cell || gap < -kMaxOverlap * *cell) continue;
        joined_to[next->line] = joined_to[left.line];
        pitch_of[next->line] = *cell;
        // The joined line measures by all its words from now on.
        next->pitches.insert(next->pitches.end(), left.pitches.begin(), left.pitches.end());
        next->box_pitches.insert(next->box_pitches.end(), left.box_pitches.begin(),
                                 left.box_pitches.end());
        any = true;
    }
    if (!any) return result;
    std::vector<RowText> texts(result.lines.size());
    for (std::size_t i = 0; i < result.lines.size(); ++i)
        texts[i].text = result.lines[i].text;
    for (const OcrWord& word : result.words)
        texts[word.line_index].words.push_back(word);
    // The pieces of each row left to right, each cut where the next one starts reading.
    std::vector<std::vector<std::size_t>> rows(result.lines.size());
    for (const LinePiece& piece : pieces) {
        std::size_t root = piece.line;
        while (joined_to[root] != root)
            root = joined_to[root];
        rows[root].push_back(piece.line);
    }
    std::vector<OcrLine> lines;
    std::vector<std::vector<OcrWord>> words_of;
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        if (joined_to[i] != i) continue;
        OcrLine line = result.lines[i];
        if (rows[i].size() > 1) {
            RowText row;
            bool glued = false;
            for (std::size_t p = 0; p < rows[i].size(); ++p) {
                RowText piece = std::move(texts[rows[i][p]]);
                const bool cut_inside =
                    p + 1 < rows[i].size() &&
                    drop_overlap(piece, texts[rows[i][p + 1]], pitch_of[rows[i][p + 1]]);
                append_piece(row, std::move(piece), glued);
                glued = cut_inside;
            }
            const OcrLine& last = result.lines[rows[i].back()];
            line.text = std::move(row.text);
            std::vector<OcrBox> boxes;
            for (const OcrWord& word : row.words)
                boxes.push_back(word.box);
            line.box = union_boxes(boxes);
            if (line.quad && last.quad) {
                line.quad = OcrQuad{(*line.quad)[0], (*last.quad)[1], (*last.quad)[2],
                                    (*line.quad)[3]};
            } else {
                line.quad.reset();
            }
            line.detail.reset();
            texts[i].words = std::move(row.words);
        }
        lines.push_back(std::move(line));
        words_of.push_back(std::move(texts[i].words));
    }
    OcrResult joined;
    for (const std::size_t i : reading_order(lines)) {
        const std::uint64_t index = joined.lines.size();
        joined.lines.push_back(std::move(lines[i]));
        for (OcrWord& word : words_of[i]) {
            word.line_index = index;
            joined.boxes.push_back(word.box);
            joined.words.push_back(std::move(word));
        }
    }
    joined.text = join_line_texts(joined.lines);
    trim_line_details(joined);
    if (!result_satisfies_source_contract(joined, width, height)) return result;
    return joined;
}

} // namespace brivanta::ocr::ppocr
