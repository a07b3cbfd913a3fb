/*
 * Builds what lies over a pin while its find panel is open: a canvas that tints the current match,
 * and a card with the query field, counter and buttons. Both read the same find state, and the
 * card moves to the bottom when the match is in the upper half. A button's click goes through
 * install_or_arm_pin_find_action; if it is left armed, the canvas claims it while painting and
 * passes it to commit_pin_find_action. The canvas also schedules the refresh that locates a match
 * again.
 */
#include "pin_window/pin_find_bar_view.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "canvas/text_result/text_layer_paint.hpp"
#include "ocr/find/find_match_quads.hpp"
#include "ocr/marks/text_mark_kind.hpp"
#include "pin_window/pin_image_transform.hpp"
#include "pin_window/pin_ocr_find.hpp"
#include "pin_window/pin_panel_clicks.hpp"
#include "pin_window/pin_corner_card.hpp"
#include "pin_window/pin_view.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"
#include "ui/painter.hpp"

namespace brivanta::pin_window {

namespace {

using ocr::FindAction;

// The alpha of 0x55 is 85 of 255, one third, so the text under the tint stays readable.
constexpr ui::Rgba kCurrentMatchFill{0xFF, 0xC2, 0x47, 0x55};
// Below this window height the bar's column (about 80 px) would cover more than half the pin.
constexpr float kRowBarBelowHeight = 200;

std::string text_of(const core::BilingualText& text) { return settings::pick_ui_text_pair(text); }
std::string text_of(std::string_view zh, std::string_view en) {
    return std::string(settings::pick_ui_text(zh, en));
}

// Everything an element of the bar needs to hand its press and release to the pin.
struct BarContext {
    // Weak, because the handlers built from this context can outlive the pin.
    std::weak_ptr<PinView> view;
    const theme::ThemePalette* palette = nullptr;
    float width = 0;
};

// The snapshot is the find state at the time this frame was built and travels with the button's
// click. The label is capped 16 px below the bar's width, at 404 for a bar of 420, and at no less
// than 1 on a tiny pin.
ui::Element bar_button(const BarContext& bar, const PinFindAction& snapshot, std::string id,
                       std::string label, bool enabled, bool selected) {
    const auto& p = *bar.palette;
    auto button = ui::div()
                      .id_as(std::move(id))
                      .shrink(0)
                      .max_w(ui::Length::px(std::max(1.0F, bar.width - 16)))
                      .padding(ui::Edges::xy(8, 4))
                      .rounded(ui::Corners::all(4))
                      .font_size(11)
                      .text_color(ui::rgb(enabled ? p.text_primary : p.text_muted))
                      .child(ui::text(std::move(label)).no_wrap());
    if (selected) button = std::move(button).bg(ui::rgb(p.selected));
    // A disabled button leaves before panel_clickable and so has neither a click handler nor a
    // hover colour.
    if (!enabled) return button;
    return panel_clickable<PinFindAction>(std::move(button), bar.view, snapshot,
                                          &install_or_arm_pin_find_action, p.hover);
}

// The query field in a box that keeps the keys: the find keys are tried before the field takes
// them, and whatever the field leaves never reaches the pin's own shortcuts.
ui::Element query_field(const PinFindBar& find, ui::Window& window, const BarContext& bar) {
    return ui::div()
        .id_as("pin-find-query-box")
        .w(ui::Length::full())
        .capture(ui::EventType::key_down,
                 [weak = bar.view](const ui::InputEvent& event, ui::EventContext& cx) {
                     const auto* key = std::get_if<ui::KeyDownEvent>(&event);
                     auto live = weak.lock();
                     // Only a key that the find handler used is stopped here; other keys go on to
                     // the field.
                     if (key && live && handle_pin_find_key(*live, *key, cx.window())) cx.stop_propagation();
                 })
        .on(ui::EventType::key_down, [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); })
        .child(find.field->render(window, "pin-find-query", *bar.palette, toolbar::TextFieldBox::Compact)
                   .w(ui::Length::full()));
}

// The current match's top and bottom edge in window pixels, while it is located.
std::optional<std::pair<float, float>> current_match_rows(const PinView& view, const ui::Window& window) {
    // Dereferenced unchecked: callers must make sure that the find panel is open.
    const auto& find = *view.ocr().panels().find();
    const PinImageTransform transform = pin_image_transform(view, window);
    const auto readiness = pin_find_readiness(view, window);
    const ocr::FindAvailability availability{readiness.focus, readiness.layer_current, readiness.bar_current,
                                             readiness.composing};
    const auto quads = ocr::located_find_match_quads(find.bar.find, find.bar.source, pin_visible_image_rect(transform),
                                                     availability);
    // Written as a negated comparison so that a NaN scale factor is refused too, as it divides
    // below.
    if (!quads || quads->empty() || !(transform.scale_factor > 0)) return std::nullopt;
    // lowest() and not min(), which for floats is the smallest positive value and would hide
    // negative rows.
    float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
    for (const auto& quad : *quads) {
        for (const auto& corner : quad) {
            // Goes from image to device pixels and then to window pixels. With origin 20, corner
            // 100, scale 2 and scale factor 2, the result is (20 + 200) / 2 = 110.
            const auto y = static_cast<float>(transform.origin_y() + corner.y * transform.scale()) / transform.scale_factor;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return std::pair{top, bottom};
}

bool bar_below(const PinView& view, const ui::Window& window) {
    const auto rows = current_match_rows(view, window);
    return find_bar_goes_below(rows ? std::optional(rows->first) : std::nullopt,
                               rows ? std::optional(rows->second) : std::nullopt, window.viewport_size().height);
}

ui::Element render_bar(PinView& view, ui::Window& window, const BarContext& bar, bool marking) {
    const auto& p = *bar.palette;
    const PinFindBar& find = *view.ocr().panels().find();
    const auto snapshot = [&](FindAction code) {
        return pin_find_action_snapshot(view, code, window);
    };
    // This snapshot is never attached to a button; its summary alone decides the button states and
    // the counter.
    const auto base = snapshot(FindAction::Nothing);
    const auto states = ocr::find_button_states(base.summary, marking);
    const auto& kind = find.bar.kind;
    auto buttons = ui::div().flex_row().flex_wrap().items(ui::Align::center).gap(2);
    buttons = std::move(buttons)
                  .child(bar_button(bar, snapshot(FindAction::Previous), "find-prev",
                                    text_of("上一个", "Prev"), states.previous, false))
                  .child(bar_button(bar, snapshot(FindAction::Next), "find-next",
                                    text_of("下一个", "Next"), states.next, false))
                  .child(bar_button(bar, snapshot(FindAction::Select), "find-select",
                                    text_of("选中", "Select"), states.select, false));
    // Without marking, the mark buttons are left out altogether rather than shown disabled.
    if (marking) {
        buttons = std::move(buttons)
                      .child(bar_button(bar, snapshot(FindAction::MarkAll), "find-mark-all",
                                        text_of(ocr::text_mark_all_label(kind.kind)),
                                        states.mark_all, false))
                      .child(bar_button(bar, snapshot(FindAction::ToggleKindMenu), "find-mark-kind",
                                        text_of(ocr::find_kind_selector_label(kind.kind)),
                                        states.kind_selector, kind.menu_open));
    }
    buttons = std::move(buttons).child(bar_button(bar, snapshot(FindAction::Close), "find-close",
                                                  text_of("关闭", "Close"), true, false));
    auto counter = ui::text(text_of(ocr::find_counter_text(base.summary))).font_size(11).text_color(ui::rgb(p.text_muted));
    // The place is decided anew on each build, so the card can change sides when the current match
    // does.
    auto element = pin_corner_card("pin-find-bar", p, 6, 3,
                                   bar_below(view, window) ? PinCardPlace{8, 8, 8.0F} : PinCardPlace{})
                       .w(ui::Length::px(bar.width));
    if (window.viewport_size().height < kRowBarBelowHeight) {
        // A short pin gets the bar as one wrapping row, so that half the pin stays clear of it.
        element = std::move(element).child(ui::div()
                                               .flex_row()
                                               .flex_wrap()
                                               .items(ui::Align::center)
                                               .gap(4)
                                               .child(ui::div()
                                                          .w(ui::Length::px(std::min(140.0F, bar.width - 14)))
                                                          .child(query_field(find, window, bar)))
                                               .child(std::move(counter))
                                               .child(std::move(buttons)));
    } else {
        element = std::move(element).child(query_field(find, window, bar)).child(std::move(counter)).child(std::move(buttons));
    }
    if (marking && kind.menu_open) {
        // For a bar of 420 in two columns each entry is 200 wide; two entries and the gap of 2
        // take 402, within the 404 that a single-column entry would get.
        const int columns = ocr::kind_menu_columns(bar.width);
        auto menu = ui::div().id_as("find-kind-menu").flex_row().flex_wrap().gap(2);
        // k is cast to FindAction and also read as a mark kind, so the first four FindAction
        // values must stay in step with the kinds' bytes.
        for (std::uint8_t k = 0; k < 4; ++k) {
            const auto entry = ocr::text_mark_kind_from_byte(k);
            menu = std::move(menu).child(
                bar_button(bar, snapshot(static_cast<FindAction>(k)),
                           std::string(ocr::text_mark_kind_element_id(entry)),
                           text_of(ocr::text_mark_kind_name(entry)), states.kind_selector,
                           entry == kind.kind)
                    .w(ui::Length::px(columns == 2 ? (bar.width - 20) / 2 : bar.width - 16)));
        }
        element = std::move(element).child(std::move(menu));
    }
    // Shown if either language has text, below the controls and wrapped, so a long message makes
    // the card taller instead of wider.
    if (!find.bar.message.zh.empty() || !find.bar.message.en.empty()) {
        element = std::move(element).child(ui::text(text_of(find.bar.message))
                                               .id_as("pin-find-message")
                                               .font_size(11)
                                               .text_color(ui::rgb(p.danger))
                                               .no_wrap(false));
    }
    return element;
}

// The canvas over the image: the current match's outline, the record of what was painted and the
// hand-off of an armed click to its commit.
ui::Element match_canvas(PinView& view, ui::Window& window) {
    const auto& find = *view.ocr().panels().find();
    const PinFindLayoutKey key = pin_find_layout_key(view, window);
    const PinImageTransform transform = pin_image_transform(view, window);
    const auto readiness = pin_find_readiness(view, window);
    const ocr::FindAvailability availability{readiness.focus, readiness.layer_current,
                                             readiness.bar_current, readiness.composing};
    auto quads =
        ocr::located_find_match_quads(find.bar.find, find.bar.source, key.visible, availability);
    std::vector<canvas::Quad> fills;
    if (quads) {
        for (const auto& quad : *quads) {
            canvas::Quad fill{};
            for (std::size_t i = 0; i < 4; ++i)
                fill[i] = {quad[i].x, quad[i].y};
            fills.push_back(fill);
        }
    }
    // Painting asks for less than readiness.ready() is tested for below: only the focus and a
    // current layer matter here.
    const bool paintable = readiness.focus && readiness.layer_current;
    auto cell = view.ocr().panels().find_cell();
    // Identifies the view this frame was built for. The paint compares it with the cell's token
    // and does nothing when they differ, so a stale frame neither records itself nor claims a
    // click.
    const SharedPanelToken view_token = cell->view_token();
    // The click armed when this frame was built; the paint claims only that one.
    const SharedPanelToken* armed = cell->armed_owner();
    const SharedPanelToken armed_owner = armed ? *armed : nullptr;
    const bool refresh =
        find.bar.locate_requested && !find.bar.locate_scheduled && readiness.ready();
    // Set while building, not in the callback: frames built before the refresh runs would
    // otherwise each queue another one.
    if (refresh) view.ocr().panels().find()->bar.locate_scheduled = true;
    ui::App& app = view.app();
    const ui::WindowHandle handle = window.handle();
    std::weak_ptr<PinView> weak = view.weak_from_this();
    return panel_overlay_canvas(
        [fills = std::move(fills), transform, cell, view_token, armed_owner, key, paintable,
         refresh, &app, handle, weak](const ui::Bounds&, ui::Painter& painter) {
            if (cell->view_token() != view_token) return;
            // A frame that can't show the match clears the record, so that the key of an earlier
            // frame doesn't linger.
            cell->set_painted(paintable ? std::optional(key) : std::nullopt);
            // The window is looked up by handle at paint time, since a reference kept from the
            // build could outlive it.
            ui::Window* target = app.window(handle);
            if (!target) return;
            if (paintable && !fills.empty()) {
                canvas::paint_text_quads({{fills, kCurrentMatchFill}}, transform.device,
                                         transform.scale_factor, painter);
            }
            // Runs after set_painted, so the cell already describes this frame when the click is
            // handed over.
            claim_armed_click(*cell, view_token, armed_owner, *target, weak,
                              &commit_pin_find_action);
            if (refresh) {
                // Put off to the next frame so that the find state isn't refreshed in the middle
                // of painting; the weak pointer covers a pin closed by then.
                target->on_next_frame([weak](ui::Window& w) {
                    if (auto live = weak.lock()) refresh_pin_find(*live, w);
                });
            }
        },
        "pin-find-overlay");
}

} // namespace

bool find_bar_goes_below(std::optional<float> match_top, std::optional<float> match_bottom, float window_height) {
    if (!match_top || !match_bottom) return false;
    // The centre of the match decides. In a window 400 high, a match from 40 to 60 has its centre
    // at 50, above 200, so the bar goes below. A centre at exactly 200 leaves it at the top, as
    // does a match that isn't located.
    return (*match_top + *match_bottom) / 2 < window_height / 2;
}

bool pin_find_bar_at_top(const PinView& view, const ui::Window& window) {
    // The panel test must come first, because bar_below dereferences the find panel.
    return view.ocr().panels().find() && !bar_below(view, window);
}

std::vector<ui::Element> pin_find_overlays(PinView& view, ui::Window& window) {
    std::vector<ui::Element> overlays;
    // This check is what lets the two builders below use the find panel without testing it again.
    if (!view.ocr().panels().find() || !view.current_frame()) return overlays;
    const bool marking = pin_find_marking_allowed(view);
    const ui::Size viewport = window.viewport_size();
    // The bar leaves 16 px of the window's width free: 284 for a window of 300, 420 from 436
    // upwards, and at least 1 for a window narrower than the margins.
    const BarContext bar{view.weak_from_this(), &theme::theme_palette(view.app()),
                         std::clamp(viewport.width - 16, 1.0F, 420.0F)};
    overlays.push_back(match_canvas(view, window));
    overlays.push_back(render_bar(view, window, bar, marking));

    return overlays;
}

} // namespace brivanta::pin_window
