/*
 * Reads rich text, text style extras and table row pairs from an already parsed JSON tree, and
 * chooses between that route and the streaming readers for optional records. Each record reader
 * only lists keys, target members and value readers; a shared helper runs the list and returns
 * either the record or an error. List fields hand their elements to the matching reader, so rich
 * text leads to tables and those to cells. The public functions turn the detailed read error into
 * the error type the streaming side also uses.
 */
#include "pin/buffered_rich_text.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "settings/record_reader.hpp"

namespace brivanta::pin {

namespace rr = settings;
using rr::Json;
using rr::RecordFields;
using rr::Strictness;

namespace {

using rr::read_bool;
using rr::read_f32;
using rr::read_integer;
using rr::read_string;

// Fixes the integer width in a plain callable, so the field lists can pass it where a bare
// template name could not be deduced.
constexpr auto read_u16 = [](const Json& v) { return read_integer<std::uint16_t>(v); };
constexpr auto read_u32 = [](const Json& v) { return read_integer<std::uint32_t>(v); };

// The same wording the streaming record readers use for a refused pair.
constexpr std::string_view kPairExpectation = "a tuple of size 2";

// A value that is no array and an array of the wrong length are refused with different error
// kinds. For example, [3] gives "invalid length 1, expected a tuple of size 2".
rr::ReadResult<std::array<std::uint16_t, 2>> read_table_row(const Json& value) {
    if (!value.is_array()) return std::unexpected(rr::invalid_type(value, kPairExpectation));
    if (value.size() != 2) {
        return std::unexpected(rr::ReadError{rr::ReadErrorKind::invalid_length,
                                             fmt::format("invalid length {}, expected {}", value.size(), kPairExpectation)});
    }
    std::array<std::uint16_t, 2> pair{};
    for (std::size_t i = 0; i < 2; ++i) {
        auto element = read_u16(value[i]);
        // The first bad element ends the read with its own error, so the caller never gets a
        // half-filled pair.
        if (!element) return std::unexpected(std::move(element).error());
        pair[i] = *element;
    }
    return pair;
}

// Reads `value` into a fresh record whose fields `describe(fields, record)` lists; the record is
// returned only when the whole read succeeds.
template <class Record, class Describe>
rr::ReadResult<Record> read_record_value(const Json& value, std::string_view type_name, Strictness strictness,
                                         Describe&& describe) {
    Record record;
    RecordFields fields(type_name, strictness);
    // The fields must be listed before `read` runs, as that is what it works from. They refer to
    // members of the local `record`, which therefore has to stay in place until the read is over.
    describe(fields, record);
    auto read = fields.read(value);
    if (!read) return std::unexpected(std::move(read).error());
    return record;
}

// Only `start` and `end` are required. Members registered as optional leave a run free to say
// nothing about a property, which differs from stating false or 0.
rr::ReadResult<WireRun> read_run(const Json& value) {
    return read_record_value<WireRun>(value, "WireRun", Strictness::closed, [](RecordFields& f, WireRun& run) {
        f.required("start", run.start, read_u32)
            .required("end", run.end, read_u32)
            .optional("font", run.font, read_string)
            .optional("size", run.size, read_f32)
            .optional("color", run.color, read_u32)
            .optional("bold", run.bold, read_bool)
            .optional("italic", run.italic, read_bool)
            .optional("underline", run.underline, read_bool)
            .optional("strike", run.strike, read_bool)
            .optional("background", run.background, read_u32)
            .optional("link", run.link, read_u16)
            .optional("baseline", run.baseline, read_string);
    });
}

// The quoted keys are the wire format and differ from the member names in places, such as
// `firstIndent` and `first_indent`. A member can be renamed freely, but changing a key changes
// what input is accepted. `tableRow` goes through the pair reader above, so its length check
// applies here too.
rr::ReadResult<WireParagraph> read_paragraph(const Json& value) {
    return read_record_value<WireParagraph>(value, "WireParagraph", Strictness::closed,
                                            [](RecordFields& f, WireParagraph& p) {
        f.required("index", p.index, read_u32)
            .optional("align", p.align, read_string)
            .defaulted("indent", p.indent, read_f32)
            .defaulted("firstIndent", p.first_indent, read_f32)
            .defaulted("spaceBefore", p.space_before, read_f32)
            .defaulted("spaceAfter", p.space_after, read_f32)
            .optional("lineHeight", p.line_height, read_f32)
            .defaulted("wrap", p.wrap, read_bool)
            .optional("background", p.background, read_u32)
            .optional("quoteBar", p.quote_bar, read_u32)
            .optional("ruleAfter", p.rule_after, read_u32)
            .optional("tableRow", p.table_row, read_table_row);
    });
}

// A cell must state its position, `row` and `col`; the other fields may be left out.
rr::ReadResult<WireCell> read_cell(const Json& value) {
    return read_record_value<WireCell>(value, "WireCell", Strictness::closed, [](RecordFields& f, WireCell& cell) {
        f.required("row", cell.row, read_u16)
            .required("col", cell.col, read_u16)
            .defaulted("colSpan", cell.col_span, read_u16)
            .defaulted("header", cell.header, read_bool)
            .optional("background", cell.background, read_u32);
    });
}

// `columns` is the one required key. The lambda binds `read_cell` to the list reader, because a
// field takes a callable with the JSON value as its sole argument.
rr::ReadResult<WireTable> read_table(const Json& value) {
    return read_record_value<WireTable>(value, "WireTable", Strictness::closed, [](RecordFields& f, WireTable& t) {
        f.required("columns", t.columns, read_u16)
            .optional("border", t.border, read_u32)
            .defaulted("padding", t.padding, read_f32)
            .defaulted("cells", t.cells, [](const Json& v) { return rr::read_list(v, read_cell); });
    });
}

// Keeps the error's text but drops its kind, and sets the other two error members to 0. It takes
// the result by rvalue so that the record's strings and lists are moved out instead of copied.
template <class T>
WireReadResult<T> with_message(rr::ReadResult<T>&& read) {
    if (!read) return WireReadError{std::move(read).error().text, 0, 0};
    return std::move(*read);
}

}  // namespace

// No key is required at this level, so an object without any of them is not refused for a missing
// field. The requirements sit in the elements: a run without `start`, for instance, makes the
// whole read fail.
WireReadResult<WireRichText> read_buffered_rich_text(const Json& value) {
    return with_message(read_record_value<WireRichText>(
        value, "WireRichText", Strictness::closed, [](RecordFields& f, WireRichText& rich) {
            f.defaulted("runs", rich.runs, [](const Json& v) { return rr::read_list(v, read_run); })
                .defaulted("paragraphs", rich.paragraphs, [](const Json& v) { return rr::read_list(v, read_paragraph); })
                .defaulted("tables", rich.tables, [](const Json& v) { return rr::read_list(v, read_table); })
                .defaulted("links", rich.links, [](const Json& v) { return rr::read_list(v, read_string); })
                .optional("cardFill", rich.card_fill, read_u32)
                .defaulted("plain", rich.plain, read_bool);
        }));
}

// The reverse of rich text in two ways: every key is required, and the strictness is `open` where
// rich text and its parts use `closed`. A field added here as required makes input written without
// it fail.
WireReadResult<WireTextStyleExtras> read_buffered_text_style_extras(const Json& value) {
    return with_message(read_record_value<WireTextStyleExtras>(
        value, "WireTextStyleExtras", Strictness::open, [](RecordFields& f, WireTextStyleExtras& e) {
            f.required("blockSize", e.block_size, read_u32)
                .required("filled", e.filled, read_bool)
                .required("radius", e.radius, read_f32)
                .required("arrowHead", e.arrow_head, read_string)
                .required("arrowStart", e.arrow_start, read_bool)
                .required("arrowEnd", e.arrow_end, read_bool)
                .required("dashed", e.dashed, read_bool)
                .required("pencilSmooth", e.pencil_smooth, read_bool)
                .required("polylineSmooth", e.polyline_smooth, read_bool)
                .required("highlighterBlend", e.highlighter_blend, read_string)
                .required("highlighterShape", e.highlighter_shape, read_string);
        }));
}

// Shares the reader behind a paragraph's `tableRow` key, so both places accept the same pairs and
// word their errors alike.
WireReadResult<std::array<std::uint16_t, 2>> read_buffered_table_row(const Json& value) {
    return with_message(read_table_row(value));
}

namespace {

// Null is none; a record inside a gathered command is buffered first and read from the tree,
// anywhere else it is read straight from the text.
template <class T, class FromTree, class FromText>
WireReadResult<std::optional<T>> read_optional_record(Reader& r, FromTree&& from_tree, FromText&& from_text) {
    // Checked before the route is chosen, so null means the same on both. It is a success holding
    // an empty optional, which callers must tell apart from an error.
    BRIVANTA_TRY(const bool none, r.read_null());
    if (none) return std::optional<T>{};
    // The state of the reader decides the route, not the content, so `from_tree` and `from_text`
    // have to be readers of the same record type.
    if (!r.rereads_gathered()) {
        BRIVANTA_TRY(T value, from_text(r));
        return std::optional<T>{std::move(value)};
    }
    BRIVANTA_TRY(const Json tree, r.read_buffered_value());
    // `tree` is gone when this function returns, so the record has to own its data and keep no
    // reference into it.
    BRIVANTA_TRY(T value, from_tree(tree));
    return std::optional<T>{std::move(value)};
}

}  // namespace

// The record type is spelled out because it cannot be deduced from the two callables. The tree
// reader comes first and the streaming one second.
WireReadResult<std::optional<WireRichText>> read_optional_rich_text(Reader& reader) {
    return read_optional_record<WireRichText>(reader, read_buffered_rich_text, read_wire_rich_text);
}

// Any new field of these extras has to be taught to both readers passed here, or the same input
// would read differently inside and outside a gathered command.
WireReadResult<std::optional<WireTextStyleExtras>> read_optional_text_style_extras(Reader& reader) {
    return read_optional_record<WireTextStyleExtras>(reader, read_buffered_text_style_extras,
                                                     read_wire_text_style_extras);
}

}  // namespace brivanta::pin
