#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The search behind find in recognised text: every occurrence of a query as exact UTF-8 bytes
// whose ends fall on grapheme boundaries, overlapping occurrences included.
namespace brivanta::ocr {

// Byte offsets into the searched text, start < end, both on grapheme boundaries.
struct FindMatch {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    friend bool operator==(const FindMatch&, const FindMatch&) = default;
};

inline constexpr std::size_t kMaxStoredFindMatches = 512;
inline constexpr std::size_t kMaxFindQueryBytes = 4096;
inline constexpr std::size_t kMaxFindTextBytes = 1'048'576;

struct FindMatches {
    // Ascending by start; at most `kMaxStoredFindMatches`.
    std::vector<FindMatch> stored;
    // Every occurrence counted, stored or not.
    std::uint64_t total = 0;
};

// No case, width or normalisation folding: a query matches only the same bytes. An empty query
// finds nothing.
FindMatches find_text_matches(std::string_view text, std::string_view query);

}  // namespace brivanta::ocr
