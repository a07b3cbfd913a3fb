/*
 * Builds the formula panel's element tree for one frame, or nothing when no panel is open or no
 * screen is frozen. A frame first brings the panel state in line with the capture and the theme,
 * then places the panel in logical pixels, and last assembles header, tabs, body, copy buttons and
 * status from that state. Clicks run after the frame is built: their handlers hold the view and
 * host by reference and change the state there, and the next frame is drawn from it. Only the
 * registry of button centres lasts between frames.
 */
#include "capture_window/formula_panel_view.hpp"

#include <functional>
#include <string_view>

#include "canvas/result_panel_placement.hpp"
#include "capture_view/formula_panel/formula_panel_actions.hpp"
#include "capture_window/formula_panel_markdown.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"

namespace brivanta::capture_window {
namespace {

using capture_view::FormulaTab;
using settings::pick_ui_text;
using settings::pick_ui_text_pair;

// The colour of an error status; unlike the other colours here it does not come from the palette,
// so it is the same in every theme.
constexpr std::uint32_t kAlert = 0xFF6777;

// What the buttons of one frame share. It holds references and lives only as long as one render
// call, so a click handler must capture the view and host themselves, never this object.
struct Panel {
    capture_view::CaptureView& view;
    capture_view::CaptureHost& host;
    const theme::ThemePalette& palette;
    const toolbar::SharedCentreRegistry& registry;

