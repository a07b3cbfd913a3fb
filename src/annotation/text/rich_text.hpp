#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "annotation/style.hpp"

namespace brivanta::annotation {

// Rich text over the plain `text` of a Text object: it holds no characters of its own, only byte
// offsets into that text (UTF-8, on character boundaries) and per-line layout, so every edit of
// the text realigns it. Shared between object copies and changed only on a private copy.

enum class Baseline : std::uint8_t { Normal = 0, Sub = 1, Super = 2 };

// Which run attribute `clear_run_attribute` removes; stored numbers, append only.
enum class RunAttribute : std::uint8_t { Font = 0, Color = 1, Bold = 2, Italic = 3, Underline = 4, Strike = 5 };

// Local style over a byte range; an absent attribute leaves the object's own style in force.
struct RunStyle {
    std::optional<FontFamily> font;
    std::optional<float> size;  // relative, 0.1 to 10
    std::optional<std::uint32_t> color;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strike;
    std::optional<std::uint32_t> background;
    std::optional<std::uint16_t> link;  // index into RichText::links
    Baseline baseline = Baseline::Normal;

    bool has_attribute() const;
    // Floats compare as numbers, so a NaN size never equals.
    friend bool operator==(const RunStyle&, const RunStyle&) = default;
};

struct Run {
    std::uint32_t start = 0;
    std::uint32_t end = 0;  // one past the last byte
    RunStyle style;
    friend bool operator==(const Run&, const Run&) = default;
};

struct TableRow {
    std::uint16_t table = 0;
    std::uint16_t row = 0;
    friend bool operator==(const TableRow&, const TableRow&) = default;
};

// The layout of one line of the text (lines end at line feeds only).
struct Paragraph {
    std::optional<TextAlignment> align;
    float indent = 0.0F;
    float first_indent = 0.0F;
    float space_before = 0.0F;
    float space_after = 0.0F;
    std::optional<float> line_height;
    bool wrap = true;
    std::optional<std::uint32_t> background;
    std::optional<std::uint32_t> quote_bar;
    std::optional<std::uint32_t> rule_after;
    std::optional<TableRow> table_row;
    friend bool operator==(const Paragraph&, const Paragraph&) = default;
};

struct Cell {
    std::uint16_t row = 0;
    std::uint16_t col = 0;
    std::uint16_t col_span = 1;
    bool header = false;
    std::optional<std::uint32_t> background;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct Table {
    std::uint16_t columns = 1;
    std::optional<std::uint32_t> border;
    float padding = 0.0F;
    std::vector<Cell> cells;
    friend bool operator==(const Table&, const Table&) = default;
};

struct RichText {
    std::vector<Run> runs;
    std::vector<Paragraph> paragraphs;
    std::vector<Table> tables;
    // Link targets shared by reference between copies; compared by content.
    std::vector<std::shared_ptr<const std::string>> links;
    std::optional<std::uint32_t> card_fill;
    bool plain = false;

    friend bool operator==(const RichText& a, const RichText& b);
};

// The number of line feeds plus one; the empty text has one line.
std::uint64_t count_text_lines(std::string_view text);

// Nothing when the rich text fits `text`, else the Chinese message of the first failed rule.
std::optional<std::string> validate_rich_text(const RichText& rich, std::string_view text);

// Merges touching runs of equal style and drops empty or attribute-less ones; returns the count.
std::size_t normalize_runs(RichText& rich);

// Realigns runs and paragraphs for replacing bytes [start, end) of `old_text` with `inserted`.
// The range must lie on character boundaries of `old_text`; the editor takes it from carets.
void replace_rich_text_range(RichText& rich, std::string_view old_text, std::uint32_t start,
                             std::uint32_t end, std::string_view inserted);

// Realigns runs and paragraphs for replacing the whole text.
void sync_rich_text_to_text(RichText& rich, std::string_view old_text, std::string_view new_text);

// Removes one attribute from every run, then normalises.
void clear_run_attribute(RichText& rich, RunAttribute attribute);

}  // namespace brivanta::annotation
