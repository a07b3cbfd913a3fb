#include "ocr/find/find_text_matches.hpp"

#include "ocr/graphemes.hpp"

namespace brivanta::ocr {

namespace {

// Knuth–Morris–Pratt failure table: the length of the longest proper border of each prefix.
std::vector<std::size_t> border_table(std::string_view query) {
    std::vector<std::size_t> border(query.size(), 0);
    std::size_t k = 0;
    for (std::size_t i = 1; i < query.size(); ++i) {
        while (k > 0 && query[i] != query[k]) k = border[k - 1];
        if (query[i] == query[k]) ++k;
        border[i] = k;
    }
    return border;
}

}  // namespace

FindMatches find_text_matches(std::string_view text, std::string_view query) {
    FindMatches out;
    if (query.empty() || query.size() > text.size()) return out;
    std::vector<bool> boundary(text.size() + 1, false);
    for (const std::size_t at : grapheme_boundaries(text)) boundary[at] = true;
    const auto border = border_table(query);
    std::size_t k = 0;
    for (std::size_t j = 0; j < text.size(); ++j) {
        while (k > 0 && text[j] != query[k]) k = border[k - 1];
        if (text[j] == query[k]) ++k;
        if (k < query.size()) continue;
        const std::size_t end = j + 1;
        const std::size_t start = end - query.size();
        if (boundary[start] && boundary[end]) {
            ++out.total;
            if (out.stored.size() < kMaxStoredFindMatches) out.stored.push_back({start, end});
        }
        // Continue from the longest border so overlapping occurrences are found as well.
        k = border[k - 1];
    }
    return out;
}

}  // namespace brivanta::ocr
