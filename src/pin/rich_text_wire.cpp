/*
 * Reads and writes the stored rich text as JSON, one record type at a time. Each reader hands
 * core::json::read_record a shape and a callback that receives a field's position in that shape's
 * table, so table order and switch order must agree. Reading nests from read_wire_rich_text
 * through its lists down to table cells, and a failure at any depth is passed up to the caller.
 * The writers leave out values that match the defaults, and the readers rely on the records'
 * initial values to restore them.
 */
#include "pin/rich_text_wire.hpp"

namespace brivanta::pin {

using core::json::read_list;
using core::json::read_optional;
using core::json::store;

namespace {

// The position of each entry is the case number in read_wire_run, so inserting or moving one means
// renumbering that switch. The header's describe for WireRun lists the same keys in the same order
// and has to change along with it.
constexpr Field kRunFields[] = {
    {"start", Presence::required},      {"end", Presence::required},       {"font", Presence::defaulted},
    {"size", Presence::defaulted},      {"color", Presence::defaulted},    {"bold", Presence::defaulted},
    {"italic", Presence::defaulted},    {"underline", Presence::defaulted}, {"strike", Presence::defaulted},
    {"background", Presence::defaulted}, {"link", Presence::defaulted},    {"baseline", Presence::defaulted},
};
// An unknown key makes the record fail instead of being skipped, so a new key must be added to the
// table before anything writes it.
constexpr RecordShape kRunShape{"WireRun", kRunFields, UnknownKeys::refuse};

// Only index is required, because an entry says nothing without its line; the order matches the
// cases in read_wire_paragraph.
constexpr Field kParagraphFields[] = {
    {"index", Presence::required},        {"align", Presence::defaulted},     {"indent", Presence::defaulted},
    {"firstIndent", Presence::defaulted}, {"spaceBefore", Presence::defaulted}, {"spaceAfter", Presence::defaulted},
    {"lineHeight", Presence::defaulted},  {"wrap", Presence::defaulted},      {"background", Presence::defaulted},
    {"quoteBar", Presence::defaulted},    {"ruleAfter", Presence::defaulted}, {"tableRow", Presence::defaulted},
};
constexpr RecordShape kParagraphShape{"WireParagraph", kParagraphFields, UnknownKeys::refuse};

// Positions match the cases in read_wire_table. The keys also appear in the header's describe for
// Table.
constexpr Field kTableFields[] = {
    {"columns", Presence::required},
    {"border", Presence::defaulted},
    {"padding", Presence::defaulted},
    {"cells", Presence::defaulted},
};
constexpr RecordShape kTableShape{"WireTable", kTableFields, UnknownKeys::refuse};

// A cell must give its place; its span, header flag and background may be missing. Positions match
// the cases in read_wire_cell.
constexpr Field kCellFields[] = {
    {"row", Presence::required},     {"col", Presence::required},        {"colSpan", Presence::defaulted},
    {"header", Presence::defaulted}, {"background", Presence::defaulted},
};
constexpr RecordShape kCellShape{"WireCell", kCellFields, UnknownKeys::refuse};

// Nothing is required here, so an empty object is a valid rich text with no runs, paragraphs,
// tables or links.
constexpr Field kRichTextFields[] = {
    {"runs", Presence::defaulted},     {"paragraphs", Presence::defaulted}, {"tables", Presence::defaulted},
    {"links", Presence::defaulted},    {"cardFill", Presence::defaulted},   {"plain", Presence::defaulted},
};
constexpr RecordShape kRichTextShape{"WireRichText", kRichTextFields, UnknownKeys::refuse};

// A pair of u16 ("a tuple of size 2"): a fixed array whose messages name the tuple.
WireReadResult<std::array<std::uint16_t, 2>> read_u16_pair(Reader& r) {
    constexpr std::string_view kExpectation = "a tuple of size 2";
    BRIVANTA_TRY(auto sequence, r.begin_sequence(kExpectation));
    std::array<std::uint16_t, 2> pair{};
    for (std::size_t i = 0; i < 2; ++i) {
        BRIVANTA_TRY(const bool more, r.next_element(sequence));
        // An array that ends early reports how many elements it had: [4] fails with length 1.
        if (!more) return r.invalid_length(i, kExpectation);
        BRIVANTA_TRY(pair[i], r.read_u16());
    }
    BRIVANTA_TRY_VOID(r.end_fixed_sequence());
    return pair;
}

// An unset value writes no key at all, not a null; the same holds for the two helpers below.
void write_optional_u32(Writer& w, std::string_view key, const std::optional<std::uint32_t>& value) {
    if (value) w.key(key).integer(*value);
}

void write_optional_bool(Writer& w, std::string_view key, const std::optional<bool>& value) {
    if (value) w.key(key).boolean(*value);
}

void write_optional_string(Writer& w, std::string_view key, const std::optional<std::string>& value) {
    if (value) w.key(key).string(*value);
}

// "Omitted when 0" means exactly zero; -0.0 counts as zero.
void write_unless_zero(Writer& w, std::string_view key, float value) {
    // NaN compares unequal to zero, so it is passed on to the writer and not dropped.
    if (value != 0.0F) w.key(key).f32(value);
}

// Both offsets are written even when 0, since the reader requires them. Style fields appear only
// when set, so an explicit false for bold is kept apart from no setting.
void write_run(Writer& w, const WireRun& run) {
    w.begin_object().key("start").integer(run.start).key("end").integer(run.end);
    write_optional_string(w, "font", run.font);
    if (run.size) w.key("size").f32(*run.size);
    write_optional_u32(w, "color", run.color);
    write_optional_bool(w, "bold", run.bold);
    write_optional_bool(w, "italic", run.italic);
    write_optional_bool(w, "underline", run.underline);
    write_optional_bool(w, "strike", run.strike);
    write_optional_u32(w, "background", run.background);
    if (run.link) w.key("link").integer(*run.link);
    write_optional_string(w, "baseline", run.baseline);
    w.end_object();
}

void write_paragraph(Writer& w, const WireParagraph& p) {
    w.begin_object().key("index").integer(p.index);
    write_optional_string(w, "align", p.align);
    write_unless_zero(w, "indent", p.indent);
    write_unless_zero(w, "firstIndent", p.first_indent);
    write_unless_zero(w, "spaceBefore", p.space_before);
    write_unless_zero(w, "spaceAfter", p.space_after);
    if (p.line_height) w.key("lineHeight").f32(*p.line_height);
    // Only false is stored; a missing key leaves WireParagraph's initial true in place.
    if (!p.wrap) w.key("wrap").boolean(false);
    write_optional_u32(w, "background", p.background);
    write_optional_u32(w, "quoteBar", p.quote_bar);
    write_optional_u32(w, "ruleAfter", p.rule_after);
    // The order is table, then row, matching how paragraph_to_wire fills the pair.
    if (p.table_row) w.key("tableRow").begin_array().integer((*p.table_row)[0]).integer((*p.table_row)[1]).end_array();
    w.end_object();
}

// A header cell at row 0, column 1 that spans two columns and has no background becomes
// {"row":0,"col":1,"colSpan":2,"header":true}; the same cell with span 1 and no header flag is
// just its row and column.
void write_table(Writer& w, const WireTable& table) {
    w.begin_object().key("columns").integer(table.columns);
    write_optional_u32(w, "border", table.border);
    write_unless_zero(w, "padding", table.padding);
    if (!table.cells.empty()) {
        w.key("cells").begin_array();
        for (const WireCell& cell : table.cells) {
            w.begin_object().key("row").integer(cell.row).key("col").integer(cell.col);
            // Leaving out 1 works only while a fresh Cell starts with a span of 1, as
            // read_wire_cell keeps that initial value for a missing key.
            if (cell.col_span != 1) w.key("colSpan").integer(cell.col_span);
            if (cell.header) w.key("header").boolean(true);
            write_optional_u32(w, "background", cell.background);
            w.end_object();
        }
        w.end_array();
    }
    w.end_object();
}

}  // namespace

// Fields whose keys are missing keep the values of the fresh WireRun, so the optional styles stay
// unset. Nothing here compares start with end or inspects the font and baseline text;
// run_from_wire and the validation after it do that.
WireReadResult<WireRun> read_wire_run(Reader& reader) {
    WireRun run;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kRunShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        switch (i) {
        case 0: return store(run.start, r.read_u32());
        case 1: return store(run.end, r.read_u32());
        case 2: return store(run.font, read_optional_string(r));
        case 3: return store(run.size, read_optional_f32(r));
        case 4: return store(run.color, read_optional_u32(r));
        case 5: return store(run.bold, read_optional_bool(r));
        case 6: return store(run.italic, read_optional_bool(r));
        case 7: return store(run.underline, read_optional_bool(r));
        case 8: return store(run.strike, read_optional_bool(r));
        case 9: return store(run.background, read_optional_u32(r));
        case 10: return store(run.link, read_optional<std::uint16_t>(r, [](Reader& v) { return v.read_u16(); }));
        // The default case is the last table entry, position 11. A field appended to the table
        // without its own case would be stored into baseline.
        default: return store(run.baseline, read_optional_string(r));
        }
    }));
    return run;
}

