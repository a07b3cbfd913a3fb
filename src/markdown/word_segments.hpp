#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Where recognised text may be cut into pieces that wrap as words.
namespace brivanta::markdown {

// Byte offsets of the Unicode word boundaries of `text` as ICU finds them (its dictionary joins
// runs of ideographs into words), 0 and the length included.
std::vector<std::size_t> word_boundaries(std::string_view text);

// The same after the plain word-boundary rules: characters of word-break class Other, such as
// ideographs and punctuation, stand alone, so a run of Chinese text never forms one word.
std::vector<std::size_t> plain_word_boundaries(std::string_view text);

}  // namespace brivanta::markdown
