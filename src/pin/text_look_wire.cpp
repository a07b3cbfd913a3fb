/*
 * Reads and writes the block of text look members that several stored styles embed. Neither
 * function opens or closes an object: the enclosing style owns the record, passes field numbers
 * counted from the start of the look, and calls the writer between its own members.
 */
#include "pin/text_look_wire.hpp"

namespace brivanta::pin {

using core::json::store;

// `field` runs from 0 for `fontSize` to 13 for `backgroundRadius`, so a style with members before
// the look subtracts their count first. Larger numbers would also land in the default case, so the
// caller must keep the range.
WireReadResult<void> read_text_look_field(Reader& r, WireTextLook& s, std::size_t field) {
    switch (field) {
    case 0: return store(s.font_size, r.read_f32());
    case 1: return store(s.bold, r.read_bool());
    case 2: return store(s.font_name, r.read_string());
    case 3: return store(s.italic, r.read_bool());
    case 4: return store(s.underline, r.read_bool());
    case 5: return store(s.strike, r.read_bool());
    case 6: return store(s.alignment, r.read_string());
    case 7: return store(s.outline, r.read_bool());
    case 8: return store(s.outline_color, r.read_u32());
    case 9: return store(s.outline_width, r.read_f32());
    case 10: return store(s.background, r.read_bool());
    case 11: return store(s.background_color, r.read_u32());
    case 12: return store(s.background_opacity, r.read_f32());
    default: return store(s.background_radius, r.read_f32());
    }
}

// Needs an object already open in `w` and leaves it open, so that the caller can add members after
// the look.
void write_text_look(Writer& w, const WireTextLook& s) {
    w.key("fontSize").f32(s.font_size).key("bold").boolean(s.bold).key("fontName").string(s.font_name);
    w.key("italic").boolean(s.italic).key("underline").boolean(s.underline).key("strike").boolean(s.strike);
    w.key("alignment").string(s.alignment).key("outline").boolean(s.outline);
    w.key("outlineColor").integer(s.outline_color).key("outlineWidth").f32(s.outline_width);
    w.key("background").boolean(s.background).key("backgroundColor").integer(s.background_color);
    w.key("backgroundOpacity").f32(s.background_opacity).key("backgroundRadius").f32(s.background_radius);
}

}  // namespace brivanta::pin
