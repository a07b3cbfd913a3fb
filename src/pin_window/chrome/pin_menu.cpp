/*
 * Runs a two-level menu: pointer moves, clicks, keys and the wheel change the focused row, the
 * open submenu page and the scroll offsets, and the host is asked to redraw. Choosing an item
 * closes the menu first and then hands its action to the host to run later. Rows are fetched anew
 * at each step, so a row index is checked against the current list before use. Deferred work
 * carries a number (timer, page or opening) that is raised when the state it was meant for has
 * passed.
 */
#include "pin_window/chrome/pin_menu.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::pin_window {

// True when the move stays inside the wedge from the previous point to the submenu's near edge,
// widened by 8 px above and below. From (100, 50) to (110, 54) with a submenu at x 200, y 40,
// height 100, the pointer has covered r = 0.1 of the way, so y may lie between 48.2 and 59.8 and
// 54 passes.
bool pointer_heads_to_submenu(core::PointF previous, core::PointF current, const core::RectF& rect, bool flipped) {
    for (const float v : {previous.x, previous.y, current.x, current.y, rect.x, rect.y, rect.width, rect.height}) {
        if (!std::isfinite(v)) return false;
    }
    if (rect.width <= 0 || rect.height <= 0) return false;
    // Mirrors the horizontal axis for a submenu on the left, so progress towards it is positive on
    // either side.
    const float d = flipped ? -1.0f : 1.0f;
    const float progress = (current.x - previous.x) * d;
    // A steep move does not count as aiming: the vertical part may be at most four times the
    // horizontal one.
    if (!(progress > 0) || progress < 0.25f * std::fabs(current.y - previous.y)) return false;
    const float edge = rect.x + (flipped ? rect.width : 0.0f);
    const float remaining = (edge - previous.x) * d;
    if (!(remaining > 0) || !((edge - current.x) * d > 0)) return false;
    const float r = progress / remaining;
    return current.y >= previous.y + (rect.y - 8 - previous.y) * r &&
           current.y <= previous.y + (rect.y + rect.height + 8 - previous.y) * r;
}

// Resets everything, also when the menu is already shown. A delayed hide from an earlier close
// carries an older opening number than the one returned here.
std::uint64_t PinMenu::reopen(const PinMenuState& snapshot, const PinMenuLayout& layout) {
    snapshot_ = snapshot;
    layout_ = layout;
    open_page_ = PinMenuPage::root;
    focus_ = {};
    cancel_pending_hover();
    last_move_.reset();
    hovered_ = {};
    ++page_generation_;
    centres_->clear();
    root_scroll_ = 0;
    submenu_scroll_ = 0;
    shown_ = true;
    ++open_generation_;
    host_.notify_pin_view();
    host_.redraw_menu();
    return open_generation_;
}

void PinMenu::close() {
    if (!shown_) return;
    shown_ = false;
    cancel_pending_hover();
    last_move_.reset();
    hovered_ = {};
    ++page_generation_;
    // Raised before the hide is requested, so the request carries the number of this closing; a
    // reopen raises it again and the two no longer match.
    ++open_generation_;
    host_.notify_pin_view();
    host_.hide_window_later(open_generation_);
}

void PinMenu::window_closed() {
    shown_ = false;
    ++open_generation_;
}

// The host's timer is not stopped; raising the number is enough, because its late call is then
// ignored.
void PinMenu::cancel_pending_hover() {
    ++timer_generation_;
    pending_hover_.reset();
}

void PinMenu::set_focus(const PinMenuFocus& focus) {
    if (focus_ == focus) return;
    focus_ = focus;
    host_.redraw_menu();
}

// Falls back to the first row when no group opens this page.
std::uint64_t PinMenu::root_row_of_group(PinMenuPage page) const {
    const std::vector<PinMenuRow> root = rows(PinMenuPage::root);
    for (std::uint64_t k = 0; k < root.size(); ++k) {
        if (root[k].is_group() && root[k].group == page) return k;
    }
    return 0;
}

void PinMenu::open_page(PinMenuPage page) {
    cancel_pending_hover();
    if (page == open_page_) return;
    if (focus_.active && focus_.page != PinMenuPage::root && focus_.page != page) {
        // Leaving a submenu with the focus in it: the focus goes back to its group row.
        focus_ = {true, PinMenuPage::root, root_row_of_group(open_page_)};
    }
    // Changed after the focus was moved back, since that step still needs to know which page was
    // open.
    open_page_ = page;
    submenu_scroll_ = 0;
    centres_->clear();
    ++page_generation_;
    host_.redraw_menu();
    host_.refresh_region(open_generation_, page_generation_, page);
}

std::optional<core::RectF> PinMenu::open_submenu_rect() const {
    if (open_page_ == PinMenuPage::root) return std::nullopt;
    return pin_menu_submenu_rect(layout_, open_page_, root_scroll_);
}

