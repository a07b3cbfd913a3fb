#pragma once

#include <cstdint>

#include "core/error.hpp"
#include "pin/text_document.hpp"

namespace brivanta::annotation {

// 3 when any current object, or any object an insert, remove, replace or clear of the history
// keeps (batches searched at any depth), carries rich text; else 1.
std::uint32_t expected_plain_text_version(const pin::WireTextDocument& document);

// Whether a stored plain text document may be kept or restored: its version, canvas, object
// count, every object, and at most 64 KiB of text. Failures carry a Chinese-only text.
core::Result<void> check_plain_text_document(const pin::WireTextDocument& document);

}  // namespace brivanta::annotation
