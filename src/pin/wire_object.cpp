/*
 * Reads and writes the JSON form of one annotation, its style and its group membership. Each
 * reader hands a field table to read_record, whose callback gets a field's index in that table and
 * stores the value in the matching member of a fresh record; the object's reader calls the style's
 * reader for its style key. The writers emit the keys in table order and leave out some members
 * that are empty or absent. Tables, switch indices and writers have to be changed together.
 */
#include "pin/wire_object.hpp"

#include "pin/buffered_rich_text.hpp"
#include "pin/text_look_wire.hpp"

namespace brivanta::pin {

using core::json::read_optional;
using core::json::store;

namespace {

// The position of an entry is the index read_wire_style works with: 0 to 7 are general style
// values, 8 to 21 the fourteen text look values, 22 to 29 the arrow, line and highlighter values.
// Inserting one in the middle shifts the cases behind it. rectangleRadii can't be required, since
// write_wire_style leaves it out when there are none.
constexpr Field kStyleFields[] = {
    {"color", Presence::required},           {"width", Presence::required},
    {"blockSize", Presence::required},       {"opacity", Presence::required},
    {"filled", Presence::required},          {"radius", Presence::required},
    {"effectRadius", Presence::defaulted},   {"rectangleRadii", Presence::defaulted},
    {"fontSize", Presence::required},        {"bold", Presence::required},
    {"fontName", Presence::required},        {"italic", Presence::required},
    {"underline", Presence::required},       {"strike", Presence::required},
    {"alignment", Presence::required},       {"outline", Presence::required},
    {"outlineColor", Presence::required},    {"outlineWidth", Presence::required},
    {"background", Presence::required},      {"backgroundColor", Presence::required},
    {"backgroundOpacity", Presence::required}, {"backgroundRadius", Presence::required},
    {"arrowHead", Presence::required},       {"arrowStart", Presence::required},
    {"arrowEnd", Presence::required},        {"dashed", Presence::required},
    {"pencilSmooth", Presence::required},    {"polylineSmooth", Presence::required},
    {"highlighterBlend", Presence::required}, {"highlighterShape", Presence::required},
};
constexpr RecordShape kStyleShape{"WireStyle", kStyleFields};

// read_wire_object switches on these positions, from group at 0 to rich at 10. nestedGroups and
// rich are not required because write_wire_object leaves them out when empty or absent.
constexpr Field kObjectFields[] = {
    {"group", Presence::optional},        {"nestedGroups", Presence::defaulted}, {"tool", Presence::required},
    {"points", Presence::required},       {"style", Presence::required},         {"text", Presence::required},
    {"rotation", Presence::required},     {"fillRegions", Presence::optional},   {"effectRegions", Presence::optional},
    {"effectManaged", Presence::required}, {"rich", Presence::defaulted},
};
constexpr RecordShape kObjectShape{"WireObject", kObjectFields};

constexpr Field kMembershipFields[] = {
    {"group", Presence::optional},
    {"nestedGroups", Presence::defaulted},
};
constexpr RecordShape kMembershipShape{"WireGroupMembership", kMembershipFields};

WireReadResult<std::optional<std::vector<std::array<float, 4>>>> read_optional_regions(Reader& r) {
    return read_optional<std::vector<std::array<float, 4>>>(r, read_region_list);
}

// Writes null for no value, so a caller can write the key first without asking whether there is
// one.
void write_optional_u64(Writer& w, const std::optional<std::uint64_t>& value) {
    write_or_null(w, value, [](Writer& out, std::uint64_t v) { out.integer(v); });
}

// An absent list becomes null and a present but empty one becomes [], which keeps the two apart in
// the stored form.
void write_optional_regions(Writer& w, const std::optional<std::vector<std::array<float, 4>>>& regions) {
    write_or_null(w, regions, write_region_list);
}

}  // namespace

WireReadResult<WireStyle> read_wire_style(Reader& reader) {
    WireStyle s;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kStyleShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        // Indices 8 to 21 go to the shared text look reader, rebased to start at 0: fontName at 10
        // is passed on as 2. The start must equal the number of entries before fontSize in
        // kStyleFields, and the cases below resume at 22.
        constexpr std::size_t kTextLookStart = 8;
        if (i >= kTextLookStart && i < kTextLookStart + kTextLookFieldCount) {
            return read_text_look_field(r, s, i - kTextLookStart);
        }
        switch (i) {
        case 0: return store(s.color, r.read_u32());
        case 1: return store(s.width, r.read_f32());
        case 2: return store(s.block_size, r.read_u32());
        case 3: return store(s.opacity, r.read_f32());
        case 4: return store(s.filled, r.read_bool());
        case 5: return store(s.radius, r.read_f32());
        case 6: return store(s.effect_radius, r.read_f32());
        // Four radii have the same shape as a region, four floats, so the region reader serves
        // here too.
        case 7: return store(s.rectangle_radii, read_optional<std::array<float, 4>>(r, read_region));
        case 22: return store(s.arrow_head, r.read_string());
        case 23: return store(s.arrow_start, r.read_bool());
        case 24: return store(s.arrow_end, r.read_bool());
        case 25: return store(s.dashed, r.read_bool());
        case 26: return store(s.pencil_smooth, r.read_bool());
        case 27: return store(s.polyline_smooth, r.read_bool());
        case 28: return store(s.highlighter_blend, r.read_string());
        // Stands for index 29, the last entry. An entry appended to kStyleFields without a case of
        // its own would land in highlighter_shape.
        default: return store(s.highlighter_shape, r.read_string());
        }
    }));
    return s;
}

