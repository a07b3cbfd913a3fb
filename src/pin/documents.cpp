#include "pin/documents.hpp"

namespace brivanta::pin {

using core::json::read_optional;
using core::json::store;

namespace {

constexpr Field kDocumentsFields[] = {
    {"text", Presence::defaulted},
    {"raster", Presence::defaulted},
    {"processing", Presence::defaulted},
};
constexpr RecordShape kDocumentsShape{"Documents", kDocumentsFields};

}  // namespace

WireReadResult<Documents> read_documents(std::string_view text) {
    return core::json::read_document<Documents>(text, core::json::InputKind::text, [](Reader& reader) -> WireReadResult<Documents> {
        Documents d;
        BRIVANTA_TRY_VOID(core::json::read_record(reader, kDocumentsShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
            switch (i) {
            case 0: return store(d.text, read_optional<WireTextDocument>(r, read_wire_text_document));
            case 1: return store(d.raster, read_optional<WireRasterDocument>(r, read_wire_raster_document));
            default: return store(d.processing, read_optional<WireProcessingHistory>(r, read_wire_processing_history));
            }
        }));
        return d;
    });
}

}  // namespace brivanta::pin
