/*
 * Turns a TableGrid into tab-separated text, an HTML fragment, a clipboard document or JSON cells.
 * The text and HTML writers first ask table_slot_anchors which cell starts at each slot; that call
 * also validates the grid, so an invalid grid yields nothing and the index arithmetic after it
 * stays in range. The clipboard form wraps the HTML fragment, while the JSON writer walks the
 * cells directly and validates nothing.
 */
#include "ocr/table/export.hpp"

#include <cstdio>

namespace brivanta::ocr {

namespace {

constexpr std::string_view kHtmlPrefix =
    "<html><head><meta charset=\"utf-8\"></head><body><!--StartFragment-->";
constexpr std::string_view kHtmlSuffix = "<!--EndFragment--></body></html>";
// The suffix is 32 bytes long, so a fragment end below this value keeps the document end at or
// below 9,999,999,999, which still fits ten digits. A change to the suffix means recomputing it.
constexpr std::uint64_t kLargestTenDigitEnd = 9'999'999'968;

// Quotes a field only when it holds a tab, a line break or a quote, which would otherwise break up
// the row. Inner quotes are doubled, so a"b becomes "a""b".
std::string tsv_field(const std::string& text) {
    if (text.find_first_of("\t\r\n\"") == std::string::npos) return text;
    std::string field = "\"";
    for (const char c : text) {
        if (c == '"') field += '"';
        field += c;
    }
    return field + "\"";
}

// Working byte by byte leaves multi-byte UTF-8 intact, because its bytes never equal these ASCII
// characters.
void append_escaped(std::string& out, std::string_view piece) {
    for (const char c : piece) {
        switch (c) {
        case '"':
            out += "&quot;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '\'':
            out += "&#39;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
}

// The fixed width keeps the header length independent of the offsets written into it.
std::string ten_digits(std::uint64_t value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%010llu", static_cast<unsigned long long>(value));
    return buffer;
}

} // namespace

std::string normalize_cell_line_breaks(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // Skips the line feed of a CR LF pair, so the pair gives one break just as a lone CR
            // does.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<std::string> table_to_tsv(const TableGrid& grid) {
    const auto anchors = table_slot_anchors(grid);
    if (!anchors) return std::nullopt;
    const std::size_t rows = grid.row_edges.size() - 1, columns = grid.column_edges.size() - 1;
    std::string out;
    for (std::size_t r = 0; r < rows; ++r) {
        if (r > 0) out += "\r\n";
        for (std::size_t c = 0; c < columns; ++c) {
            if (c > 0) out += '\t';
            // Slots covered by a merged cell but not its anchor stay empty fields, which keeps the
            // later columns aligned.
            if (const auto& anchor = (*anchors)[r * columns + c])
                out += tsv_field(grid.cells[*anchor].text);
        }
    }
    return out;
}

std::optional<std::string> table_to_html_fragment(const TableGrid& grid) {
    const auto anchors = table_slot_anchors(grid);
    if (!anchors) return std::nullopt;
    const std::size_t rows = grid.row_edges.size() - 1, columns = grid.column_edges.size() - 1;
    std::string out = "<table><tbody>";
    for (std::size_t r = 0; r < rows; ++r) {
        out += "<tr>";
        for (std::size_t c = 0; c < columns; ++c) {
            const auto& anchor = (*anchors)[r * columns + c];
            // A slot without an anchor is already covered by a span, and an empty cell here would
            // push the rest of the row to the right.
            if (!anchor) continue;
            const TableCell& cell = grid.cells[*anchor];
            out += "<td";
            if (cell.row_span > 1) out += " rowspan=\"" + std::to_string(cell.row_span) + "\"";
            if (cell.column_span > 1)
                out += " colspan=\"" + std::to_string(cell.column_span) + "\"";
            // This format marks the cell as text, so a spreadsheet that honours it keeps a value
            // such as 007 unchanged.
            out += " style=\"mso-number-format:'\\@'\">";
            const std::string text = normalize_cell_line_breaks(cell.text);
            std::size_t start = 0;
            while (true) {
                const auto end = text.find('\n', start);
                append_escaped(out, std::string_view(text).substr(
                                        start, end == std::string::npos ? end : end - start));
                if (end == std::string::npos) break;
                out += "<br>";
                start = end + 1;
            }
            out += "</td>";
        }
        out += "</tr>";
    }
    return out + "</tbody></table>";
}

std::optional<std::string> table_to_clipboard_html(const TableGrid& grid) {
    const auto fragment = table_to_html_fragment(grid);
    if (!fragment) return std::nullopt;
    const auto header = [](std::uint64_t start_html, std::uint64_t end_html,
                           std::uint64_t start_fragment, std::uint64_t end_fragment) {
        return "Version:1.0\r\nStartHTML:" + ten_digits(start_html) +
               "\r\nEndHTML:" + ten_digits(end_html) +
               "\r\nStartFragment:" + ten_digits(start_fragment) +
               "\r\nEndFragment:" + ten_digits(end_fragment) + "\r\n";
    };
    // Measuring the header with zero offsets gives its final length, 105 bytes. With the 67-byte
    // prefix, a 40-byte fragment runs from 172 to 212 and the document ends at 244.
    const std::uint64_t h = header(0, 0, 0, 0).size();
    const std::uint64_t start_fragment = h + kHtmlPrefix.size();
    const std::uint64_t end_fragment = start_fragment + fragment->size();
    if (end_fragment >= kLargestTenDigitEnd) return std::nullopt;
    const std::uint64_t end_html = end_fragment + kHtmlSuffix.size();
    return header(h, end_html, start_fragment, end_fragment) + std::string(kHtmlPrefix) +
           *fragment + std::string(kHtmlSuffix);
}

void write_table_cells(core::json::Writer& out, const TableGrid& grid) {
    out.begin_array();
    for (const auto& cell : grid.cells) {
        out.begin_object();
        out.key("row").integer(cell.row).key("column").integer(cell.column);
        out.key("rowspan").integer(cell.row_span).key("colspan").integer(cell.column_span);
        out.key("text").string(cell.text);
        out.key("rect").begin_object();
        out.key("x")
            .integer(cell.x)
            .key("y")
            .integer(cell.y)
            .key("width")
            .integer(cell.width)
            .key("height")
            .integer(cell.height);
        out.end_object();
        out.end_object();
    }
    out.end_array();
}

} // namespace brivanta::ocr
