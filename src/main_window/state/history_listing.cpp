#include "main_window/state/history_listing.hpp"

#include <algorithm>
#include <chrono>
#include <set>

#include "library/library_search.hpp"

namespace brivanta::main_window {
namespace {

bool pin_on_screen(const library::LibraryItem& item) {
    const auto* pin = std::get_if<library::PinItem>(&item.kind);
    return pin && pin->state == library::PinItemState::on_screen;
}

}  // namespace

bool filter_admits(LibraryFilter filter, const library::LibraryItem& item) {
    switch (filter) {
    case LibraryFilter::all: return true;
    case LibraryFilter::captures: return std::holds_alternative<library::CaptureItem>(item.kind);
    case LibraryFilter::pins: return std::holds_alternative<library::PinItem>(item.kind);
    case LibraryFilter::recordings: return std::holds_alternative<recording::RecordingItem>(item.kind);
    }
    return false;
}

core::BilingualText library_filter_label(LibraryFilter filter) {
    switch (filter) {
    case LibraryFilter::all: return {"全部", "All"};
    case LibraryFilter::captures: return {"截图", "Captures"};
    case LibraryFilter::pins: return {"贴图", "Pins"};
    case LibraryFilter::recordings: return {"录屏", "Recordings"};
    }
    return {};
}

void HistoryListing::replace_items(std::vector<library::LibraryItem> items) {
    items_ = std::move(items);
    std::set<std::string, std::less<>> keys;
    for (const auto& item : items_) keys.insert(item.key);
    std::erase_if(selection_, [&](const std::string& key) { return !keys.contains(key); });
    if (focused_ && !keys.contains(*focused_)) focused_.reset();
}

std::vector<std::size_t> HistoryListing::visible() const {
    // The query is read once for the whole list.
    const auto words = library::library_search_words(search_);
    const auto today = words.empty() ? std::nullopt : library::local_date_time_of(std::chrono::system_clock::now());
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        if (filter_admits(filter_, item) && !deletions_.is_pending(item.key) && library::library_item_matches_words(item, words, today))
            shown.push_back(i);
    }
    return shown;
}

const library::LibraryItem* HistoryListing::focused() const { return focused_ ? find(*focused_) : nullptr; }

void HistoryListing::select(std::optional<std::string> key) {
    selection_.clear();
    if (key) selection_.push_back(*key);
    focused_ = std::move(key);
}

void HistoryListing::toggle(const std::string& key) {
    if (selection_.empty() && focused_) selection_.push_back(*focused_);
    if (std::erase(selection_, key) != 0) {
        focused_ = selection_.empty() ? std::nullopt : std::optional(selection_.back());
    } else {
        selection_.push_back(key);
        focused_ = key;
    }
}

bool HistoryListing::select_range(const std::string& key) {
    if (!focused_) return false;
    const auto shown = visible();
    const auto at = [&](const std::string& wanted) {
        return std::ranges::find_if(shown, [&](std::size_t i) { return items_[i].key == wanted; });
    };
    const auto from = at(*focused_), to = at(key);
    if (from == shown.end() || to == shown.end()) return false;
    selection_.clear();
    for (auto i = std::min(from, to); i <= std::max(from, to); ++i) selection_.push_back(items_[*i].key);
    return true;
}

void HistoryListing::set_selection(std::vector<std::string> keys, std::optional<std::string> focused) {
    selection_ = std::move(keys);
    focused_ = std::move(focused);
}

const library::LibraryItem* HistoryListing::find(const std::string& key) const {
    const auto found = std::ranges::find(items_, key, &library::LibraryItem::key);
    return found == items_.end() ? nullptr : &*found;
}

std::vector<const library::LibraryItem*> HistoryListing::picked() const {
    std::vector<const library::LibraryItem*> items;
    for (const auto& key : selection_)
        if (const auto* item = find(key)) items.push_back(item);
    if (selection_.empty())
        if (const auto* item = focused()) items.push_back(item);
    return items;
}

void HistoryListing::move_focus(std::int64_t step) {
    const auto shown = visible();
    if (shown.empty()) return;
    std::size_t position = 0;
    if (focused_) {
        const auto at = std::ranges::find_if(shown, [&](std::size_t i) { return items_[i].key == *focused_; });
        if (at != shown.end()) {
            const auto p = static_cast<std::int64_t>(at - shown.begin());
            const auto last = static_cast<std::int64_t>(shown.size() - 1);
            const std::int64_t moved = step < 0 ? (step <= -p ? 0 : p + step) : (step >= last - p ? last : p + step);
            position = static_cast<std::size_t>(moved);
        }
    }
    select(items_[shown[position]].key);
}

DeleteOutcome HistoryListing::delete_chosen(std::uint64_t& generation) {
    std::vector<library::LibraryItem> going;
    if (selection_.size() < 2) {
        const auto* target = focused();
        if (!target) return DeleteOutcome::nothing;
        if (pin_on_screen(*target)) return DeleteOutcome::pin_on_screen;
        going.push_back(*target);
        const auto shown = visible();
        const auto at = std::ranges::find_if(shown, [&](std::size_t i) { return items_[i].key == target->key; });
        std::optional<std::string> next;
        if (at != shown.end()) {
            if (at + 1 != shown.end()) next = items_[*(at + 1)].key;
            else if (at != shown.begin()) next = items_[*(at - 1)].key;
        }
        select(std::move(next));
    } else {
        for (const auto& key : selection_) {
            const auto found = std::ranges::find(items_, key, &library::LibraryItem::key);
            if (found != items_.end() && !pin_on_screen(*found)) going.push_back(*found);
        }
        if (going.empty()) return DeleteOutcome::selected_pins_on_screen;
        select(std::nullopt);
    }
    generation = deletions_.add(std::move(going));
    return DeleteOutcome::deleted;
}

void HistoryListing::undo_delete() {
    if (auto last = deletions_.undo()) select(std::move(last));
}

std::vector<library::LibraryItem> HistoryListing::commit_deletions(std::uint64_t generation) {
    auto taken = deletions_.take_if_current(generation);
    std::erase_if(items_, [&](const library::LibraryItem& item) {
        return std::ranges::any_of(taken, [&](const library::LibraryItem& gone) { return gone.key == item.key; });
    });
    return taken;
}

}  // namespace brivanta::main_window