WireReadResult<WireObject> read_wire_object(Reader& reader) {
    WireObject o;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kObjectShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        switch (i) {
        case 0: return store(o.group, read_optional_u64(r));
        case 1: return store(o.nested_groups, read_u64_list(r));
        case 2: return store(o.tool, r.read_string());
        case 3: return store(o.points, read_point_list(r));
        case 4: return store(o.style, read_wire_style(r));
        case 5: return store(o.text, r.read_string());
        case 6: return store(o.rotation, r.read_f32());
        case 7: return store(o.fill_regions, read_optional_regions(r));
        case 8: return store(o.effect_regions, read_optional_regions(r));
        case 9: return store(o.effect_managed, r.read_bool());
        default: return store(o.rich, read_optional_rich_text(r));
        }
    }));
    return o;
}

WireReadResult<WireGroupMembership> read_wire_group_membership(Reader& reader) {
    WireGroupMembership m;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kMembershipShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        if (i == 0) return store(m.group, read_optional_u64(r));
        return store(m.nested_groups, read_u64_list(r));
    }));
    return m;
}

void write_wire_style(Writer& w, const WireStyle& s) {
    w.begin_object();
    w.key("color").integer(s.color).key("width").f32(s.width).key("blockSize").integer(s.block_size);
    w.key("opacity").f32(s.opacity).key("filled").boolean(s.filled).key("radius").f32(s.radius);
    w.key("effectRadius").f32(s.effect_radius);
    // No radii means no key at all, unlike an object's region lists, which are written as null.
    if (s.rectangle_radii) {
        w.key("rectangleRadii").begin_array();
        for (const float radius : *s.rectangle_radii) w.f32(radius);
        w.end_array();
    }
    // Has to stay between rectangleRadii and arrowHead to keep the keys in the order of
    // kStyleFields.
    write_text_look(w, s);
    w.key("arrowHead").string(s.arrow_head).key("arrowStart").boolean(s.arrow_start);
    w.key("arrowEnd").boolean(s.arrow_end).key("dashed").boolean(s.dashed);
    w.key("pencilSmooth").boolean(s.pencil_smooth).key("polylineSmooth").boolean(s.polyline_smooth);
    w.key("highlighterBlend").string(s.highlighter_blend).key("highlighterShape").string(s.highlighter_shape);
    w.end_object();
}

void write_wire_object(Writer& w, const WireObject& o) {
    // A key at the end of a chain waits for its value, which the next call supplies; nothing else
    // may be written between the two.
    w.begin_object().key("group");
    write_optional_u64(w, o.group);
    // An empty list writes neither key nor value, so a reader can't tell it from a missing one.
    write_list_unless_empty(w, "nestedGroups", o.nested_groups, write_integer);
    w.key("tool").string(o.tool).key("points");
    write_point_list(w, o.points);
    w.key("style");
    write_wire_style(w, o.style);
    w.key("text").string(o.text).key("rotation").f32(o.rotation).key("fillRegions");
    write_optional_regions(w, o.fill_regions);
    w.key("effectRegions");
    write_optional_regions(w, o.effect_regions);
    w.key("effectManaged").boolean(o.effect_managed);
    write_member_if_present(w, "rich", o.rich, write_wire_rich_text);
    w.end_object();
}

void write_wire_group_membership(Writer& w, const WireGroupMembership& m) {
    w.begin_object().key("group");
    write_optional_u64(w, m.group);
    write_list_unless_empty(w, "nestedGroups", m.nested_groups, write_integer);
    w.end_object();
}

}  // namespace brivanta::pin
