#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/error.hpp"
#include "pin/raster_document.hpp"

namespace brivanta::annotation {

// The largest compact JSON a document that carries its full capture source may have (480 KiB).
inline constexpr std::size_t kCaptureBackedDocumentLimit = 491'520;

// 2 when any object of the record, or any object an insert, replace, remove or clear of its
// history keeps (batches searched at any depth), carries rich text; else 1.
std::uint32_t wire_raster_document_version(const pin::WireRasterDocument& document);

// The compact JSON of a capture-backed document, refused when it is longer than 480 KiB: such a
// document is never trimmed, and the capture as taken is kept instead.
core::Result<std::string> write_capture_backed_document(const pin::WireRasterDocument& document);

}  // namespace brivanta::annotation
