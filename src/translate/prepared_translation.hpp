#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "core/error.hpp"
#include "translate/protection.hpp"
#include "translate/table_text.hpp"

// What one text becomes before it is sent: plain text with its protected spans, a tab-separated
// table split into cells, or a text that holds a tab but is no valid table (refused unsent).
namespace brivanta::translate {

struct InvalidTable {};
using PreparedTranslation = std::variant<InvalidTable, ProtectedText, TableTranslation>;

PreparedTranslation prepare_translation_text(std::string_view text);

// Whether a request is needed at all: false for an invalid table and for text or cells without
// letters (their outcome is `finish_translation` with an empty reply).
bool needs_request(const PreparedTranslation& prepared);

// The translated text from the service's reply, or `protection_failed_error`.
core::Result<std::string> finish_translation(const PreparedTranslation& prepared, std::string_view reply);

}  // namespace brivanta::translate
