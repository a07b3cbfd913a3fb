#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

// Ranges the text field and the annotation text input share: whole grapheme clusters only.
namespace brivanta::toolbar {

using ByteRange = std::pair<std::size_t, std::size_t>;

// Unicode scalar values of UTF-8 text.
std::size_t character_count(std::string_view text);
// The selection widened to cluster boundaries.
ByteRange widened_selection(std::string_view text, std::size_t start, std::size_t end);
// Backspace or Delete: the widened selection, else the cluster before or after the caret.
ByteRange deletion_range_for_key(std::string_view text, std::size_t start, std::size_t end, bool backspace);

}  // namespace brivanta::toolbar
