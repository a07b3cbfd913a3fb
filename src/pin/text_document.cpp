/*
 * Reads and writes a text pin's document as a JSON record. Reading is driven by a field table
 * whose row numbers select the member to fill, with objects, history and the mixed document handed
 * to their own readers. Writing emits the same keys in the same order by hand, so a new member
 * needs a row, a case and a write.
 */
#include "pin/text_document.hpp"

namespace brivanta::pin {

using core::json::read_list;
using core::json::read_optional;
using core::json::store;

namespace {

// Row order is the contract with the switch in `read_wire_text_document`: row 3, `objects`, is
// case 3, and the last row falls to the default.
constexpr Field kDocumentFields[] = {
    {"version", Presence::required}, {"width", Presence::required},     {"height", Presence::required},
    {"objects", Presence::required}, {"history", Presence::defaulted},  {"mixedDocument", Presence::defaulted},
};
constexpr RecordShape kDocumentShape{"WireTextDocument", kDocumentFields};

}  // namespace

// Fills a local document and returns it only if the whole record was read, so no half-filled one
// gets out.
WireReadResult<WireTextDocument> read_wire_text_document(Reader& reader) {
    WireTextDocument d;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kDocumentShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        switch (i) {
        case 0: return store(d.version, r.read_u32());
        case 1: return store(d.width, r.read_u32());
        case 2: return store(d.height, r.read_u32());
        case 3: return store(d.objects, read_list<WireTextObject>(r, read_wire_text_object));
        case 4: return store(d.history, read_optional<WireTextHistory>(r, read_wire_text_history));
        default: return store(d.mixed_document, read_optional<WireRasterDocument>(r, read_wire_raster_document));
        }
    }));
    return d;
}

void write_wire_text_document(Writer& w, const WireTextDocument& d) {
    w.begin_object().key("version").integer(d.version).key("width").integer(d.width).key("height").integer(d.height);
    w.key("objects");
    write_list(w, d.objects, write_wire_text_object);
    write_member_if_present(w, "history", d.history, write_wire_text_history);
    write_member_if_present(w, "mixedDocument", d.mixed_document, write_wire_raster_document);
    w.end_object();
}

}  // namespace brivanta::pin