void PinMenu::hover_page(PinMenuPage page, const PinMenuPointer& pointer) {
    if (page == open_page_) {
        cancel_pending_hover();
        return;
    }
    // The last move is still the one before this pointer position, so the two points together give
    // the direction.
    const std::optional<core::RectF> submenu = open_submenu_rect();
    if (submenu && last_move_ && pointer.at - last_move_->at <= kPinMenuHoverDelay &&
        pointer_heads_to_submenu({last_move_->x, last_move_->y}, {pointer.x, pointer.y}, *submenu, layout_.flipped)) {
        // Probably on the way into the open submenu: switch only if the pointer rests here.
        if (pending_hover_ == page) return;
        // Further moves over the same row leave the timer running, so the delay counts from the
        // first one. Another page takes a new number, which disables the older timer.
        ++timer_generation_;
        pending_hover_ = page;
        host_.start_hover_timer(timer_generation_, page);
        return;
    }
    open_page(page);
}

void PinMenu::fire_hover_timer(std::uint64_t timer_generation, PinMenuPage page) {
    if (shown_ && timer_generation == timer_generation_ && pending_hover_ == page) open_page(page);
}

// Drops a waiting page switch only if it belongs to the row being left. For a plain root row that
// switch is the closing of the submenu, and it counts as the row's own while the focus is still
// there.
void PinMenu::leave_target(const PinMenuHoverTarget& target) {
    using Kind = PinMenuHoverTarget::Kind;
    if (target.kind == Kind::group_row) {
        const std::vector<PinMenuRow> root = rows(PinMenuPage::root);
        if (target.row < root.size() && pending_hover_ == root[target.row].group) cancel_pending_hover();
    } else if (target.kind == Kind::item_row && target.page == PinMenuPage::root) {
        const bool holds_focus = focus_ == PinMenuFocus{true, PinMenuPage::root, target.row};
        if (holds_focus && pending_hover_ == PinMenuPage::root) cancel_pending_hover();
    }
}

void PinMenu::pointer_moved(const PinMenuPointer& pointer, const PinMenuHoverTarget& target) {
    using Kind = PinMenuHoverTarget::Kind;
    // Has to run before the focus moves to the new row, because leaving a row checks where the
    // focus is.
    if (!(target == hovered_)) {
        leave_target(hovered_);
        hovered_ = target;
    }
    switch (target.kind) {
    case Kind::submenu_panel: cancel_pending_hover(); break;
    case Kind::item_row: {
        const std::vector<PinMenuRow> list = rows(target.page);
        if (target.row >= list.size() || !list[target.row].is_item()) break;
        set_focus({true, target.page, target.row});
        if (target.page == PinMenuPage::root) {
            hover_page(PinMenuPage::root, pointer);
        } else {
            // The pointer has arrived in the submenu, so a switch still waiting from a root row
            // must not close it.
            cancel_pending_hover();
        }
        break;
    }
    case Kind::group_row: {
        const std::vector<PinMenuRow> root = rows(PinMenuPage::root);
        if (target.row >= root.size() || !root[target.row].is_group()) break;
        set_focus({true, PinMenuPage::root, target.row});
        hover_page(root[target.row].group, pointer);
        break;
    }
    case Kind::nothing: break;
    }
    // Recorded after the hover so that the aim rule compares this move with the one before.
    last_move_ = pointer;
}

// Forgetting the last move keeps a later re-entry from being judged against the old path.
void PinMenu::pointer_left() {
    leave_target(hovered_);
    hovered_ = {};
    cancel_pending_hover();
    last_move_.reset();
}

void PinMenu::click_row(PinMenuPage page, std::uint64_t row) {
    const std::vector<PinMenuRow> list = rows(page);
    if (row >= list.size()) return;
    if (list[row].is_group() || (list[row].is_item() && list[row].item.enabled)) activate_row(page, row);
}

void PinMenu::activate_row(PinMenuPage page, std::uint64_t row) {
    const std::vector<PinMenuRow> list = rows(page);
    if (row >= list.size()) return;
    const PinMenuRow& chosen = list[row];
    if (chosen.is_item()) {
        // An unavailable action leaves the menu open and runs nothing.
        if (pin_menu_action_unavailable(chosen.item.action, context_)) return;
        const PinAction action = chosen.item.action;
        close();
        host_.run_action_later(action);
    } else if (chosen.is_group()) {
        // The page is opened before the focus is set, since opening may send the focus back to the
        // root list. An already open page keeps its scroll offset, hence the reset.
        open_page(chosen.group);
        submenu_scroll_ = 0;
        const std::vector<PinMenuRow> page_rows = rows(chosen.group);
        const std::vector<bool> focusable = pin_menu_focusable_rows(page_rows);
        const auto first = std::find(focusable.begin(), focusable.end(), true);
        set_focus(first == focusable.end()
                      ? PinMenuFocus{}
                      : PinMenuFocus{true, chosen.group, static_cast<std::uint64_t>(first - focusable.begin())});
    }
}

