#include "ocr/ppocr/monospaced_rows.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string_view>
#include <vector>

#include "core/utf8.hpp"
#include "ocr/ppocr/second_pass.hpp"

namespace brivanta::ocr::ppocr {

namespace {

// The widest gap between two pieces of one row, in character widths: the columns of `ls -l` and
// `ps` output are a few characters apart.
constexpr double kMaxColumnGap = 6.0;
// How far the widths per character of the words may differ (largest over smallest).
constexpr double kPitchSpread = 1.4;
// Only words this long measure the width of a character: the ink of a short word leaves out too
// much of its first and last cell.
constexpr std::size_t kMeasuredWord = 3;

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
    std::vector<double> pitches; // width per character of the measured words
};

std::optional<LinePiece> piece_of(const OcrResult& result, std::size_t index) {
    const OcrLine& line = result.lines[index];
    if (line.reversed || !line.box || !is_ascii_text(line.text)) return std::nullopt;
    LinePiece piece{index, *line.box, {}};
    for (const OcrWord& word : result.words) {
        if (word.line_index != index) continue;
        const std::size_t count = characters(word.text);
        if (count >= kMeasuredWord)
            piece.pitches.push_back(static_cast<double>(word.box.width) /
                                    static_cast<double>(count));
    }
    return piece;
}

double bottom(const OcrBox& box) { return static_cast<double>(box.y) + box.height; }
double right(const OcrBox& box) { return static_cast<double>(box.x) + box.width; }

bool same_row(const OcrBox& a, const OcrBox& b) {
    const double shared = std::min(bottom(a), bottom(b)) - std::max<double>(a.y, b.y);
    const double low = std::min(a.height, b.height), high = std::max(a.height, b.height);
    return shared >= 0.7 * low && high <= 1.25 * low;
}

// The width of a character both pieces share, when they are of one monospaced font.
std::optional<double> shared_pitch(const LinePiece& a, const LinePiece& b) {
    std::vector<double> pitches = a.pitches;
    pitches.insert(pitches.end(), b.pitches.begin(), b.pitches.end());
    if (pitches.size() < 2 || a.pitches.empty() || b.pitches.empty()) return std::nullopt;
    const auto [low, high] = std::minmax_element(pitches.begin(), pitches.end());
    if (*high > kPitchSpread * *low) return std::nullopt;
    return std::accumulate(pitches.begin(), pitches.end(), 0.0) /
           static_cast<double>(pitches.size());
}

} // namespace

OcrResult join_monospaced_rows(OcrResult result, std::uint32_t width, std::uint32_t height) {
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
    std::vector<LinePiece*> row_end(result.lines.size(), nullptr);
    bool any = false;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        LinePiece& left = pieces[k];
        // The nearest piece to its right on its row.
        LinePiece* next = nullptr;
        for (std::size_t m = k + 1; m < pieces.size(); ++m) {
            if (pieces[m].box.x >= right(left.box) && same_row(left.box, pieces[m].box)) {
                next = &pieces[m];
                break;
            }
        }
        if (!next || joined_to[next->line] != next->line) continue;
        const auto pitch = shared_pitch(left, *next);
        if (!pitch || next->box.x - right(left.box) > kMaxColumnGap * *pitch) continue;
        joined_to[next->line] = joined_to[left.line];
        // The joined line measures by all its words from now on.
        next->pitches.insert(next->pitches.end(), left.pitches.begin(), left.pitches.end());
        any = true;
    }
    if (!any) return result;
    OcrResult joined;
    std::vector<std::size_t> new_index(result.lines.size());
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        if (joined_to[i] != i) continue;
        new_index[i] = joined.lines.size();
        joined.lines.push_back(result.lines[i]);
    }
    // Lines joined into an earlier one, left to right.
    std::vector<std::size_t> order(result.lines.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return result.lines[a].box->x < result.lines[b].box->x;
    });
    for (const std::size_t i : order) {
        std::size_t root = i;
        while (joined_to[root] != root)
            root = joined_to[root];
        if (root == i) continue;
        new_index[i] = new_index[root];
        OcrLine& into = joined.lines[new_index[root]];
        const OcrLine& piece = result.lines[i];
        into.text += " " + piece.text;
        into.box = union_boxes({*into.box, *piece.box});
        if (into.quad && piece.quad) {
            into.quad =
                OcrQuad{(*into.quad)[0], (*piece.quad)[1], (*piece.quad)[2], (*into.quad)[3]};
        } else {
            into.quad.reset();
        }
        into.detail.reset();
    }
    // Words grouped by their new line, each line's words left to right as read.
    for (std::size_t line = 0; line < joined.lines.size(); ++line) {
        for (const std::size_t i : order) {
            if (new_index[i] != line) continue;
            for (const OcrWord& word : result.words) {
                if (word.line_index != i) continue;
                OcrWord copy = word;
                copy.line_index = line;
                joined.boxes.push_back(copy.box);
                joined.words.push_back(std::move(copy));
            }
        }
    }
    joined.text = join_line_texts(joined.lines);
    // Merging with an empty pass puts the lines back in reading order.
    if (auto ordered = merge_recognition_passes(joined, OcrResult{}, width, height))
        return std::move(*ordered);
    return result;
}

} // namespace brivanta::ocr::ppocr