    // A small text button; a disabled one is drawn faded, and its click still reaches the action,
    // which checks its own conditions.
    ui::Element button(std::string_view id, std::string_view label, bool enabled, bool selected,
                       std::function<void()> action) const {
        // The height is fixed and the label does not wrap, so a longer translation makes the
        // button wider, not the row taller.
        auto element = ui::div()
                           .h(ui::Length::px(26))
                           .padding(ui::Edges::xy(10, 0))
                           .flex_row()
                           .items(ui::Align::center)
                           .rounded(ui::Corners::all(6))
                           .bg(ui::rgb(selected ? palette.selected : palette.control))
                           .text_color(ui::rgb(palette.text_primary))
                           .font_size(12)
                           .child(ui::text(std::string(label)).no_wrap())
                           .on_click([action = std::move(action)](const ui::MouseUpEvent&, ui::EventContext&) { action(); });
        // Both branches are wrapped in ui::Element because a conditional expression needs one
        // type.
        element = enabled ? ui::Element(std::move(element).hover_bg(ui::rgb(palette.control_hover)).cursor(ui::CursorKind::pointing_hand))
                          : ui::Element(std::move(element).opacity(0.5f));
        // The id is the key under which the registry keeps the button's centre, so two buttons of
        // the panel must not share one.
        return toolbar::anchored(std::move(element), id, registry);
    }
};

}  // namespace

std::optional<ui::Element> FormulaPanelView::render(capture_view::CaptureView& view, capture_view::CaptureHost& host,
                                                    ui::Window& window, const theme::ThemePalette& palette,
                                                    std::span<const core::RectF> toolbar_rects) {
    // Cleared before any early return, so that a closed panel leaves no button positions from an
    // older frame behind.
    registry_->reset();
    // Must come before the slot is read: a panel closed here gives no element in this same frame.
    capture_view::close_stale_formula_panel(view);
    // The last argument is true for a dark theme.
    capture_view::follow_formula_theme(view, host, !theme::theme_is_light(window.app()));
    const auto& slot = view.formula.panel();
    // Past this line there is at least one screen, which the clamp of the screen index relies on:
    // size() - 1 would wrap around with none.
    if (!slot || view.frozen.screens().empty()) return std::nullopt;
    const auto& state = *slot;
    // A scale that is zero, negative or not a number counts as 1, so the divisions below stay
    // finite.
    const float s = view.session.scale_factor() > 0 ? view.session.scale_factor() : 1.0f;
    // An index past the end falls back to the last screen: with two screens, index 5 gives screen
    // 1.
    const auto& screen = view.frozen.screens()[std::min(view.frozen.screen_index(), view.frozen.screens().size() - 1)];
    const auto& area = state.content_key().area;
    // The screen and the content's area are divided by the scale: at 1.5, a screen 2880 wide
    // becomes 1920. The toolbar rectangles are passed on as they come, so the caller must give
    // them in logical pixels already.
    const core::RectF container{static_cast<float>(screen.x) / s, static_cast<float>(screen.y) / s,
                                static_cast<float>(screen.width) / s, static_cast<float>(screen.height) / s};
    const core::RectF target{static_cast<float>(area.x) / s, static_cast<float>(area.y) / s,
                             static_cast<float>(area.width) / s, static_cast<float>(area.height) / s};
    // Only the first toolbar rectangle counts as an obstacle; further ones do not affect the
    // placement.
    std::optional<core::RectF> obstacle;
    if (!toolbar_rects.empty()) obstacle = toolbar_rects.front();
    const auto placement = canvas::place_formula_panel(container, target, obstacle);

    const Panel panel{view, host, palette, registry_};
    const bool recognising = state.recognising();
    // A source of nothing but spaces, tabs and line ends counts as empty, which fades Copy source.
    const bool has_source = state.source().find_first_not_of(" \t\r\n") != std::string::npos;
    auto header = ui::div()
                      .flex_row()
                      .items(ui::Align::center)
                      .gap(6)
                      .child(ui::div().grow(1).font_size(14).font_weight(ui::FontWeight::semibold).child(ui::text(std::string(pick_ui_text("公式识别", "Formula")))))
                      .child(panel.button("formula-retry", pick_ui_text("重试", "Retry"), !recognising, false,
                                          [&view, &host] { capture_view::start_formula_recognition(view, host); }))
                      .child(panel.button("formula-close", "×", true, false,
                                          [&view, &host, &window] {
                                              // The source field may hold the focus when the panel
                                              // closes; the blur gives the keys back to the
                                              // capture.
                                              view.formula.close();
                                              window.blur();
                                              host.redraw();
                                          }));
    // Makes the click handler of one tab: the tab is bound by value now, while the inner lambda
    // runs at the click, after this frame's locals are gone.
    const auto choose = [&view, &host, &window](FormulaTab tab) {
        return [&view, &host, &window, tab] {
            // The panel is looked up again at the click, as it may have closed since the button
            // was drawn; a reference to this frame's state must not be captured instead.
            auto& open = view.formula.panel();
            if (!open) return;
            open->choose_tab(tab);
            // The source tab takes the keys, so typing edits the source instead of the capture.
            if (tab == FormulaTab::Source) window.focus(open->source_field()->focus_handle());
            else window.blur();
            host.redraw();
        };
    };
    auto tabs = ui::div()
                    .flex_row()
                    .gap(6)
                    .child(panel.button("formula-preview-tab", pick_ui_text("预览", "Preview"), true, state.tab() == FormulaTab::Preview,
                                        choose(FormulaTab::Preview)))
                    .child(panel.button("formula-source-tab", pick_ui_text("源码", "Source"), true, state.tab() == FormulaTab::Source,
                                        choose(FormulaTab::Source)));
    // The zero minimum height lets the body shrink below its content, so a long source or preview
    // does not push the copy buttons and the status out of the panel.
    auto body = ui::div().grow(1).min_h(ui::Length::px(0)).p(8).rounded(ui::Corners::all(6)).bg(ui::rgb(palette.control));
    if (state.tab() == FormulaTab::Source) {
        body = ui::Element(std::move(body)
                               .flex_col()
                               .gap(6)
                               .child(ui::div().grow(1).min_h(ui::Length::px(0)).child(state.source_field()->render(window, "formula-source", palette)))
                               .child(ui::div().font_size(11).text_color(ui::rgb(palette.text_muted)).child(ui::text(std::string(
                                   pick_ui_text("支持 Markdown、LaTeX；Ctrl+Enter 更新预览", "Markdown and LaTeX · Ctrl+Enter refreshes preview"))))));
    } else if (const auto& shown = state.preview()) {
        // A preview the state still holds is shown even while a recognition runs; the placeholder
        // is for having none.
        auto scroll = ui::div().id_as("formula-markdown-scroll").w(ui::Length::full()).h(ui::Length::full()).overflow_y_scroll().flex_col();
        scroll = ui::Element(std::move(scroll).child(render_markdown_preview(*shown, palette)));
        body = ui::Element(std::move(body).child(std::move(scroll)));
    } else {
        const auto placeholder = recognising ? pick_ui_text("正在识别当前选区…", "Recognizing this selection…")
                                             : pick_ui_text("预览将在这里显示", "The preview appears here");
        // The id is the one the preview's scroll element uses; that is possible because only one
        // of the two branches builds an element in a frame.
        body = ui::Element(std::move(body).overflow_y_scroll().id_as("formula-markdown-scroll").text_color(ui::rgb(palette.text_muted)).child(ui::text(std::string(placeholder))));
    }
    // A preview with notes, or none at all, fades the LaTeX and image copies; the source can still
    // be copied then.
    const bool clean_preview = state.preview() && state.preview()->preview.notes.empty();
    const auto copy = [&view, &host](capture_view::FormulaCopyKind kind) {
        return [&view, &host, kind] { capture_view::copy_formula_output(view, host, kind); };
    };
    // LaTeX and image need the state's permission, their own value and a clean preview; the source
    // needs only text and no running recognition. These conditions decide how a button looks, not
    // whether its click arrives.
    auto copies = ui::div()
                      .flex_row()
                      .gap(6)
                      .child(panel.button("formula-copy-latex", pick_ui_text("复制 LaTeX", "Copy LaTeX"),
                                          state.output_allowed() && state.latex() && clean_preview, false,
                                          copy(capture_view::FormulaCopyKind::Latex)))
                      .child(panel.button("formula-copy-source", pick_ui_text("复制源码", "Copy source"), !recognising && has_source, false,
                                          copy(capture_view::FormulaCopyKind::Source)))
                      .child(panel.button("formula-copy-image", pick_ui_text("复制图片", "Copy image"),
                                          state.output_allowed() && state.image() && clean_preview, false,
                                          copy(capture_view::FormulaCopyKind::Image)));
    auto status = ui::div()
                      .font_size(12)
                      .text_color(ui::rgb(state.status_is_error() ? kAlert : palette.text_muted))
                      .child(ui::text(pick_ui_text_pair(state.status())));
    // The body is the only child that grows, so it takes whatever height the placement leaves
    // after the other rows.
    return ui::div()
        .id_as("capture-formula-panel")
        .absolute()
        .left(placement.rect.x)
        .top(placement.rect.y)
        .w(ui::Length::px(placement.rect.width))
        .h(ui::Length::px(placement.rect.height))
        .p(12)
        .flex_col()
        .gap(8)
        .rounded(ui::Corners::all(10))
        .bg(ui::rgb(palette.surface))
        .border(ui::Edges::all(1))
        .border_color(ui::rgb(palette.border))
        .text_color(ui::rgb(palette.text_primary))
        .child(std::move(header))
        .child(std::move(tabs))
        .child(std::move(body))
        .child(std::move(copies))
        .child(std::move(status))
        // Presses on the panel are the panel's: none reaches the canvas under it.
        .on(ui::EventType::mouse_down, [](const ui::InputEvent&, ui::EventContext& context) { context.stop_propagation(); });
}

}  // namespace brivanta::capture_window
