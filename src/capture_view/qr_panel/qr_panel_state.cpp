#include "capture_view/qr_panel/qr_panel_state.hpp"

namespace brivanta::capture_view {

bool qr_scan_qualifies(const image::PixelRect& selection) {
    return selection.width > 20 && selection.height > 20 && selection.area() <= 9'000'000;
}

const QrPanelItem* QrPanelState::open_item() const {
    if (!open_popup_ || *open_popup_ >= items_.size()) return nullptr;
    return &items_[*open_popup_];
}

void QrPanelState::reset(std::optional<image::PixelRect> area) {
    open_popup_.reset();
    copied_.reset();
    hovered_button_.reset();
    last_dismissed_.reset();
    items_.clear();
    ++scan_generation_;
    hover_close_generation_ = 0;
    scanned_area_ = area;
    pinned_ = false;
    opening_link_ = false;
}

std::optional<std::uint64_t> QrPanelState::follow_selection(std::optional<image::PixelRect> selection) {
    if (selection && qr_scan_qualifies(*selection)) {
        if (scanned_area_ == selection) return std::nullopt;
        reset(selection);
        return scan_generation_;
    }
    if (scanned_area_) reset(std::nullopt);
    return std::nullopt;
}

bool QrPanelState::apply_scan(std::uint64_t generation, std::vector<QrPanelItem> codes) {
    if (!scan_is_current(generation) || codes.empty()) return false;
    items_ = std::move(codes);
    return true;
}

std::optional<std::uint64_t> QrPanelState::hover(QrHoverTarget target, bool entered) {
    if (target.kind == QrHoverTarget::Kind::Popup) {
        popup_hovered_ = entered;
        if (entered) return std::nullopt;
    } else if (entered) {
        hovered_button_ = target.index;
        if (open_popup_ != target.index) {
            open_popup_ = target.index;
            copied_.reset();
            clear_flags();
        }
        return std::nullopt;
    } else if (hovered_button_ == target.index) {
        hovered_button_.reset();
    }
    return ++hover_close_generation_;
}

bool QrPanelState::close_if_idle(std::uint64_t hover_close_generation) {
    if (hover_close_generation != hover_close_generation_ || pinned_ || hovered_button_ || popup_hovered_) return false;
    if (!open_popup_) return false;
    open_popup_.reset();
    return true;
}

bool QrPanelState::click_button(std::size_t index, int click_count, bool is_link) {
    if (click_count < 2) {
        copied_.reset();
        if (last_dismissed_ == std::pair{index, true}) {
            // The press before this click closed this very popup, pinned: the click keeps it shut.
            open_popup_.reset();
            clear_flags();
        } else {
            open_popup_ = index;
            pinned_ = true;
        }
        return false;
    }
    open_popup_ = index;
    pinned_ = true;
    return index < items_.size() && is_link;
}

bool QrPanelState::dismiss() {
    const bool was_open = open_popup_.has_value();
    last_dismissed_.reset();
    if (was_open) last_dismissed_ = std::pair{*open_popup_, pinned_};
    open_popup_.reset();
    pinned_ = false;
    return was_open;
}

void QrPanelState::restore() {
    if (!last_dismissed_) return;
    open_popup_ = last_dismissed_->first;
    pinned_ = true;
}

bool QrPanelState::escape() {
    copied_.reset();
    clear_flags();
    if (!open_popup_) return false;
    open_popup_.reset();
    return true;
}

void QrPanelState::close_popup() {
    open_popup_.reset();
    clear_flags();
}

bool QrPanelState::begin_link_open() {
    if (opening_link_) return false;
    opening_link_ = true;
    return true;
}

}  // namespace brivanta::capture_view
