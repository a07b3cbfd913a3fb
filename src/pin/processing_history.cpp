/*
 * Reads and writes a pin's image adjustment history as strict JSON records. Each reader gives
 * read_record a field table and a lambda that receives a field's index, so the index tests must
 * follow the table's order. The history reader calls the other two, and the undo and redo lists
 * are made of the same adjustment records as the current state. The writer spells out the same
 * keys by hand, so a changed field must be changed in table, reader and writer together.
 */
#include "pin/processing_history.hpp"

#include "pin/wire_read.hpp"

namespace brivanta::pin {

using core::json::read_list;
using core::json::store;

namespace {

// The position in this table is the index the reader switches on: turns is 0 and brightness is 5.
constexpr Field kAdjustmentFields[] = {
    {"turns", Presence::required},     {"flipX", Presence::required},  {"flipY", Presence::required},
    {"grayscale", Presence::required}, {"invert", Presence::required}, {"brightness", Presence::required},
};
// An extra key makes the read fail instead of being dropped unnoticed at the next write.
constexpr RecordShape kAdjustmentShape{"WireAdjustments", kAdjustmentFields, UnknownKeys::refuse};

constexpr Field kStacksFields[] = {
    {"version", Presence::required},
    {"undo", Presence::required},
    {"redo", Presence::required},
};
constexpr RecordShape kStacksShape{"WireProcessingStacks", kStacksFields, UnknownKeys::refuse};

// Only the history may be missing, which matches the writer leaving its key out.
constexpr Field kHistoryFields[] = {
    {"version", Presence::required}, {"originalWidth", Presence::required}, {"originalHeight", Presence::required},
    {"width", Presence::required},   {"height", Presence::required},        {"current", Presence::required},
    {"history", Presence::omissible},
};
constexpr RecordShape kHistoryShape{"WireProcessingHistory", kHistoryFields, UnknownKeys::refuse};

void write_adjustments(Writer& w, const WireAdjustments& a) {
    w.begin_object().key("turns").integer(a.turns).key("flipX").boolean(a.flip_x).key("flipY").boolean(a.flip_y);
    w.key("grayscale").boolean(a.grayscale).key("invert").boolean(a.invert);
    // Brightness can be negative, so it needs the signed writer; it is read back as a signed
    // 16-bit number.
    w.key("brightness").signed_integer(a.brightness).end_object();
}

}  // namespace

WireReadResult<WireAdjustments> read_wire_adjustments(Reader& reader) {
    WireAdjustments a;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kAdjustmentShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        // The reads limit each number to its integer width; no narrower range for turns or
        // brightness is applied here.
        switch (i) {
        case 0: return store(a.turns, r.read_u8());
        case 1: return store(a.flip_x, r.read_bool());
        case 2: return store(a.flip_y, r.read_bool());
        case 3: return store(a.grayscale, r.read_bool());
        case 4: return store(a.invert, r.read_bool());
        default: return store(a.brightness, r.read_i16());
        }
    }));
    return a;
}

WireReadResult<WireProcessingStacks> read_wire_processing_stacks(Reader& reader) {
    WireProcessingStacks s;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kStacksShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        if (i == 0) return store(s.version, r.read_u32());
        // Both lists hold whole adjustment records, so one call serves them and only the target
        // differs: index 1 is undo, index 2 is redo.
        return store(i == 1 ? s.undo : s.redo, read_list<WireAdjustments>(r, read_wire_adjustments));
    }));
    return s;
}

WireReadResult<WireProcessingHistory> read_wire_processing_history(Reader& reader) {
    WireProcessingHistory h;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kHistoryShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        switch (i) {
        case 0: return store(h.version, r.read_u32());
        case 1: return store(h.original_width, r.read_u32());
        case 2: return store(h.original_height, r.read_u32());
        case 3: return store(h.width, r.read_u32());
        case 4: return store(h.height, r.read_u32());
        case 5: return store(h.current, read_wire_adjustments(r));
        // Storing a value makes the optional present; without the key it stays empty.
        default: return store(h.history, read_wire_processing_stacks(r));
        }
    }));
    return h;
}

void write_wire_processing_history(Writer& w, const WireProcessingHistory& h) {
    w.begin_object().key("version").integer(h.version).key("originalWidth").integer(h.original_width);
    w.key("originalHeight").integer(h.original_height).key("width").integer(h.width).key("height").integer(h.height);
    // write_adjustments supplies the value of this key, so nothing may be written between the two.
    w.key("current");
    write_adjustments(w, h.current);
    // An absent history writes no key at all, while a present one with empty stacks still writes
    // its version and two empty lists.
    if (h.history) {
        w.key("history").begin_object().key("version").integer(h.history->version).key("undo");
        write_list(w, h.history->undo, write_adjustments);
        w.key("redo");
        write_list(w, h.history->redo, write_adjustments);
        w.end_object();
    }
    w.end_object();
}

}  // namespace brivanta::pin
