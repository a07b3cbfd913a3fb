#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

// What must come back from a translation service unchanged (inline code, math, links,
// placeholders, format specifiers, numbers) travels as numbered markers; the reply is checked
// against them and the spans are put back, or the whole translation is refused.
namespace brivanta::translate {

inline constexpr std::string_view kMarkerPrefix = "__LM_KEEP_";

struct ProtectedSpan {
    std::string marker;
    std::string span_text;
    friend bool operator==(const ProtectedSpan&, const ProtectedSpan&) = default;
};

struct ProtectedText {
    std::string source;         // as passed in, untrimmed
    std::string marker_prefix;  // kMarkerPrefix and as many further "_" as the source needs
    std::string protected_text; // the trimmed source with every span replaced by its marker
    std::vector<ProtectedSpan> spans;
    bool has_letters = false;   // a letter outside the spans; a text without any is never sent
};

// The byte length of the protected span that starts `rest` (at a character boundary), or none.
std::optional<std::size_t> find_protected_span(std::string_view rest);

ProtectedText protect_text(std::string_view source);

// The reply with every span restored and the source's surrounding white space and line endings,
// or `protection_failed_error` when a marker was lost, repeated, altered or invented, a bare number
// appeared or the line and tab structure changed.
core::Result<std::string> restore_protected_text(const ProtectedText& text, std::string_view reply);

// "译文未完整保留代码、数字或表格结构，请重试；原文已保留" and its English half.
core::Error protection_failed_error();

// Whether `text` ends with the first `count` bytes of `prefix`, both ASCII-lower-cased.
bool ends_with_partial_marker(std::string_view text, std::string_view prefix, std::size_t count);

}  // namespace brivanta::translate
