#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "main_window/state/history_listing.hpp"
#include "main_window/state/history_tools.hpp"

// The History page's tools part: the one open menu and pick mode, in which card clicks build the
// pick for a chosen tool. It changes the listing's selection only through the listing's own
// operations, and gives the page back its selection when a pick is cancelled.
namespace brivanta::main_window {

// Where the page's one open menu hangs; `none` when no menu is open.
enum class HistoryMenuPlacement : std::uint8_t { header = 0, detail = 1, selection_bar = 2, new_menu = 3, none = 4 };

struct HistoryPickState {
    std::optional<std::string> saved_focus;
    std::vector<std::string> saved_selection;
    HistoryToolKind kind = HistoryToolKind::none;
};

struct PickCounts {
    std::size_t images = 0;
    std::size_t recordings = 0;
    friend bool operator==(const PickCounts&, const PickCounts&) = default;
};

// Image items and recordings among the listing's pick; text pins and pins without an image count
// as neither.
PickCounts count_selected_images_and_recordings(const HistoryListing& listing);

class HistoryTools {
public:
    HistoryMenuPlacement open_menu() const { return open_menu_; }
    const std::optional<HistoryPickState>& pick() const { return pick_; }

    // A second click on a menu's button closes it; any other menu closes when one opens.
    void toggle_menu(HistoryMenuPlacement placement);
    void close_menu() { open_menu_ = HistoryMenuPlacement::none; }

    // Closes the menu; true when the pick fits the tool, which then runs at once. Otherwise pick
    // mode begins with the picked items the tool accepts, at most as many as it takes.
    bool choose(HistoryToolKind kind, HistoryListing& listing);
    // A card click in pick mode: an accepted item joins or leaves the pick; a tool that takes one
    // or two items has its last pick replaced when full.
    void toggle_pick(const std::string& key, HistoryListing& listing);
    // Ctrl+A: every visible item (in pick mode those the tool accepts, up to its limit).
    void select_all(HistoryListing& listing);
    // Enter or Done in pick mode: the tool to run when the pick fits its rule (pick mode ends and
    // the picked selection stays); none otherwise.
    std::optional<HistoryToolKind> finish(HistoryListing& listing);
    // Leaves pick mode and puts the page's earlier selection and focus back.
    void cancel(HistoryListing& listing);
    // Escape: closes the open menu, else cancels pick mode; false when neither was there.
    bool escape(HistoryListing& listing);

private:
    HistoryMenuPlacement open_menu_ = HistoryMenuPlacement::none;
    std::optional<HistoryPickState> pick_;
};

}  // namespace brivanta::main_window
