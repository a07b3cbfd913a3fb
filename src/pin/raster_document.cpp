/*
 * Reads and writes the JSON of a raster document and of its capture source. Each reader hands
 * read_record a table of keys and a callback, and a key's position in the table is the number the
 * callback receives. The writers put the keys out in table order, so both directions follow the
 * same layout. Rectangles, colours and cursor pixels go through small shared helpers, and a
 * failure at any depth is passed up in place of a partly filled record.
 */
#include "pin/raster_document.hpp"

namespace brivanta::pin {

using core::json::read_array;
using core::json::read_list;
using core::json::read_optional;
using core::json::store;

namespace {

// The order is a contract with the switch in read_wire_raster_document: crop is entry 3 and is
// read by case 3. A key inserted in the middle shifts the later cases, and the last entry falls to
// default.
constexpr Field kDocumentFields[] = {
    {"version", Presence::required}, {"width", Presence::required},   {"height", Presence::required},
    {"crop", Presence::optional},    {"mask", Presence::optional},    {"objects", Presence::required},
    {"history", Presence::defaulted}, {"captureSource", Presence::omissible},
};
constexpr RecordShape kDocumentShape{"WireRasterDocument", kDocumentFields};

// These positions drive the switch in read_capture_source_metadata; cursor is entry 8 and lands in
// default.
constexpr Field kCaptureSourceFields[] = {
    {"version", Presence::required}, {"left", Presence::required},    {"top", Presence::required},
    {"width", Presence::required},   {"height", Presence::required},  {"content", Presence::required},
    {"fill", Presence::optional},    {"planes", Presence::required},  {"cursor", Presence::optional},
};
constexpr RecordShape kCaptureSourceShape{"CaptureSourceMetadata", kCaptureSourceFields, UnknownKeys::refuse};

constexpr Field kCursorFields[] = {{"rect", Presence::required}, {"bgra", Presence::required}};
constexpr RecordShape kCursorShape{"CursorPixels", kCursorFields};

WireReadResult<std::array<std::uint32_t, 4>> read_u32_rect(Reader& r) {
    return read_array<std::uint32_t, 4>(r, [](Reader& v) { return v.read_u32(); });
}

WireReadResult<CursorPixels> read_cursor_pixels(Reader& reader) {
    CursorPixels cursor;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kCursorShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        if (i == 0) return store(cursor.rect, read_u32_rect(r));
        // The pixels are a JSON array with one number per byte, not an encoded string, so three
        // bytes look like [0,128,255].
        return store(cursor.bgra, read_list<std::uint8_t>(r, [](Reader& v) { return v.read_u8(); }));
    }));
    return cursor;
}

// Serves both the four bytes of a fill and the four integers of a rectangle. It writes through
// integer(), so it suits unsigned elements; the signed left and top are written with
// signed_integer instead.
template <class T, std::size_t N>
void write_integers(Writer& w, const std::array<T, N>& values) {
    w.begin_array();
    for (const T value : values) w.integer(value);
    w.end_array();
}

}  // namespace

WireReadResult<CaptureSourceMetadata> read_capture_source_metadata(Reader& reader) {
    CaptureSourceMetadata s;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kCaptureSourceShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        switch (i) {
        case 0: return store(s.version, r.read_u32());
        case 1: return store(s.left, r.read_i32());
        case 2: return store(s.top, r.read_i32());
        case 3: return store(s.width, r.read_u32());
        case 4: return store(s.height, r.read_u32());
        case 5: return store(s.content, read_u32_rect(r));
        case 6:
            // The outer callback runs for a fill that is there, the inner one for each of its four
            // bytes.
            return store(s.fill, read_optional<std::array<std::uint8_t, 4>>(r, [](Reader& v) {
                             return read_array<std::uint8_t, 4>(v, [](Reader& e) { return e.read_u8(); });
                         }));
        case 7: return store(s.planes, read_list<std::array<std::uint32_t, 4>>(r, read_u32_rect));
        default: return store(s.cursor, read_optional<CursorPixels>(r, read_cursor_pixels));
        }
    }));
    return s;
}

WireReadResult<WireRasterDocument> read_wire_raster_document(Reader& reader) {
    WireRasterDocument d;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kDocumentShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        switch (i) {
        case 0: return store(d.version, r.read_u32());
        case 1: return store(d.width, r.read_u32());
        case 2: return store(d.height, r.read_u32());
        case 3: return store(d.crop, read_optional<std::array<std::uint32_t, 4>>(r, read_u32_rect));
        case 4: return store(d.mask, read_optional<std::vector<std::array<float, 2>>>(r, read_point_list));
        case 5: return store(d.objects, read_list<WireObject>(r, read_wire_object));
        case 6: return store(d.history, read_optional<WireHistory>(r, read_wire_history));
        // Read without read_optional, unlike history above, so a null is handed to the record
        // reader and does not become an empty value.
        default: return store(d.capture_source, read_capture_source_metadata(r));
        }
    }));
    return d;
}

void write_capture_source_metadata(Writer& w, const CaptureSourceMetadata& s) {
    w.begin_object().key("version").integer(s.version).key("left").signed_integer(s.left);
    w.key("top").signed_integer(s.top).key("width").integer(s.width).key("height").integer(s.height);
    w.key("content");
    write_integers(w, s.content);
    w.key("fill");
    // An empty fill still writes its key, with null as the value; cursor below does the same.
    write_or_null(w, s.fill, write_integers<std::uint8_t, 4>);
    w.key("planes").begin_array();
    for (const auto& plane : s.planes) write_integers(w, plane);
    w.end_array().key("cursor");
    write_or_null(w, s.cursor, [](Writer& out, const CursorPixels& cursor) {
        out.begin_object().key("rect");
        write_integers(out, cursor.rect);
        out.key("bgra").begin_array();
        for (const auto byte : cursor.bgra) out.integer(byte);
        out.end_array().end_object();
    });
    w.end_object();
}

void write_wire_raster_document(Writer& w, const WireRasterDocument& d) {
    w.begin_object().key("version").integer(d.version).key("width").integer(d.width);
    w.key("height").integer(d.height).key("crop");
    write_or_null(w, d.crop, write_integers<std::uint32_t, 4>);
    w.key("mask");
    write_or_null(w, d.mask, write_point_list);
    w.key("objects");
    write_list(w, d.objects, write_wire_object);
    // When empty, history and captureSource are left out altogether, while crop and mask above are
    // written as null. For captureSource this matters, because its reader does not turn null into
    // none.
    write_member_if_present(w, "history", d.history, write_wire_history);
    write_member_if_present(w, "captureSource", d.capture_source, write_capture_source_metadata);
    w.end_object();
}

}  // namespace brivanta::pin
