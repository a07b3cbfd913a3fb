/*
 * Converts a text annotation's rich text between its live and stored forms, and decides whether
 * stored values are acceptable. Reading goes through rich_text_from_wire, which sizes the live
 * paragraphs from the text, lays the sparse stored ones over them, converts the runs, and lets
 * annotation::validate_rich_text judge the finished whole. The check functions run that same
 * conversion, or a table of style rules, and keep just the verdict. Writing goes through
 * rich_text_to_wire, which validates nothing. The first failed check ends a conversion with a
 * bad_input error, so no partly filled value is returned.
 */
#include "pin/rich_text_conversion.hpp"

#include <array>
#include <cmath>

#include <unicode/utf8.h>

#include "annotation/text/format.hpp"
#include "annotation/style_names.hpp"

namespace brivanta::pin {

namespace {

using core::Error;

Error refused(std::string message) { return Error::untranslated(core::ErrorKind::bad_input, std::move(message)); }

constexpr std::size_t kMaxParagraphs = 8192;

// The limit counts bytes, so 100 characters of three bytes each (300) are refused. U8_NEXT moves i
// past one character and yields a negative c for ill-formed UTF-8; the other tests refuse the
// control characters U+0000 to U+001F and U+007F to U+009F.
bool font_name_is_valid(std::string_view name) {
    if (name.empty() || name.size() > 256) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    const auto length = static_cast<std::int32_t>(name.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return false;
    }
    return true;
}

// The range a text pin keeps a style value in.
constexpr auto text_pin_range = [](const auto& field) { return field.text_pin_range; };

// Must test each field that paragraph_to_wire copies: a field missing here would be lost on saving
// whenever it is the only one set.
bool differs_from_default(const annotation::Paragraph& p) {
    const auto nonzero = [](float value) { return value != 0.0F; };  // NaN counts as non-zero
    return nonzero(p.indent) || nonzero(p.first_indent) || nonzero(p.space_before) || nonzero(p.space_after) ||
           !p.wrap || p.align || p.line_height || p.background || p.quote_bar || p.rule_after || p.table_row;
}

}  // namespace

// Checks just the font name and the baseline; offsets, size, colors and link are copied as stored.
// A caller other than rich_text_from_wire must run annotation::validate_rich_text itself.
core::Result<annotation::Run> run_from_wire(const WireRun& wire, const FontNameResolver& resolve_font) {
    annotation::Run run;
    run.start = wire.start;
    run.end = wire.end;
    if (wire.font) {
        if (!font_name_is_valid(*wire.font)) return refused("文字样式片段字体名无效");
        run.style.font = resolve_font(*wire.font);
    }
    if (wire.baseline) {
        if (*wire.baseline == "sub") {
            run.style.baseline = annotation::Baseline::Sub;
        } else if (*wire.baseline == "super") {
            run.style.baseline = annotation::Baseline::Super;
        } else {
            return refused("文字样式片段基线无效");
        }
    }
    run.style.size = wire.size;
    run.style.color = wire.color;
    run.style.bold = wire.bold;
    run.style.italic = wire.italic;
    run.style.underline = wire.underline;
    run.style.strike = wire.strike;
    run.style.background = wire.background;
    run.style.link = wire.link;
    return run;
}

WireRun run_to_wire(const annotation::Run& run) {
    WireRun wire;
    wire.start = run.start;
    wire.end = run.end;
    if (run.style.font) wire.font = annotation::font_family_name_at(run.style.font->index);
    wire.size = run.style.size;
    wire.color = run.style.color;
    wire.bold = run.style.bold;
    wire.italic = run.style.italic;
    wire.underline = run.style.underline;
    wire.strike = run.style.strike;
    wire.background = run.style.background;
    wire.link = run.style.link;
    // Any other baseline leaves the field absent, which run_from_wire reads back as unset.
    if (run.style.baseline == annotation::Baseline::Sub) wire.baseline = "sub";
    if (run.style.baseline == annotation::Baseline::Super) wire.baseline = "super";
    return wire;
}

// Leaves index at 0; paragraphs_to_wire fills it in, since a paragraph does not know its own
// position.
WireParagraph paragraph_to_wire(const annotation::Paragraph& p) {
    WireParagraph wire;
    if (p.align) wire.align = annotation::stored_style_name(annotation::kAlignmentNames, *p.align);
    wire.indent = p.indent;
    wire.first_indent = p.first_indent;
    wire.space_before = p.space_before;
    wire.space_after = p.space_after;
    wire.line_height = p.line_height;
    wire.wrap = p.wrap;
    wire.background = p.background;
    wire.quote_bar = p.quote_bar;
    wire.rule_after = p.rule_after;
    if (p.table_row) wire.table_row = std::array<std::uint16_t, 2>{p.table_row->table, p.table_row->row};
    return wire;
}

// With three paragraphs of which only the second is indented, the result is one entry with index
// 1. Entries come out in ascending index order, as rich_text_from_wire demands.
std::vector<WireParagraph> paragraphs_to_wire(const std::vector<annotation::Paragraph>& paragraphs) {
    std::vector<WireParagraph> wire;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (!differs_from_default(paragraphs[i])) continue;
        wire.push_back(paragraph_to_wire(paragraphs[i]));
        wire.back().index = static_cast<std::uint32_t>(i);
    }
    return wire;
}

