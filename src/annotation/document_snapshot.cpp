/*
 * Picks the version number stored for a raster record and serialises a capture-backed record,
 * measuring the finished text so that an oversized one becomes a budget error.
 */
#include "annotation/document_snapshot.hpp"

#include <algorithm>

namespace brivanta::annotation {


std::uint32_t wire_raster_document_version(const pin::WireRasterDocument& document) {
    return document_keeps_rich_text(document) ? 2 : 1;
}

core::Result<std::string> write_capture_backed_document(const pin::WireRasterDocument& document) {
    pin::Writer writer;
    pin::write_wire_raster_document(writer, document);
    std::string text = writer.take();
    // The limit is inclusive: 491,520 bytes pass, 491,521 are refused.
    if (text.size() > kCaptureBackedDocumentLimit) {
        const char* message = "截图完整文档和两栈超过480 KiB；原截图已保留";
        return core::Error{core::ErrorKind::budget, {message, message}};
    }
    return text;
}

}  // namespace brivanta::annotation
