/*
 * Reads the record that carries a text pin's document and window for restoring. The metadata
 * reader hands each nested record to its own reader, and both readers here map table rows to
 * members by index. They check shape and number types only, so the meaning of the version and of
 * `sizing` is left to the caller.
 */
#include "pin/text_metadata.hpp"

namespace brivanta::pin {

using core::json::store;

namespace {

// Rows match the switch cases below: `width` is row 2 and case 2, and `sizing`, the last row,
// takes the default.
constexpr Field kWindowFields[] = {
    {"x", Presence::required},      {"y", Presence::required}, {"width", Presence::required},
    {"height", Presence::required}, {"sizing", Presence::required},
};
constexpr RecordShape kWindowShape{"WirePresentationWindow", kWindowFields};

constexpr Field kMetadataFields[] = {
    {"version", Presence::required},
    {"document", Presence::required},
    {"window", Presence::required},
};
constexpr RecordShape kMetadataShape{"TextMetadata", kMetadataFields};

}  // namespace

// The position is read as signed, since a window may stand left of or above the origin, while the
// size can't be negative.
WireReadResult<WirePresentationWindow> read_wire_presentation_window(Reader& reader) {
    WirePresentationWindow w;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kWindowShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        switch (i) {
        case 0: return store(w.x, r.read_i32());
        case 1: return store(w.y, r.read_i32());
        case 2: return store(w.width, r.read_u32());
        case 3: return store(w.height, r.read_u32());
        default: return store(w.sizing, r.read_string());
        }
    }));
    return w;
}

// An error in the nested document or window ends the whole read, so a result holds both parts.
WireReadResult<TextMetadata> read_text_metadata(Reader& reader) {
    TextMetadata m;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kMetadataShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        switch (i) {
        case 0: return store(m.version, r.read_u32());
        case 1: return store(m.document, read_wire_text_document(r));
        default: return store(m.window, read_wire_presentation_window(r));
        }
    }));
    return m;
}

}  // namespace brivanta::pin
