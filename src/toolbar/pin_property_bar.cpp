#include "toolbar/pin_property_bar.hpp"

#include <algorithm>
#include <cmath>

#include "toolbar/toolbar_config.hpp"

namespace brivanta::pin_property_bar {

namespace {

constexpr float kGap = 8;

bool is_property_kind(PopupKind kind) { return kind != PopupKind::None && kind != PopupKind::Tools && kind != PopupKind::Actions; }

}  // namespace

BarExtent toolbar_popup_extent(const core::RectF& work_area, float scale, Tool tool, std::uint64_t selection_count,
                               bool text_edit_open) {
    if (!(std::isfinite(scale) && scale > 0.000001f)) scale = 1;
    toolbar::ToolbarPlacementInput input;
    input.shown_tool = tool;
    input.selection_count = selection_count;
    input.text_edit_open = text_edit_open;
    input.pin_edit = true;
    input.screen = work_area;
    input.buttons = toolbar::toolbar_buttons_for_tools(toolbar::default_toolbar_config());
    // The layout already refits the bar for a selection unless a text edit is open.
    const auto placement = toolbar::capture_toolbar_placement(input, work_area, scale, {});
    BarExtent extent{placement.property_bar.width, placement.property_bar.height, placement.stacked_above};
    if (!(extent.width > 0)) extent.width = std::clamp(work_area.width / scale - 24, 64.0f, 440.0f);
    return extent;
}

void close_view_popup(OpenPopup& popup) { popup = {}; }

void close_property_popup(OpenPopup& popup) {
    if (is_property_kind(popup.kind)) popup = {};
}

void close_popup_if_open(OpenPopup& popup, PopupKind kind, std::uint8_t sub_index) {
    if (toolbar::popup_matches(popup, kind, sub_index)) popup = {};
}

core::RectF place_bar(const PinBounds& pin, const BarExtent& extent, const core::RectF& work_area) {
    const float s = std::isfinite(pin.scale) && pin.scale > 0.000001f ? pin.scale : 1;
    const float width = std::min(extent.width * s, work_area.width);
    const float height = extent.height * s;
    float x = pin.rect.x + pin.rect.width - width;
    float y = pin.above ? pin.rect.y - kGap * s - height : pin.rect.y + pin.rect.height + kGap * s;
    x = std::clamp(x, work_area.x, std::max(work_area.x, work_area.x + work_area.width - width));
    y = std::clamp(y, work_area.y, std::max(work_area.y, work_area.y + work_area.height - height));
    return {x, y, width, height};
}

void PinPropertyBar::forget_popup(PinBarHost& host) {
    if (popup_window_) host.close_popup_window();
    popup_window_.reset();
}

void PinPropertyBar::sync(const BarSnapshot& snapshot, const PinBounds& pin, PinBarHost& host) {
    const auto current_rect = host.bar_window_rect();
    if (last_ == snapshot && pin_ == pin && rect_ && current_rect == rect_) return;
    const bool content_changed = !last_ || last_->content != snapshot.content;
    last_ = snapshot;

    const core::PointF centre{pin.rect.x + pin.rect.width / 2, pin.rect.y + pin.rect.height / 2};
    const auto work = host.work_area_at(centre);
    const auto extent = toolbar_popup_extent(work, pin.scale, snapshot.shown_tool, snapshot.selection_count,
                                             snapshot.text_edit_open);
    const bool size_changed = extent_ != extent;
    extent_ = extent;
    const auto rect = place_bar(pin, extent, work);
    const bool moved = rect_ != rect;
    rect_ = rect;
    if (!current_rect || *current_rect != rect || host.bar_window_topmost() != pin.topmost)
        host.place_bar_window(rect, pin.topmost);
    pin_ = pin;

    // Only the watermark's bar has a text field, so only it may take the keyboard.
    const bool no_activate = snapshot.shown_tool != Tool::Watermark;
    if (host.bar_no_activate() != no_activate) host.set_bar_no_activate(no_activate);

    // The first synchronisation only learns the tool; later changes close what belonged to the old one.
    if (tool_ != snapshot.shown_tool) {
        if (tool_) {
            forget_popup(host);
            close_property_popup(host.view_popup());
        }
        tool_ = snapshot.shown_tool;
    }
    sync_popup(snapshot, pin, host);
    if (moved || size_changed || content_changed) host.redraw();
}

void PinPropertyBar::sync_popup(const BarSnapshot& snapshot, const PinBounds& pin, PinBarHost& host) {
    auto& view_popup = host.view_popup();
    if (!snapshot.editing_engaged) {
        forget_popup(host);
        if (is_property_kind(view_popup.kind)) close_view_popup(view_popup);
        return;
    }
    const auto wanted = view_popup;
    if (!is_property_kind(wanted.kind)) {
        forget_popup(host);
        return;
    }
    const auto bar = host.bar_window_rect();
    if (!bar) return;
    if (popup_window_ && toolbar::popup_matches(*popup_window_, wanted.kind, wanted.sub_index)) {
        if (host.move_popup_window(*bar, pin.scale, pin.above)) return;
        popup_window_.reset();
    } else {
        forget_popup(host);
    }
    const auto opened = host.open_popup_window(wanted, *bar, pin.scale, pin.above, snapshot.popup_anchor);
    if (!opened) {
        host.show_error(opened.error().message());
        return;
    }
    popup_window_ = wanted;
}

}  // namespace brivanta::pin_property_bar
