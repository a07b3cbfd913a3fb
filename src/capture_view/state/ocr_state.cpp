/*
 * Routes the panel's changes through `store`, which moves the change token only when a value
 * differs.
 */
#include "capture_view/state/ocr_state.hpp"

namespace brivanta::capture_view {

template <class T>
void OcrPanelViewState::store(T& field, T value) {
    if (field == value) return;
    field = value;
    ++change_token_;
}

void OcrPanelViewState::set_view(OcrPanelView view) {
    store(view_, view);
    // With only the menu open, going from Lines to Table moves the token twice, once for the view
    // and once for the menu.
    close_popups();
}

void OcrPanelViewState::close_popups() {
    store(menu_open_, false);
    store(filter_popup_open_, false);
}

void OcrPanelViewState::set_menu_open(bool open) {
    if (open) store(filter_popup_open_, false);
    store(menu_open_, open);
}

void OcrPanelViewState::set_filter_popup_open(bool open) {
    if (open) store(menu_open_, false);
    store(filter_popup_open_, open);
}

void OcrPanelViewState::set_boxes_visible(bool visible) { store(show_boxes_, visible); }

bool OcrPanelViewState::set_hovered_range(std::optional<OcrLineRange> range) {
    // Compared here as well as in `store`, which returns nothing, so that the caller gets its
    // answer.
    if (hovered_range_ == range) return false;
    store(hovered_range_, range);
    return true;
}

}  // namespace brivanta::capture_view
