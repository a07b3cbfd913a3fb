#pragma once

#include <cstddef>
#include <string>

// A review note of a parsed Markdown text: why a part of the text kept its source form, and
// which bytes it concerns.
namespace brivanta::markdown {

struct MarkdownNote {
    std::string message;  // in the interface language
    std::size_t start = 0;
    std::size_t end = 0;  // byte range of the source, end excluded
    friend bool operator==(const MarkdownNote&, const MarkdownNote&) = default;
};

}  // namespace brivanta::markdown