void PinMenu::move_focus(std::string_view key) {
    cancel_pending_hover();
    const PinMenuPage page = focus_.active ? focus_.page : PinMenuPage::root;
    const std::vector<PinMenuRow> list = rows(page);
    const std::vector<bool> focusable = pin_menu_focusable_rows(list);
    const auto n = static_cast<std::int64_t>(list.size());
    const bool forward = key == "down" || key == "home";
    const bool from_edge = key == "home" || key == "end" || !focus_.active;
    std::optional<std::int64_t> found;
    // At most n steps visit each row once, ending at the current one, so a single focusable row
    // keeps the focus. Without a focus, down starts at the first row and up at the last.
    for (std::int64_t step = 0; step < n && !found; ++step) {
        std::int64_t index = 0;
        if (from_edge) {
            index = forward ? step : n - 1 - step;
        } else {
            const auto current = static_cast<std::int64_t>(focus_.row);
            // The second modulo handles negative values: with 5 rows, up from row 0 gives −1, then
            // 4; down from row 4 gives 5, then 0.
            index = ((forward ? current + 1 + step : current - 1 - step) % n + n) % n;
        }
        if (focusable[static_cast<std::size_t>(index)]) found = index;
    }
    if (!found) {
        focus_ = {};
        return;
    }
    focus_ = {true, page, static_cast<std::uint64_t>(*found)};
    if (page == PinMenuPage::root) {
        const PinMenuRow& row = list[static_cast<std::size_t>(*found)];
        // Moving through the root list by key opens a group's submenu at once, or closes it on a
        // plain row, while the focus stays in the root list.
        open_page(row.is_group() ? row.group : PinMenuPage::root);
    }
    scroll_focus_into_view();
}

// Offsets run from minus this value to 0; a list that fits its panel gives 0 and cannot scroll.
float PinMenu::max_scroll(PinMenuPage page) const {
    const std::vector<PinMenuRow> list = rows(page);
    const float content = pin_menu_panel_content_height(count_pin_menu_rows(list));
    const float panel = page == PinMenuPage::root ? layout_.root_height
                                                  : pin_menu_submenu_rect(layout_, page, root_scroll_).height;
    return std::max(content - panel, 0.0f);
}

void PinMenu::scroll_focus_into_view() {
    const std::vector<PinMenuRow> list = rows(focus_.page);
    float top = 0;
    for (std::uint64_t k = 0; k < focus_.row && k < list.size(); ++k) {
        top += list[k].kind == PinMenuRow::Kind::separator ? kPinMenuSeparatorHeight : kPinMenuRowHeight;
    }
    const float panel = focus_.page == PinMenuPage::root
                            ? layout_.root_height
                            : pin_menu_submenu_rect(layout_, focus_.page, root_scroll_).height;
    const float visible = panel - kPinMenuPanelChrome;
    float& offset = scroll_of(focus_.page);
    // Moves the list just far enough. If rows were 20 high and 100 were visible, a row at 120 with
    // offset 0 would end at 140, so the offset becomes −40.
    if (top + offset < 0) offset = -top;
    if (top + kPinMenuRowHeight + offset > visible) offset = visible - top - kPinMenuRowHeight;
    offset = std::clamp(offset, -max_scroll(focus_.page), 0.0f);
}

// Returns whether the key was used up. Left with no submenu open and right on a plain item change
// nothing but still count as used.
bool PinMenu::handle_key(const PinMenuKey& key) {
    if (!shown_ || key.any_modifier) return false;
    const std::string_view name = key.name;
    if (name == "escape") {
        close();
    } else if (name == "up" || name == "down" || name == "home" || name == "end") {
        move_focus(name);
    } else if (name == "left") {
        if (open_page_ == PinMenuPage::root) return true;
        const PinMenuPage was_open = open_page_;
        open_page(PinMenuPage::root);
        // Set explicitly, because opening the root page moves the focus only if it was inside the
        // submenu.
        focus_ = {true, PinMenuPage::root, root_row_of_group(was_open)};
    } else if (name == "right" || name == "enter") {
        if (!focus_.active) return true;
        const std::vector<PinMenuRow> list = rows(focus_.page);
        if (focus_.row < list.size() && (name == "enter" || list[focus_.row].is_group())) {
            activate_row(focus_.page, focus_.row);
        }
    } else {
        return false;
    }
    host_.redraw_menu();
    return true;
}

bool PinMenu::scroll(core::PointF point, float lines, bool window_visible) {
    if (!shown_ || !window_visible || !std::isfinite(lines)) return false;
    const auto inside = [&](const core::RectF& r) {
        return point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height;
    };
    PinMenuPage page = PinMenuPage::root;
    // The submenu is tested first, so it takes the wheel wherever the two panels overlap.
    if (const std::optional<core::RectF> submenu = open_submenu_rect(); submenu && inside(*submenu)) {
        page = open_page_;
    } else if (inside(pin_menu_root_rect(layout_))) {
        open_page(PinMenuPage::root);  // the wheel over the root list closes the submenu
    } else {
        return false;
    }
    float& offset = scroll_of(page);
    offset = std::clamp(offset + lines * kPinMenuWheelLine, -max_scroll(page), 0.0f);
    host_.redraw_menu();
    return true;
}

// A repeated id overwrites its centre; the map is emptied on reopening and on each page change, so
// it holds no positions from an earlier page.
void PinMenu::record_element_centre(const std::string& id, const core::RectF& bounds) {
    (*centres_)[id] = {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
}

}  // namespace brivanta::pin_window
