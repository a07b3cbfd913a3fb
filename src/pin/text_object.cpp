/*
 * Reads and writes a text pin's objects with their points, style, optional extras and optional
 * rich text. The readers share one pattern: a table lists the keys, and the row number of the key
 * picks the member to fill. The object reader calls the point and style readers for its nested
 * records, and the style reader passes its middle rows on to the shared text look code. The
 * writers repeat the same keys in table order by hand, so tables, switches and writers have to
 * stay in step.
 */
#include "pin/text_object.hpp"

#include "pin/buffered_rich_text.hpp"
#include "pin/text_look_wire.hpp"

namespace brivanta::pin {

using core::json::store;

namespace {

constexpr Field kPointFields[] = {{"x", Presence::required}, {"y", Presence::required}};
constexpr RecordShape kPointShape{"WirePoint", kPointFields};

// Eleven rows, numbered 0 to 10 in reading order across each line, not down the columns; the
// switch in `read_wire_text_style_extras` depends on these numbers.
constexpr Field kExtrasFields[] = {
    {"blockSize", Presence::required},      {"filled", Presence::required},       {"radius", Presence::required},
    {"arrowHead", Presence::required},      {"arrowStart", Presence::required},   {"arrowEnd", Presence::required},
    {"dashed", Presence::required},         {"pencilSmooth", Presence::required}, {"polylineSmooth", Presence::required},
    {"highlighterBlend", Presence::required}, {"highlighterShape", Presence::required},
};
constexpr RecordShape kExtrasShape{"WireTextStyleExtras", kExtrasFields};

// Rows 0 to 2 belong to the style, rows 3 to 16 are the fourteen look members in the order of
// `read_text_look_field`, and row 17 is `extras`. A row added before the look shifts the offset
// used in `read_wire_text_style`.
constexpr Field kStyleFields[] = {
    {"color", Presence::required},           {"width", Presence::required},
    {"opacity", Presence::required},         {"fontSize", Presence::required},
    {"bold", Presence::required},            {"fontName", Presence::required},
    {"italic", Presence::required},          {"underline", Presence::required},
    {"strike", Presence::required},          {"alignment", Presence::required},
    {"outline", Presence::required},         {"outlineColor", Presence::required},
    {"outlineWidth", Presence::required},    {"background", Presence::required},
    {"backgroundColor", Presence::required}, {"backgroundOpacity", Presence::required},
    {"backgroundRadius", Presence::required}, {"extras", Presence::defaulted},
};
constexpr RecordShape kStyleShape{"WireTextStyle", kStyleFields};

// `rich` is the one member that may be absent, so objects stored with plain text alone still read.
constexpr Field kObjectFields[] = {
    {"text", Presence::required},     {"start", Presence::required}, {"end", Presence::required},
    {"rotation", Presence::required}, {"style", Presence::required}, {"rich", Presence::defaulted},
};
constexpr RecordShape kObjectShape{"WireTextObject", kObjectFields};

void write_point(Writer& w, const WirePoint& p) { w.begin_object().key("x").f32(p.x).key("y").f32(p.y).end_object(); }

void write_extras(Writer& w, const WireTextStyleExtras& e) {
    w.begin_object().key("blockSize").integer(e.block_size).key("filled").boolean(e.filled).key("radius").f32(e.radius);
    w.key("arrowHead").string(e.arrow_head).key("arrowStart").boolean(e.arrow_start).key("arrowEnd").boolean(e.arrow_end);
    w.key("dashed").boolean(e.dashed).key("pencilSmooth").boolean(e.pencil_smooth);
    w.key("polylineSmooth").boolean(e.polyline_smooth).key("highlighterBlend").string(e.highlighter_blend);
    w.key("highlighterShape").string(e.highlighter_shape).end_object();
}

// Keeps the order of `kStyleFields`, with the look between the style's own members and `extras`.
void write_style(Writer& w, const WireTextStyle& s) {
    w.begin_object().key("color").integer(s.color).key("width").f32(s.width).key("opacity").f32(s.opacity);
    // Adds its members to the object opened above rather than nesting one, which keeps the look's
    // keys flat beside `color`.
    write_text_look(w, s);
    write_member_if_present(w, "extras", s.extras, write_extras);
    w.end_object();
}

}  // namespace

WireReadResult<WirePoint> read_wire_point(Reader& reader) {
    WirePoint p;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kPointShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        // With only two rows, any index other than 0 is `y`.
        return store(i == 0 ? p.x : p.y, r.read_f32());
    }));
    return p;
}

// The arrow and highlighter names are kept as read; no check against known names happens here.
WireReadResult<WireTextStyleExtras> read_wire_text_style_extras(Reader& reader) {
    WireTextStyleExtras e;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kExtrasShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        switch (i) {
        case 0: return store(e.block_size, r.read_u32());
        case 1: return store(e.filled, r.read_bool());
        case 2: return store(e.radius, r.read_f32());
        case 3: return store(e.arrow_head, r.read_string());
        case 4: return store(e.arrow_start, r.read_bool());
        case 5: return store(e.arrow_end, r.read_bool());
        case 6: return store(e.dashed, r.read_bool());
        case 7: return store(e.pencil_smooth, r.read_bool());
        case 8: return store(e.polyline_smooth, r.read_bool());
        case 9: return store(e.highlighter_blend, r.read_string());
        default: return store(e.highlighter_shape, r.read_string());
        }
    }));
    return e;
}

// Fills the style's own members and its look in one record, since the stored keys are flat.
WireReadResult<WireTextStyle> read_wire_text_style(Reader& reader) {
    WireTextStyle s;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kStyleShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        switch (i) {
        case 0: return store(s.color, r.read_u32());
        case 1: return store(s.width, r.read_f32());
        case 2: return store(s.opacity, r.read_f32());
        // Must be caught before the default, where 17 - 3 = 14 would be taken for the look's last
        // member.
        case 17: return store(s.extras, read_optional_text_style_extras(r));
        // Shifts the row to the look's own numbering: row 3, `fontSize`, becomes 0, row 5,
        // `fontName`, becomes 2, and row 16, `backgroundRadius`, becomes 13.
        default: return read_text_look_field(r, s, i - 3);
        }
    }));
    return s;
}

// The nested readers take the same reader `r`, so each continues exactly where the object's key
// left off, and an error from them ends the object.
WireReadResult<WireTextObject> read_wire_text_object(Reader& reader) {
    WireTextObject o;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kObjectShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        switch (i) {
        case 0: return store(o.text, r.read_string());
        case 1: return store(o.start, read_wire_point(r));
        case 2: return store(o.end, read_wire_point(r));
        case 3: return store(o.rotation, r.read_f32());
        case 4: return store(o.style, read_wire_text_style(r));
        default: return store(o.rich, read_optional_rich_text(r));
        }
    }));
    return o;
}

// A key is written first and the nested writer then supplies its value, so each `key` call must be
// followed directly by its matching write.
void write_wire_text_object(Writer& w, const WireTextObject& o) {
    w.begin_object().key("text").string(o.text).key("start");
    write_point(w, o.start);
    w.key("end");
    write_point(w, o.end);
    w.key("rotation").f32(o.rotation).key("style");
    write_style(w, o.style);
    // Comes last, as in the field table, and adds no key when the object has no rich text.
    write_member_if_present(w, "rich", o.rich, write_wire_rich_text);
    w.end_object();
}

}  // namespace brivanta::pin
