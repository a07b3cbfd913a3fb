/*
 * Builds the overlays a pin shows for sensitive text found in its image: a canvas tinting the
 * candidate regions, plus either a button that opens the review or the panel where candidates are
 * ticked and then applied or cancelled. Each clickable part carries a snapshot of the view and
 * layout taken while the elements are built. The canvas closure, run later at paint time, records
 * that same layout in the panel's shared cell and then tries to claim an armed click. Building and
 * painting are therefore separate steps, joined by the layout key and the cell's view token.
 */
#include "pin_window/pin_sensitive_panel_view.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "pin_window/pin_find_bar_view.hpp"
#include "pin_window/pin_image_transform.hpp"
#include "pin_window/pin_ocr_sensitive.hpp"
#include "pin_window/pin_panel_clicks.hpp"
#include "pin_window/pin_corner_card.hpp"
#include "pin_window/pin_view.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"
#include "ui/painter.hpp"

namespace brivanta::pin_window {

namespace {

// Ticked regions are blue at alpha 0x5A (90 of 255), unticked ones amber at 0x30 (48 of 255), so a
// selected region differs in strength as well as hue.
constexpr ui::Rgba kTickedFill{0x37, 0x8D, 0xE5, 0x5A};
constexpr ui::Rgba kUntickedFill{0xF2, 0xAA, 0x26, 0x30};

std::string text_of(std::string_view zh, std::string_view en) {
    return std::string(settings::pick_ui_text(zh, en));
}

// What all parts of one build share. The view is held weakly so that click handlers do not keep a
// closed pin alive; the palette is borrowed and must outlive the build. The layout has to be the
// key given to the canvas, since that is the one recorded as painted.
struct PanelContext {
    std::weak_ptr<PinView> view;
    const theme::ThemePalette* palette = nullptr;
    PinSensitiveLayoutKey layout;
};

ui::Element clickable(const PanelContext& panel, ui::Element element,
                      const PinSensitiveAction& snapshot) {
    return panel_clickable<PinSensitiveAction>(std::move(element), panel.view, snapshot,
                                               &install_or_arm_pin_sensitive_action,
                                               panel.palette->hover);
}

// The snapshot passes row index 0 because these buttons act on the whole panel, not on one
// candidate.
ui::Element panel_button(const PanelContext& panel, const PinView& view, std::string id,
                         std::string label, float width, PinSensitiveHit hit, annotation::Tool tool,
                         bool enabled) {
    const auto& p = *panel.palette;
    auto button = ui::div()
                      .id_as(std::move(id))
                      .w(ui::Length::px(width))
                      .h(ui::Length::px(28))
                      .flex_row()
                      .items(ui::Align::center)
                      .justify(ui::Justify::center)
                      .rounded(ui::Corners::all(4))
                      .border(ui::Edges::all(1))
                      .border_color(ui::rgb(p.border))
                      .bg(ui::rgb(p.surface))
                      .font_size(12)
                      .text_color(ui::rgb(enabled ? p.text_primary : p.text_muted))
                      .child(ui::text(std::move(label)).no_wrap());
    // A disabled button leaves before the click wrapper is applied, so it has neither a handler
    // nor a hover colour, only the muted label.
    if (!enabled) return button;
    return clickable(panel, std::move(button),
                     pin_sensitive_action_snapshot(view, hit, 0, tool, panel.layout));
}

ui::Element open_button(const PanelContext& panel, const PinView& view, ui::Size viewport, bool find_bar_below) {
    // Keeps 8 px free on both sides while there is room: a viewport 800 wide gives width 110 and
    // left 682, one 50 wide gives width 34 and left 8. The lower bound of 1 keeps the width
    // positive in a tiny window.
    const float width = std::min(110.0F, std::max(1.0F, viewport.width - 16));
    // Above the line-retry button's place while text is selected.
    const bool selection =
        view.ocr().text().range() && view.ocr().text().range()->start < view.ocr().text().range()->end;
    // 44 is the usual 8 px margin plus a 28 px button and another 8 px gap. In a viewport 600 high
    // the top is 528 with a selection and 564 without; a range whose start equals its end counts
    // as no selection.
    const float bottom = selection ? 44.0F : 8.0F;
    return panel_button(panel, view, "pin-sensitive-open", text_of("敏感文字", "Sensitive text"),
                        width, PinSensitiveHit::open, annotation::Tool::Mosaic, true)
        .absolute()
        .left(std::max(0.0F, viewport.width - 8 - width))
        // A find bar along the bottom edge would cover it there: it takes the top right instead.
        .top(find_bar_below ? bottom : std::max(0.0F, viewport.height - bottom - 28));
}

// Requires an existing review, which is dereferenced unchecked; the caller tests for it first.
ui::Element review_panel(const PanelContext& panel, const PinView& view, ui::Size viewport) {
    const auto& p = *panel.palette;
    const auto& review = view.ocr().panels().sensitive()->review;
    const float width = std::clamp(viewport.width - 16, 1.0F, 360.0F);
    auto items = ui::div().id_as("pin-sensitive-items").flex_col().gap(2);
    if (review.matches.empty()) {
        items = std::move(items).child(
            ui::text(text_of("没有能在图上定位的敏感文字",
                             "No sensitive text could be located in the image"))
                .font_size(12)
                .text_color(ui::rgb(p.text_muted)));
    }
    std::uint64_t ticked = 0;
    for (std::size_t i = 0; i < review.matches.size(); ++i) {
        const auto& match = review.matches[i];
        // A match beyond the end of the ticked list counts as unticked. The canvas applies the
        // same test, so the count and the tints agree; keep the two in step.
        if (i < review.ticked.size() && review.ticked[i]) ++ticked;
        auto row =
            ui::div()
                .id_as("pin-sensitive-item-" + std::to_string(match.index))
                .padding(ui::Edges::xy(6, 3))
                .rounded(ui::Corners::all(4))
                .font_size(12)
                .text_color(ui::rgb(p.text_primary))
                .child(
                    ui::text(settings::pick_ui_text_pair(ocr::sensitive_match_label(review, match)))
                        .no_wrap());
        // The row's element id uses the match's own index, but the action carries its position i
        // in the list, the same position that looks up the tick. The two must not be swapped. Rows
        // stay clickable on a locked pin; only applying is blocked.
        items = std::move(items).child(
            clickable(panel, std::move(row),
                      pin_sensitive_action_snapshot(view, PinSensitiveHit::toggle, i,
                                                    annotation::Tool::Mosaic, panel.layout)));
    }
    const std::string count =
        settings::pick_ui_text_pair({"已选 " + std::to_string(ticked) + " 项；取消不会改图",
                                     std::to_string(ticked) + " selected; cancel keeps image"});
    // Governs both apply buttons, which share one hit and differ in the tool they carry. Cancel
    // stays enabled regardless, so the panel can be left with nothing ticked or with the pin
    // locked.
    const bool can_apply = ticked > 0 && !view.flags().locked();
    // Three buttons of 98 with two gaps of 4 take 302, which fits a 360 wide panel in one row.
    // With a viewport of 200 the panel is 184 wide and the row wraps.
    const float button_width = std::min(98.0F, std::max(1.0F, viewport.width - 16));
    auto buttons =
        ui::div()
            .flex_row()
            .flex_wrap()
            .gap(4)
            .child(panel_button(panel, view, "pin-sensitive-mosaic",
                                text_of("确认马赛克", "Apply mosaic"), button_width,
                                PinSensitiveHit::apply, annotation::Tool::Mosaic, can_apply))
            .child(panel_button(panel, view, "pin-sensitive-blur",
                                text_of("确认模糊", "Apply blur"), button_width,
                                PinSensitiveHit::apply, annotation::Tool::Blur, can_apply))
            .child(panel_button(panel, view, "pin-sensitive-close", text_of("取消", "Cancel"),
                                button_width, PinSensitiveHit::cancel, annotation::Tool::Mosaic,
                                true));
    return pin_corner_card("pin-sensitive-panel", p, 8, 4)
        .w(ui::Length::px(width))
        .max_h(ui::Length::px(std::clamp(viewport.height - 16, 1.0F, 280.0F)))
        .overflow_hidden()
        .child(ui::text(text_of("敏感文字候选 · 逐项勾选", "Sensitive candidates · select items"))
                   .font_size(12)
                   .text_color(ui::rgb(p.text_primary)))
        .child(std::move(items))
        .child(ui::text(count)
                   .id_as("pin-sensitive-count")
                   .font_size(11)
                   .text_color(ui::rgb(p.text_muted)))
        .child(std::move(buttons));
}

// Fills every candidate's regions, records the painted panel and claims an armed click.
ui::Element candidates_canvas(PinView& view, ui::Window& window,
                              const PinSensitiveLayoutKey& layout, std::uint32_t outline) {
    struct Region {
        ocr::OcrQuad quad;
        bool ticked = false;
    };
    // Quads and ticks are copied out now because the closure paints later, when the review may
    // have changed or gone. Without a review the list stays empty.
    std::vector<Region> regions;
    if (const auto* sensitive = view.ocr().panels().sensitive()) {
        const auto& review = sensitive->review;
        for (std::size_t i = 0; i < review.matches.size(); ++i) {
            const bool ticked = i < review.ticked.size() && review.ticked[i];
            for (const auto& quad : review.matches[i].regions)
                regions.push_back({quad, ticked});
        }
    }
    const PinImageTransform transform = pin_image_transform(view, window);
    const bool ready = pin_sensitive_readiness(view, window, false);
    auto cell = view.ocr().panels().sensitive_cell();
    const SharedPanelToken view_token = cell->view_token();
    const SharedPanelToken* armed = cell->armed_owner();
    // Null when nothing was armed at build time; the closure hands this owner on, not whatever is
    // armed by the time it paints.
    const SharedPanelToken armed_owner = armed ? *armed : nullptr;
    ui::App& app = view.app();
    const ui::WindowHandle handle = window.handle();
    std::weak_ptr<PinView> weak = view.weak_from_this();
    const ui::Rgba edge = ui::rgb(outline);
    return panel_overlay_canvas(
        [regions = std::move(regions), transform, cell, view_token, armed_owner, layout, ready,
         &app, handle, weak, edge](const ui::Bounds&, ui::Painter& painter) {
            // A token replaced since the build makes this closure stale: it then draws nothing,
            // records nothing and claims nothing.
            if (cell->view_token() != view_token) return;
            // Comes before the claim below, so that the cell already describes this frame when the
            // click is examined. A panel that is not ready clears the record, though its regions
            // are still drawn.
            cell->set_painted(ready ? std::optional(layout) : std::nullopt);
            for (const auto& region : regions) {
                ui::Path path;
                // Corners are mapped one by one and joined in stored order, so a slanted text box
                // keeps its slant instead of becoming an upright rectangle.
                path.move_to(transform.to_view(region.quad[0].x, region.quad[0].y));
                for (std::size_t i = 1; i < 4; ++i)
                    path.line_to(transform.to_view(region.quad[i].x, region.quad[i].y));
                path.close();
                painter.fill_path(path, region.ticked ? kTickedFill : kUntickedFill);
                painter.stroke_path(path, edge, 1.0f);
            }
            // The window is looked up again by handle because the closure outlives the reference
            // it was built with; if it is gone, the claim is skipped.
            if (ui::Window* target = app.window(handle)) {
                claim_armed_click(*cell, view_token, armed_owner, *target, weak,
                                  &commit_pin_sensitive_action);
            }
        },
        "pin-sensitive-overlay");
}

} // namespace

// Returns no overlays while any job runs or when no layout key can be made. The canvas is then
// missing too, so such a frame neither records a layout nor claims a click.
std::vector<ui::Element> pin_sensitive_overlays(PinView& view, ui::Window& window) {
    std::vector<ui::Element> overlays;
    if (view.jobs().any()) return overlays;
    const auto layout = pin_sensitive_layout_key(view, window);
    if (!layout) return overlays;
    const auto& palette = theme::theme_palette(view.app());
    const PanelContext panel{view.weak_from_this(), &palette, *layout};
    const ui::Size viewport = window.viewport_size();
    // Added even without a review: it then has no regions to tint, but the open button still
    // relies on it to record the layout and claim an armed click.
    overlays.push_back(candidates_canvas(view, window, *layout, palette.accent));
    if (view.ocr().panels().sensitive()) {
        overlays.push_back(review_panel(panel, view, viewport));
    } else {
        overlays.push_back(open_button(panel, view, viewport, view.ocr().panels().find() && !pin_find_bar_at_top(view, window)));
    }
    return overlays;
}

} // namespace brivanta::pin_window
