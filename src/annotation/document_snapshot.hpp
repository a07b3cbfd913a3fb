#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "core/error.hpp"
#include "pin/raster_document.hpp"

namespace brivanta::annotation {

// The largest compact JSON a document that carries its full capture source may have (480 KiB).
inline constexpr std::size_t kCaptureBackedDocumentLimit = 491'520;

// Whether a stored history command keeps an object with rich text: the object of an insert or
// remove, either side of a replace, an object of a clear, or any of these inside a batch. Serves
// the raster and the text command families alike.
template <class Command>
bool command_keeps_rich_text(const Command& command) {
    return std::visit(
        [](const auto& c) -> bool {
            if constexpr (requires { c.object.annotation.rich; }) {
                return c.object.annotation.rich.has_value();
            } else if constexpr (requires { c.before.rich; }) {
                return c.before.rich.has_value() || c.after.rich.has_value();
            } else if constexpr (requires { c.objects; }) {
                for (const auto& o : c.objects) {
                    if (o.annotation.rich) return true;
                }
                return false;
            } else if constexpr (requires { c.commands; }) {
                for (const auto& inner : c.commands) {
                    if (command_keeps_rich_text(inner)) return true;
                }
                return false;
            } else {
                return false;
            }
        },
        command.kind);
}

// Whether any object of the document or of its history carries rich text.
template <class Document>
bool document_keeps_rich_text(const Document& document) {
    for (const auto& object : document.objects) {
        if (object.rich) return true;
    }
    if (!document.history) return false;
    for (const auto* stack : {&document.history->undo, &document.history->redo}) {
        for (const auto& command : *stack) {
            if (command_keeps_rich_text(command)) return true;
        }
    }
    return false;
}

// 2 when any object of the record, or any object an insert, replace, remove or clear of its
// history keeps (batches searched at any depth), carries rich text; else 1.
std::uint32_t wire_raster_document_version(const pin::WireRasterDocument& document);

// The compact JSON of a capture-backed document, refused when it is longer than 480 KiB: such a
// document is never trimmed, and the capture as taken is kept instead.
core::Result<std::string> write_capture_backed_document(const pin::WireRasterDocument& document);

}  // namespace brivanta::annotation
