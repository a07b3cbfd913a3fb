#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/library_item.hpp"
#include "library/library_text.hpp"

// The History page's search: an item matches when every word of the query occurs in its text
// (title, kind, pixel size, group or file name, date and day word) in the interface language.
namespace brivanta::library {

// Lower case, "×" as "x" and "/" as "-", so "1920×1080" finds 1920x1080 and "2026/03/05" a date.
std::string normalize_library_search(std::string_view text);
// The text a query is matched against, before normalising; the day word only with `today`.
std::string library_item_search_text(const LibraryItem& item, const std::optional<LocalDateTime>& today);
// The query's normalised words; none for a blank query.
std::vector<std::string> library_search_words(std::string_view query);
// Every word occurs in the item's normalised text; no words match every item.
bool library_item_matches_words(const LibraryItem& item, std::span<const std::string> words, const std::optional<LocalDateTime>& today);
// A blank query matches every item.
bool library_item_matches_search(const LibraryItem& item, std::string_view query, const std::optional<LocalDateTime>& today);

}  // namespace brivanta::library
