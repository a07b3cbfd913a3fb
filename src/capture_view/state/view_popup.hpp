#pragma once

#include <cstdint>

#include "toolbar/popup_kind.hpp"

// The one popup open over the capture view, if any: its kind and page (the colour slot of the
// colour picker, the list of a choice popup). Opening one popup closes the other.
namespace brivanta::capture_view {

using toolbar::PopupKind;

class ViewPopup {
public:
    PopupKind kind() const { return open_.kind; }
    std::uint8_t page() const { return open_.sub_index; }
    const toolbar::OpenPopup& current() const { return open_; }
    bool is_open() const { return open_.kind != PopupKind::None; }
    bool is(PopupKind kind) const { return open_.kind == kind; }
    // The more popup on either tab: it leaves the capture as it is.
    bool is_more_menu() const { return is(PopupKind::Tools) || is(PopupKind::Actions); }
    // Any popup but the more popup: it holds an edit of its own and takes the keys.
    bool holds_edit() const { return is_open() && !is_more_menu(); }

    void show(PopupKind kind, std::uint8_t page = 0) { open_ = {kind, page}; }
    void close() { open_ = {}; }
    // The same kind and page again closes the popup; another opens in its place. True when it opened.
    bool toggle(PopupKind kind, std::uint8_t page) {
        const bool same = open_ == toolbar::OpenPopup{kind, page};
        open_ = same ? toolbar::OpenPopup{} : toolbar::OpenPopup{kind, page};
        return !same;
    }

private:
    toolbar::OpenPopup open_;
};

}  // namespace brivanta::capture_view
