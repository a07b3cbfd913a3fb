#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bilingual_text.hpp"
#include "library/library_item.hpp"
#include "main_window/state/history_deletions.hpp"

namespace brivanta::main_window {

// Values kept in the page state and shown by the chips: append only.
enum class LibraryFilter : std::uint8_t { all = 0, captures = 1, pins = 2, recordings = 3 };

bool filter_admits(LibraryFilter filter, const library::LibraryItem& item);
// "全部"/"All", "截图"/"Captures", "贴图"/"Pins", "录屏"/"Recordings".
core::BilingualText library_filter_label(LibraryFilter filter);

// What Delete did, for the status line.
enum class DeleteOutcome : std::uint8_t { nothing, deleted, pin_on_screen, selected_pins_on_screen };

// The History page's list: the items of the last scan with the images the user added, the filter,
// the search text, the focused item and the selection (keys, compared exactly), and the deletions
// Undo can take back.
class HistoryListing {
public:
    const std::vector<library::LibraryItem>& items() const { return items_; }
    const std::optional<std::string>& focused_key() const { return focused_; }
    const std::vector<std::string>& selection() const { return selection_; }
    LibraryFilter filter() const { return filter_; }
    const std::string& search() const { return search_; }
    const HistoryDeletions& deletions() const { return deletions_; }

    // A new scan's items: keys that no longer exist leave the selection and the focus.
    void replace_items(std::vector<library::LibraryItem> items);
    void set_filter(LibraryFilter filter) { filter_ = filter; }
    void set_search(std::string text) { search_ = std::move(text); }

    // Indices of the visible items in listing order: the filter admits them, no deletion holds
    // them and they match the search text (its day words read against today's local date).
    std::vector<std::size_t> visible() const;
    const library::LibraryItem* focused() const;

    // Single selection of `key`, or none.
    void select(std::optional<std::string> key);
    // Ctrl+click: a focused item with nothing selected joins the selection first; then the key
    // leaves the selection (the last remaining key focused, none when empty) or joins it focused.
    void toggle(const std::string& key);
    // Shift+click: every visible key from the focused one to `key`, in visible order, the focus
    // kept. False (nothing changed) when either of the two is not visible.
    bool select_range(const std::string& key);
    // The selection (pick order) and focus as pick mode sets them.
    void set_selection(std::vector<std::string> keys, std::optional<std::string> focused);
    const library::LibraryItem* find(const std::string& key) const;
    // The items tools work on: the selection's keys that resolve, in order, or the focused item
    // alone when nothing is selected.
    std::vector<const library::LibraryItem*> picked() const;
    // Moves the focus by `step` visible items, saturating at both ends; without a visible focus,
    // to the first visible item.
    void move_focus(std::int64_t step);

    // The focused item (or, with two or more selected, every selected item that may go) moves to
    // the pending deletions; the generation its wait must find is in `generation`.
    DeleteOutcome delete_chosen(std::uint64_t& generation);
    // Brings the pending deletions back and focuses the one deleted last.
    void undo_delete();
    // The items whose wait ran out, now dropped from the list; nothing when a later Delete or an
    // Undo came meanwhile.
    std::vector<library::LibraryItem> commit_deletions(std::uint64_t generation);

private:
    std::vector<library::LibraryItem> items_;
    std::vector<std::string> selection_;
    std::optional<std::string> focused_;
    HistoryDeletions deletions_;
    LibraryFilter filter_ = LibraryFilter::all;
    std::string search_;
};

}  // namespace brivanta::main_window