std::vector<std::shared_ptr<const std::string>> links_from_wire(const std::vector<std::string>& links) {
    std::vector<std::shared_ptr<const std::string>> out;
    out.reserve(links.size());
    for (const auto& link : links) out.push_back(std::make_shared<const std::string>(link));
    return out;
}

core::Result<annotation::RichText> rich_text_from_wire(const WireRichText& wire, std::string_view text,
                                           const FontNameResolver& resolve_font) {
    const std::uint64_t lines = annotation::count_text_lines(text);
    // Stored indexes must rise strictly and stay below the line count, so more entries than lines
    // can never fit. Testing this before the resize also bounds the allocation.
    if (lines > kMaxParagraphs || wire.paragraphs.size() > lines) return refused("文字段落数量超过限制");
    annotation::RichText rich;
    // Lines without a stored entry keep the default paragraph, the counterpart of what
    // paragraphs_to_wire skips.
    rich.paragraphs.resize(lines);
    std::uint64_t next = 0;
    for (const WireParagraph& stored : wire.paragraphs) {
        // For three lines, indexes 0 and 2 pass (next goes 0, 1, 3), while 1 followed by 1 fails
        // because next is already 2.
        if (stored.index < next || stored.index >= lines) return refused("文字段落序号无效");
        annotation::Paragraph& p = rich.paragraphs[stored.index];
        if (stored.align) {
            p.align = annotation::style_value_named<annotation::TextAlignment>(annotation::kAlignmentNames, *stored.align);
            if (!p.align) return refused("文字段落对齐方式无效");
        }
        p.indent = stored.indent;
        p.first_indent = stored.first_indent;
        p.space_before = stored.space_before;
        p.space_after = stored.space_after;
        p.line_height = stored.line_height;
        p.wrap = stored.wrap;
        p.background = stored.background;
        p.quote_bar = stored.quote_bar;
        p.rule_after = stored.rule_after;
        if (stored.table_row) p.table_row = annotation::TableRow{(*stored.table_row)[0], (*stored.table_row)[1]};
        // Widened to 64 bits before adding, so the largest 32-bit index cannot wrap to 0.
        next = std::uint64_t{stored.index} + 1;
    }
    for (const WireRun& stored : wire.runs) {
        BRIVANTA_TRY(annotation::Run run, run_from_wire(stored, resolve_font));
        rich.runs.push_back(run);
    }
    rich.tables = wire.tables;
    rich.links = links_from_wire(wire.links);
    rich.card_fill = wire.card_fill;
    rich.plain = wire.plain;
    // Runs last because it needs the runs, paragraphs, tables and links together with the text.
    if (auto failure = annotation::validate_rich_text(rich, text)) return refused(*failure);
    return rich;
}

core::Result<void> check_wire_rich_text(const WireRichText& wire, std::string_view text) {
    // The resolver ignores the name, so no font is looked up, yet run_from_wire still checks each
    // name first.
    BRIVANTA_TRY_VOID(rich_text_from_wire(wire, text, [](std::string_view) { return annotation::FontFamily{0}; }));
    return core::ok();
}

core::Result<void> check_wire_text_style_extras(const WireTextStyleExtras& extras) {
    if (!pin_style_keeps_rules(extras, kTextStyleExtrasKeys, text_pin_range, font_name_is_valid))
        return refused("纯文字贴图的完整样式字段无效");
    return core::ok();
}

core::Result<void> check_wire_text_object(const WireTextObject& object) {
    // The finite test refuses NaN and infinities; rotation shares the coordinates' limits.
    const auto coordinate = [](float value) { return std::isfinite(value) && value >= -1'000'000.0F && value <= 1'000'000.0F; };
    const bool valid = coordinate(object.start.x) && coordinate(object.start.y) && coordinate(object.end.x) &&
                       coordinate(object.end.y) && coordinate(object.rotation) &&
                       pin_style_keeps_rules(object.style, kWireTextStyleKeys, text_pin_range, font_name_is_valid);
    if (!valid) return refused("纯文字贴图的坐标、字体或样式无效");
    if (object.style.extras) BRIVANTA_TRY_VOID(check_wire_text_style_extras(*object.style.extras));
    if (object.rich) BRIVANTA_TRY_VOID(check_wire_rich_text(*object.rich, object.text));
    return core::ok();
}

// Dereferences each link pointer, so rich.links must hold no null entry.
WireRichText rich_text_to_wire(const annotation::RichText& rich) {
    WireRichText wire;
    for (const annotation::Run& run : rich.runs) wire.runs.push_back(run_to_wire(run));
    wire.paragraphs = paragraphs_to_wire(rich.paragraphs);
    wire.tables = rich.tables;
    for (const auto& link : rich.links) wire.links.push_back(*link);
    wire.card_fill = rich.card_fill;
    wire.plain = rich.plain;
    return wire;
}

}  // namespace brivanta::pin