// Accepts any alignment string and any index; rich_text_from_wire later refuses unknown names and
// indexes that are out of order or past the last line.
WireReadResult<WireParagraph> read_wire_paragraph(Reader& reader) {
    WireParagraph p;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kParagraphShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        switch (i) {
        case 0: return store(p.index, r.read_u32());
        case 1: return store(p.align, read_optional_string(r));
        case 2: return store(p.indent, r.read_f32());
        case 3: return store(p.first_indent, r.read_f32());
        case 4: return store(p.space_before, r.read_f32());
        case 5: return store(p.space_after, r.read_f32());
        case 6: return store(p.line_height, read_optional_f32(r));
        case 7: return store(p.wrap, r.read_bool());
        case 8: return store(p.background, read_optional_u32(r));
        case 9: return store(p.quote_bar, read_optional_u32(r));
        case 10: return store(p.rule_after, read_optional_u32(r));
        // The optional wrapper allows for no pair; a pair that is present goes through
        // read_u16_pair and its length check.
        default: return store(p.table_row, read_optional<std::array<std::uint16_t, 2>>(r, read_u16_pair));
        }
    }));
    return p;
}

WireReadResult<WireCell> read_wire_cell(Reader& reader) {
    WireCell cell;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kCellShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        switch (i) {
        case 0: return store(cell.row, r.read_u16());
        case 1: return store(cell.col, r.read_u16());
        case 2: return store(cell.col_span, r.read_u16());
        case 3: return store(cell.header, r.read_bool());
        default: return store(cell.background, read_optional_u32(r));
        }
    }));
    return cell;
}

