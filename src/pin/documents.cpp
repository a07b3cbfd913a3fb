/*
 * Parses one JSON text cell into a Documents bundle in a single call.
 */
#include "pin/documents.hpp"

namespace brivanta::pin {

WireReadResult<Documents> read_documents(std::string_view text) {
    return core::json::read_text<Documents>(text, core::json::InputKind::text);
}

}  // namespace brivanta::pin
