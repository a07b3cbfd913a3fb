/*
 * Matches library items against typed queries by plain substring search over one line of text
 * built per item. The item's text and the query pass through the same normalising, so both sides
 * agree on case, "×" and "/". The words must all occur, in any order.
 */
#include "library/library_search.hpp"

#include <fmt/format.h>

#include "core/display_text.hpp"
#include "settings/ui_language.hpp"
#include "text/unicode.hpp"

namespace brivanta::library {
namespace {

// The search resumes after the inserted text, so a `to` that contains `from` does not loop. `from`
// must not be empty, since an empty string is found at every position.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
}

// A pin is found by its group; every other kind by its file's name.
std::string place_text(const LibraryItem& item) {
    // One overload per kind: a new kind in the variant does not compile here until it has its own.
    struct Place {
        std::string operator()(const CaptureItem& capture) const { return name(capture.shot.path); }
        std::string operator()(const PinItem& pin) const { return pin.group_name; }
        std::string operator()(const recording::RecordingItem& recording) const { return name(recording.path); }
        std::string operator()(const ExternalImageItem& image) const { return name(image.path); }
        static std::string name(const std::filesystem::path& path) { return core::display_text(path.filename().native()); }
    };
    return std::visit(Place{}, item.kind);
}

}  // namespace

// The replacements reach names as well as dates: a group "a/b" is found by "a-b" too.
std::string normalize_library_search(std::string_view text) {
    auto lowered = text::lowercase(text);
    replace_all(lowered, "×", "x");
    replace_all(lowered, "/", "-");
    return lowered;
}

// The parts are joined by spaces and query words hold none, so a word cannot match across two
// parts: title "ab" beside kind "cd" is not found by "bc".
std::string library_item_search_text(const LibraryItem& item, const std::optional<LocalDateTime>& today) {
    std::string joined = settings::pick_ui_text_pair(library_item_title(item));
    joined += ' ';
    joined += settings::pick_ui_text_pair(library_item_kind_label(item));
    if (item.pixel_size) joined += fmt::format(" {}x{}", item.pixel_size->width, item.pixel_size->height);
    joined += ' ';
    joined += place_text(item);
    if (const auto date = local_date_time_of(item.time)) {
        joined += fmt::format(" {:04}-{:02}-{:02}", date->year, date->month, date->day);
        if (today) {
            joined += ' ';
            joined += settings::pick_ui_text_pair(library_day_label(*date, *today));
        }
    }
    return joined;
}

std::vector<std::string> library_search_words(std::string_view query) { return text::split_white_space(normalize_library_search(query)); }

// `words` must already be normalised, as library_search_words returns them. A word may match
// inside a longer one: "108" finds 1920x1080.
bool library_item_matches_words(const LibraryItem& item, std::span<const std::string> words, const std::optional<LocalDateTime>& today) {
    if (words.empty()) return true;
    const auto haystack = normalize_library_search(library_item_search_text(item, today));
    for (const auto& word : words)
        if (haystack.find(word) == std::string::npos) return false;
    return true;
}

// Splits the query again on each call; for a whole list, split it once and call
// library_item_matches_words.
bool library_item_matches_search(const LibraryItem& item, std::string_view query, const std::optional<LocalDateTime>& today) {
    return library_item_matches_words(item, library_search_words(query), today);
}

}  // namespace brivanta::library