WireReadResult<WireTable> read_wire_table(Reader& reader) {
    WireTable table;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kTableShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        switch (i) {
        case 0: return store(table.columns, r.read_u16());
        case 1: return store(table.border, read_optional_u32(r));
        case 2: return store(table.padding, r.read_f32());
        // Cells are read in stored order by read_wire_cell, and a bad cell fails the whole table.
        default: return store(table.cells, read_list<WireCell>(r, read_wire_cell));
        }
    }));
    return table;
}

// Reads structure and value types only. It has no access to the annotation's text, so checks
// against line counts and offsets wait for rich_text_from_wire.
WireReadResult<WireRichText> read_wire_rich_text(Reader& reader) {
    WireRichText rich;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kRichTextShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        switch (i) {
        case 0: return store(rich.runs, read_list<WireRun>(r, read_wire_run));
        case 1: return store(rich.paragraphs, read_list<WireParagraph>(r, read_wire_paragraph));
        case 2: return store(rich.tables, read_list<WireTable>(r, read_wire_table));
        case 3: return store(rich.links, read_list<std::string>(r, [](Reader& v) { return v.read_string(); }));
        case 4: return store(rich.card_fill, read_optional_u32(r));
        default: return store(rich.plain, r.read_bool());
        }
    }));
    return rich;
}

// Keys follow the order of kRichTextFields. A value with empty lists, no card fill and plain off
// is written as {}, which read_wire_rich_text turns back into an equal value.
void write_wire_rich_text(Writer& w, const WireRichText& rich) {
    w.begin_object();
    write_list_unless_empty(w, "runs", rich.runs, write_run);
    write_list_unless_empty(w, "paragraphs", rich.paragraphs, write_paragraph);
    write_list_unless_empty(w, "tables", rich.tables, write_table);
    write_list_unless_empty(w, "links", rich.links, [](Writer& out, const std::string& link) { out.string(link); });
    write_optional_u32(w, "cardFill", rich.card_fill);
    if (rich.plain) w.key("plain").boolean(true);
    w.end_object();
}

}  // namespace brivanta::pin
