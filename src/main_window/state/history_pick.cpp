#include "main_window/state/history_pick.hpp"

#include <algorithm>

namespace brivanta::main_window {
namespace {

std::optional<std::string> last_of(const std::vector<std::string>& keys) {
    return keys.empty() ? std::nullopt : std::optional(keys.back());
}

}  // namespace

PickCounts count_selected_images_and_recordings(const HistoryListing& listing) {
    PickCounts counts;
    for (const auto* item : listing.picked()) {
        if (is_history_image_item(*item)) ++counts.images;
        else if (std::holds_alternative<recording::RecordingItem>(item->kind)) ++counts.recordings;
    }
    return counts;
}

void HistoryTools::toggle_menu(HistoryMenuPlacement placement) {
    open_menu_ = open_menu_ == placement ? HistoryMenuPlacement::none : placement;
}

bool HistoryTools::choose(HistoryToolKind kind, HistoryListing& listing) {
    close_menu();
    const auto counts = count_selected_images_and_recordings(listing);
    if (pick_fits(check_history_tool_pick(kind, counts.images, counts.recordings))) return true;
    HistoryPickState state{listing.focused_key(), listing.selection(), kind};
    std::vector<std::string> kept;
    const auto limit = history_tool_pick_limit(kind);
    for (const auto* item : listing.picked())
        if (kept.size() < limit && history_tool_accepts_item(kind, *item)) kept.push_back(item->key);
    auto focus = last_of(kept);
    listing.set_selection(std::move(kept), std::move(focus));
    pick_ = std::move(state);
    return false;
}

void HistoryTools::toggle_pick(const std::string& key, HistoryListing& listing) {
    if (!pick_) return;
    const auto* item = listing.find(key);
    if (!item || !history_tool_accepts_item(pick_->kind, *item)) return;
    auto keys = listing.selection();
    if (std::erase(keys, key) == 0) {
        if (keys.size() >= history_tool_pick_limit(pick_->kind)) keys.pop_back();
        keys.push_back(key);
    }
    auto focus = last_of(keys);
    listing.set_selection(std::move(keys), std::move(focus));
}

void HistoryTools::select_all(HistoryListing& listing) {
    std::vector<std::string> keys;
    const auto kind = pick_ ? pick_->kind : HistoryToolKind::none;
    const auto limit = history_tool_pick_limit(kind);
    for (const auto i : listing.visible()) {
        const auto& item = listing.items()[i];
        if (keys.size() < limit && history_tool_accepts_item(kind, item)) keys.push_back(item.key);
    }
    std::optional<std::string> focus = listing.focused_key();
    if (pick_) focus = last_of(keys);
    else if (!focus && !keys.empty()) focus = keys.front();
    listing.set_selection(std::move(keys), std::move(focus));
}

std::optional<HistoryToolKind> HistoryTools::finish(HistoryListing& listing) {
    if (!pick_) return std::nullopt;
    const auto counts = count_selected_images_and_recordings(listing);
    if (!pick_fits(check_history_tool_pick(pick_->kind, counts.images, counts.recordings))) return std::nullopt;
    const auto kind = pick_->kind;
    pick_.reset();
    return kind;
}

void HistoryTools::cancel(HistoryListing& listing) {
    if (!pick_) return;
    listing.set_selection(std::move(pick_->saved_selection), std::move(pick_->saved_focus));
    pick_.reset();
}

bool HistoryTools::escape(HistoryListing& listing) {
    if (open_menu_ != HistoryMenuPlacement::none) {
        close_menu();
        return true;
    }
    if (!pick_) return false;
    cancel(listing);
    return true;
}

}  // namespace brivanta::main_window
