/*
 * Holds deleted items until undo drops them from the list or take_if_current hands them over; add
 * and undo both raise the generation, so a wait started earlier finds its number outdated.
 */
#include "main_window/state/history_deletions.hpp"

#include <algorithm>

namespace brivanta::main_window {

bool HistoryDeletions::is_pending(std::string_view key) const {
    return std::ranges::any_of(pending_, [key](const library::LibraryItem& item) { return item.key == key; });
}

std::uint64_t HistoryDeletions::add(std::vector<library::LibraryItem> items) {
    for (auto& item : items) pending_.push_back(std::move(item));
    return ++generation_;
}

std::optional<std::string> HistoryDeletions::undo() {
    std::optional<std::string> last;
    if (!pending_.empty()) last = pending_.back().key;
    pending_.clear();
    ++generation_;
    return last;
}

std::vector<library::LibraryItem> HistoryDeletions::take_if_current(std::uint64_t generation) {
    if (generation != generation_) return {};
    // Leaves the list empty, so a second call yields nothing.
    return std::exchange(pending_, {});
}

}  // namespace brivanta::main_window
