/*
 * Builds the recognition result panel as an element tree from the view's state, and works out
 * where it can stand. ocr_panel_bounds offers the place; render_capture_ocr_panel takes bounds and
 * stacks the title row, the tabs, the middle and the footer, with the menu on top while it is
 * open. Nothing here changes the view: controls carry a command value to the callbacks in
 * OcrPanelEvents, and a later build shows the outcome. The helpers dereference the recognition
 * result untested and rely on the check that opens render_capture_ocr_panel.
 */
#include "capture_window/ocr_panel.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "annotation/object.hpp"
#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/recognition/capture_ocr_local_retry.hpp"
#include "capture_view/recognition/capture_ocr_table.hpp"
#include "capture_view/recognition/ocr_layer_commands.hpp"
#include "capture_view/recognition/ocr_markdown_preview.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_view/recognition/translation_show_source.hpp"
#include "capture_view/translation/panel_translation.hpp"
#include "capture_window/formula_panel_markdown.hpp"
#include "capture_window/ocr_find_bar_view.hpp"
#include "capture_window/ocr_panel_controls.hpp"
#include "capture_window/ocr_sensitive_view.hpp"
#include "capture_window/ocr_table_grid_view.hpp"
#include "capture_window/ocr_translation_view.hpp"
#include "core/invariant.hpp"
#include "ui/text.hpp"

namespace brivanta::capture_window {

namespace {

using capture_view::CaptureOcrState;
using capture_view::OcrLineRange;
using capture_view::OcrPanelView;
using capture_view::OcrTextCommand;

ui::Rgba colour(std::uint32_t rgb) { return ui::rgb(rgb); }

// For commands without a payload: the code is the whole number. `then_close` is set by the
// footer's copy button alone.
ui::Element command(const OcrPanelEvents& events, ui::Element element, OcrTextCommand code, bool then_close = false) {
    return ocr_panel_clickable(events, std::move(element), capture_view::OcrPanelCommand{static_cast<std::uint64_t>(code), then_close});
}

// An active button keeps its selected background under the pointer, so hovering does not make it
// look switched off. The caller adds the click.
ui::Element icon_button(const theme::ThemePalette& p, std::string id, std::string_view path, std::string tooltip,
                        bool active) {
    return ui::div()
        .id_as(std::move(id))
        .size(28, 28)
        .shrink(0)
        .items(ui::Align::center)
        .justify(ui::Justify::center)
        .rounded(ui::Corners::all(kOcrPanelRadius))
        .cursor(ui::CursorKind::pointing_hand)
        .bg(active ? colour(p.selected) : ui::rgba(0))
        .hover_bg(colour(active ? p.selected : p.hover))
        .tooltip_text(std::move(tooltip))
        .child(ocr_panel_icon(path, active ? p.accent : p.text_primary, 16));
}

// `line` indexes line_spans without a bounds test, so it must be a line of the shown result.
bool is_selected_line(const CaptureOcrState& s, std::size_t line) {
    const auto& range = s.selection.range();
    if (!range || range->start >= range->end) return false;
    const auto span = s.shown.line_spans[line];
    // An empty line needs its own test. With the line at 5–5 and the selection 5–8, the overlap
    // test below would ask for 5 < 5 and miss it; here the line counts as selected, while a
    // selection 3–5 that ends there leaves it out.
    if (span.start == span.end) return span.start >= range->start && span.start < range->end;
    // Both ranges are half open, so touching is not overlapping: a line at 0–5 is not selected by
    // 5–9.
    return span.start < range->end && range->start < span.end;
}

// Overlap rather than equality, so a hover recorded for one line also lights the paragraph around
// it: {2, 3} lights a row of lines {1, 4}.
bool is_hovered(const CaptureOcrState& s, OcrLineRange lines) {
    const auto& h = s.panel.hovered_range();
    return h && lines.first < h->end && h->first < lines.end;
}

// Shared by the paragraph rows and the line rows, which differ only in the range they carry.
// Selection wins over hover. The handlers copy the callbacks and the range, so they hold no
// reference to the view; `press` and `run` are called without a test and have to be set.
ui::Element row(const theme::ThemePalette& p, const OcrPanelEvents& events, bool selected, bool hovered,
                OcrLineRange lines) {
    auto element = ui::div().shrink(0).rounded(ui::Corners::all(kOcrPanelRadius)).cursor(ui::CursorKind::pointing_hand);
    if (selected) element = std::move(element).bg(colour(p.selected));
    else if (hovered) element = std::move(element).bg(colour(p.hover));
    // Rows act on the press itself: a double press copies before any release.
    return std::move(element)
        .on(ui::EventType::mouse_down,
            [press = events.press, lines](const ui::InputEvent& event, ui::EventContext& context) {
                // Only a mouse-down event carries the click count and the modifiers that the row
                // press hands on.
                if (const auto* down = std::get_if<ui::MouseDownEvent>(&event)) {
                    press("", capture_view::OcrPanelRowPress{lines, down->click_count, down->modifiers}, *down);
                }
                // Stops here so that the handler of the surrounding panel does not treat the same
                // press as one on its background.
                context.stop_propagation();
            })
        .on_hover([run = events.run, lines](bool entered, ui::Window&) { run(capture_view::OcrPanelRowHover{lines, entered}); });
}

// While the filter leaves lines out, a paragraph shows only its kept lines.
std::string kept_paragraph_text(const CaptureOcrState& s, const ocr::TextParagraph& paragraph) {
    // With nothing left out, the paragraph's own text is used, which need not be its lines joined
    // by line breaks. It is rebuilt from the lines only when some are missing.
    if (!s.filter.any_line_excluded()) return paragraph.text;
    std::string text;
    bool first = true;
    const auto& lines = s.shown.result->lines;
    // The second bound guards against a paragraph whose range reaches past the result's lines.
    for (std::size_t l = paragraph.first_line; l < paragraph.end_line && l < lines.size(); ++l) {
        if (!s.filter.is_line_visible(l)) continue;
        // A flag instead of text.empty(), because the first kept line may itself be empty and
        // still needs a break after it. Lines A, B, C with B left out give "A\nC".
        if (!std::exchange(first, false)) text += '\n';
        text += lines[l].text;
    }
    // Empty when the filter keeps none of the lines; paragraphs_view then draws the paragraph as a
    // blank gap.
    return text;
}

// Walks the paragraphs in order and counts how many lines of each the table covers. That count
// decides whether the table is put in first and whether the paragraph itself is still listed.
ui::Element paragraphs_view(const capture_view::CaptureView& view, float width, const theme::ThemePalette& p,
                            const OcrPanelEvents& events) {
    const auto& s = *view.recognised.ocr();
    // The table stands once in the place of its paragraphs; a paragraph it covers wholly goes.
    const auto covered = capture_view::table_covered_text_mask(view, s.shown.line_spans.size());
    bool table_shown = false;
    auto body = ui::div().flex_col().gap(1);
    for (std::size_t i = 0; i < s.shown.paragraphs.size(); ++i) {
        const auto& paragraph = s.shown.paragraphs[i];
        const OcrLineRange lines{paragraph.first_line, paragraph.end_line};
        std::size_t covered_lines = 0;
        // The mask may be shorter than the paragraph's range; lines beyond its end count as not
        // covered.
        for (std::size_t l = lines.first; l < lines.end && l < covered.size(); ++l) {
            if (covered[l]) ++covered_lines;
        }
        // The first paragraph with a covered line places the table. The count is tested first, so
        // the exchange does not set the flag on paragraphs that have nothing to do with the table.
        if (covered_lines > 0 && !std::exchange(table_shown, true)) body = std::move(body).child(ocr_table_block(view, width, p, events));
        if (covered_lines == lines.end - lines.first && covered_lines > 0) continue;
        bool selected = false;
        // One selected line is enough to mark the whole paragraph.
        for (std::size_t l = lines.first; l < lines.end; ++l) selected = selected || is_selected_line(s, l);
        // The id uses the paragraph's index in the result, so it does not shift when the table
        // replaces earlier paragraphs.
        auto element = row(p, events, selected, is_hovered(s, lines), lines).id_as("ocr-panel-paragraph-" + std::to_string(i));
        const std::string text = kept_paragraph_text(s, paragraph);
        // A blank paragraph becomes a gap of fixed height, but it is still a row with its id and
        // its press and hover handlers.
        if (annotation::text_is_blank(text)) {
            element = std::move(element).h(ui::Length::px(10));
        } else {
            element = std::move(element)
                          .padding(ui::Edges::xy(8, 5))
                          .font_size(13)
                          .line_height(21)
                          .child(ui::text(text));
        }
        body = std::move(body).child(std::move(element));
    }
    return body;
}

// On the row of the line that holds the whole selection: reads that line again.
ui::Element retry_line_button(const theme::ThemePalette& p, const OcrPanelEvents& events, ocr::TextLayerRange range) {
    // The command carries the selected text range, not a line number. The small fixed size and
    // shrink(0) keep the button whole beside a long line.
    auto element = ui::div()
                       .id_as("ocr-retry-line")
                       .size(22, 22)
                       .shrink(0)
                       .items(ui::Align::center)
                       .justify(ui::Justify::center)
                       .rounded(ui::Corners::all(4))
                       .cursor(ui::CursorKind::pointing_hand)
                       .hover_bg(colour(p.surface))
                       .tooltip_text(ocr_panel_text("重识别此行（结果另行显示，不替换原文）", "Recognize this line again (shown separately)"))
                       .child(ocr_panel_icon("icons/reselect.svg", p.accent, 14));
    return ocr_panel_anchored(
        events, ocr_panel_clickable(events, std::move(element), capture_view::OcrPanelRetryLine{range.start, range.end}),
        "ocr-retry-line");
}

// Cuts each line out of the full text by its span and lists it with its number. The retry target
// is resolved once before the loop, so the button can appear on one row at most.
ui::Element lines_view(const CaptureOcrState& s, const theme::ThemePalette& p, const OcrPanelEvents& events) {
    auto body = ui::div().flex_col().gap(1);
    const std::string& text = s.shown.result->text;
    const auto retry_target = capture_view::retry_line_target(s);
    // The target is a text range and the rows count lines, so it is turned into a line range.
    // Without a target, or without lines for it, no row gets the button.
    const auto retry_lines = retry_target ? capture_view::lines_of_text_range(s, *retry_target) : std::nullopt;
    for (std::size_t i = 0; i < s.shown.line_spans.size(); ++i) {
        // Lines the filter left out are not listed; the others keep their own numbers.
        if (s.filter.is_line_excluded(i)) continue;
        const auto span = s.shown.line_spans[i];
        // A copy, because a trailing carriage return is cut from what is shown while the spans go
        // on counting it.
        std::string line = text.substr(span.start, span.end - span.start);
        while (!line.empty() && line.back() == '\r') line.pop_back();
        const bool selected = is_selected_line(s, i);
        const bool blank = annotation::text_is_blank(line);
        auto number = ui::div()
                          .w(ui::Length::px(26))
                          .shrink(0)
                          .font_size(11)
                          .line_height(20)
                          .items(ui::Align::end)
                          .text_color(colour(selected ? p.accent : p.text_muted))
                          .child(ui::text(std::to_string(i + 1)));
        // Starts from width 0 and grows into what the number and the retry button leave. A blank
        // line shows a space, so that its row still has the height of a text line.
        auto cell = ui::div()
                        .grow(1)
                        .basis(ui::Length::px(0))
                        .min_w(ui::Length::px(0))
                        .font_size(13)
                        .line_height(20)
                        .child(blank ? ui::text(" ").text_color(colour(p.text_muted)) : ui::text(std::move(line)));
        auto line_row = row(p, events, selected, is_hovered(s, {i, i + 1}), {i, i + 1})
                            .id_as("ocr-panel-line-" + std::to_string(i))
                            .flex_row()
                            .items(ui::Align::start)
                            .gap(4)
                            .padding({3, 4, 3, 0})
                            .child(std::move(number))
                            .child(std::move(cell));
        // Added after the cell, so the button stands at the right end of the row.
        if (retry_lines && retry_lines->first == i) line_row = std::move(line_row).child(retry_line_button(p, events, *retry_target));
        body = std::move(body).child(std::move(line_row));
    }
    return body;
}

// Picks the content for the chosen view and puts it into one scrolling container. That container
// takes the height left over by its neighbours: a zero basis and minimum let it become smaller
// than its content, which then scrolls.
ui::Element body(const capture_view::CaptureView& view, float width, const theme::ThemePalette& p, const OcrPanelEvents& events) {
    const auto& s = *view.recognised.ocr();
    auto container = ui::div()
                         .id_as("ocr-panel-body")
                         .grow(1)
                         .basis(ui::Length::px(0))
                         .min_h(ui::Length::px(0))
                         .overflow_y_scroll()
                         .flex_col()
                         .padding({0, 6, 8, 6});
    // Tested before the view is looked at, so a blank result shows this note under the Table and
    // Translation tabs as well.
    if (annotation::text_is_blank(s.shown.result->text)) {
        return std::move(container).child(
            ui::div().p(10).text_color(colour(p.text_muted)).child(ui::text(ocr_panel_text("未识别到文字", "No text recognized"))));
    }
    // The cases return by themselves; the return after the switch serves a value outside them and
    // gives an empty body.
    switch (s.panel.view()) {
    case OcrPanelView::Paragraphs:
        // A text with Markdown structure reads as its rendered page (of the lines the filter keeps).
        if (const auto* preview = capture_view::ocr_markdown_preview_for(view, capture_view::ocr_panel_shown_text(s))) {
            // The preview replaces the paragraph rows altogether, so it has neither their press
            // and hover handlers nor the table block.
            return std::move(container).child(
                render_markdown_preview(*preview, p).id_as("ocr-markdown-preview").padding(ui::Edges::xy(8, 5)));
        }
        return std::move(container).child(paragraphs_view(view, width, p, events));
    case OcrPanelView::Lines: return std::move(container).child(lines_view(s, p, events));
    case OcrPanelView::Table: return std::move(container).child(ocr_table_view(view, width, p, events));
    case OcrPanelView::Translation: return std::move(container).child(ocr_translation_view(view, width, p, events));
    }
    return container;
}

// The review takes the body's place while it is open; the find bar sits above the body.
ui::Element middle(const capture_view::CaptureView& view, float width, const theme::ThemePalette& p,
                   const OcrPanelEvents& events) {
    // What may fill the middle is tried in a fixed order: editor, review, then find bar with body.
    // The first two return at once, so the find bar is not built while either of them is shown.
    auto element = ui::div()
                       .id_as("ocr-panel-middle")
                       .grow(1)
                       .basis(ui::Length::px(0))
                       .min_h(ui::Length::px(0))
                       .flex_col();
    // The full-text editor, while open, holds the whole middle.
    if (view.recognised.ocr()->full_text.is_open() && events.editor) {
        // The callback may have no editor to give even though the full text is open; the middle
        // then goes on with the usual content.
        if (auto editor = events.editor()) return std::move(element).child(std::move(*editor));
    }
    if (auto review = render_ocr_sensitive_review(view, p, events)) return std::move(element).child(std::move(*review));
    // The find bar keeps its own height, and the body below takes the rest.
    if (auto bar = render_ocr_find_bar(view, width, p, events)) element = std::move(element).child(std::move(*bar));
    return std::move(element).child(body(view, width, p, events));
}

ui::Element title_row(const CaptureOcrState& s, const theme::ThemePalette& p, const OcrPanelEvents& events) {
    const std::string subtitle =
        std::to_string(capture_view::non_blank_line_count(s)) + ocr_panel_text(" 行", " lines");
    // The titles take the spare width and are cut when it runs short; the buttons after them do
    // not shrink.
    auto titles = ui::div()
                      .flex_row()
                      .items(ui::Align::center)
                      .grow(1)
                      .basis(ui::Length::px(0))
                      .min_w(ui::Length::px(0))
                      .gap(8)
                      .overflow_hidden()
                      .child(ui::text(ocr_panel_text("文字识别", "Text")).font_size(14).font_weight(ui::FontWeight::semibold).no_wrap(false))
                      .child(ui::text(subtitle).font_size(12).text_color(colour(p.text_muted)).no_wrap());
    // The shield is lit while a sensitive-text state exists, and the menu button while the menu is
    // open. The menu button sends the opposite of the present state, so the same button opens and
    // closes the menu.
    return ui::div()
        .h(ui::Length::px(44))
        .shrink(0)
        .flex_row()
        .items(ui::Align::center)
        .gap(2)
        .padding({0, 8, 0, 14})
        .child(std::move(titles))
        .child(ocr_panel_anchored(
            events, ocr_panel_clickable(events,
                                        icon_button(p, "ocr-sensitive-open", "icons/shield.svg",
                                                    ocr_panel_text("敏感文字：检查邮箱、电话和证件号，确认后打码",
                                                                   "Sensitive text: review emails, phones and IDs, then mask them"),
                                                    s.sensitive.has_value()),
                                        capture_view::OcrPanelSensitive{}),
            "ocr-sensitive-open"))
        .child(ocr_panel_anchored(
            events,
            command(events, icon_button(p, "ocr-panel-edit", "icons/pen.svg", ocr_panel_text("编辑全文", "Edit full text"), false),
                    OcrTextCommand::EditFullText),
            "ocr-panel-edit"))
        .child(ocr_panel_clickable(events, icon_button(p, "ocr-panel-more", "icons/more.svg", ocr_panel_text("更多", "More"), s.panel.menu_open()),
                         capture_view::OcrPanelSetMenu{!s.panel.menu_open()}))
        .child(command(events, icon_button(p, "ocr-panel-close", "icons/close.svg", ocr_panel_text("关闭 · Esc", "Close · Esc"), false),
                       OcrTextCommand::ClosePanel));
}

// `id` names the element, its hover group and its anchor, so it must be unique among the tabs.
// `dot` only reserves width for the fit; whether a dot is drawn is decided apart from it.
struct TabSpec {
    std::string_view id;
    std::string label;
    OcrPanelView view;
    bool dot = false;  // the tab has room for its dot
};

// `dotted` asks for a dot, which the selected tab leaves out. `clipped` comes from the fit of the
// whole row, so the tabs are clipped together or not at all.
ui::Element tab(const theme::ThemePalette& p, const OcrPanelEvents& events, const TabSpec& spec, bool selected, bool dotted,
                bool clipped) {
    // The label over an invisible bold copy: the tab keeps the width of its bold form.
    auto label_element = ui::text(spec.label).font_size(13).text_color(colour(selected ? p.text_primary : p.text_muted));
    if (selected) label_element = std::move(label_element).font_weight(ui::FontWeight::semibold);
    auto label = ui::div()
                     .flex_col()
                     .min_w(ui::Length::px(0))
                     .overflow_hidden()
                     .child(ui::text(spec.label).font_size(13).font_weight(ui::FontWeight::semibold).no_wrap().opacity(0))
                     .child(ui::div()
                                .over_parent()
                                .flex_col()
                                .items(ui::Align::center)
                                .justify(ui::Justify::center)
                                .child(std::move(label_element).no_wrap()));
    auto content = ui::div().flex_row().items(ui::Align::center).min_w(ui::Length::px(0)).child(std::move(label));
    // The dot is 5 wide with a margin of 4; these 9 points are what tab_row adds to the label's
    // width. A change here must be made there too.
    if (dotted && !selected) {
        content = std::move(content).child(
            ui::div().id_as(std::string(spec.id) + "-dot").size(5, 5).shrink(0).margin({0, 0, 0, 4}).rounded(ui::Corners::all(2.5F)).bg(colour(p.accent)));
    }
    // A zero basis with equal growth shares the row's width evenly instead of by the length of the
    // labels. The hover background is a separate layer that lets the pointer through, so the tab
    // itself receives the click.
    auto element = ui::div()
                       .h(ui::Length::full())
                       .grow(1)
                       .basis(ui::Length::px(0))
                       .flex_col()
                       .items(ui::Align::center)
                       .justify(ui::Justify::center)
                       .padding(ui::Edges::xy(4, 0))
                       .group_name(std::string(spec.id))
                       .child(ui::div()
                                  .absolute()
                                  .top(5)
                                  .bottom(5)
                                  .left(0)
                                  .w(ui::Length::full())
                                  .rounded(ui::Corners::all(kOcrPanelRadius))
                                  .group_hover_bg(std::string(spec.id), colour(p.hover))
                                  .pointer_through())
                       .child(std::move(content));
    // Without a zero minimum the label's width would hold the tab open; with it the tab can become
    // narrower than its label, which is then cut.
    if (clipped) element = std::move(element).min_w(ui::Length::px(0)).overflow_hidden();
    if (selected) {
        // Placed 1 below the tab's bottom edge so that the accent line covers the row's border
        // there. It is centred by a full-width layer and takes no clicks.
        element = std::move(element).child(
            ui::div().absolute().bottom(-1).left(0).w(ui::Length::full()).flex_row().justify(ui::Justify::center).pointer_through().child(
                ui::div().size(28, 2).rounded(ui::Corners::all(1)).bg(colour(p.accent))));
    } else {
        element = std::move(element).cursor(ui::CursorKind::pointing_hand);
    }
    return ocr_panel_anchored(
        events, ocr_panel_clickable(events, std::move(element).id_as(std::string(spec.id)), capture_view::OcrPanelSelectView{spec.view}),
        spec.id);
}

// Laid out in every view but shown only in Translation, so that the tabs never move. Icon only
// when its label does not fit.
ui::Element show_source_toggle(const capture_view::CaptureView& v, const theme::ThemePalette& p, const OcrPanelEvents& events,
                               bool icon_only) {
    // Read from the settings rather than from the panel's state, so the choice does not belong to
    // one result.
    const bool on = capture_view::translation_show_source(v.switches.settings_places());
    const bool shown = v.recognised.ocr()->panel.view() == OcrPanelView::Translation;
    const std::uint32_t ink = on ? p.accent : p.text_muted;
    auto toggle = ui::div()
                      .id_as("ocr-translation-show-source")
                      .h(ui::Length::px(24))
                      .shrink(0)
                      .flex_row()
                      .items(ui::Align::center)
                      .justify(ui::Justify::center)
                      .gap(5)
                      .rounded(ui::Corners::all(kOcrPanelRadius))
                      .font_size(12)
                      .text_color(colour(ink))
                      .child(ocr_panel_icon("icons/translate.svg", ink, 14));
    // These widths are counted again in ocr_panel_tab_fit: 28 for the icon alone, and 33 around
    // the label for icon 14, gap 5 and padding 8 + 6. Changing either form means changing its
    // number there.
    if (icon_only) toggle = std::move(toggle).w(ui::Length::px(28));
    else toggle = std::move(toggle).padding({0, 8, 0, 6}).child(ui::text(ocr_panel_text("对照", "Source")).no_wrap(false));
    if (on) toggle = std::move(toggle).bg(colour(p.selected));
    // Invisible but still part of the layout. The pointer goes through and no command is attached,
    // so an unseen toggle cannot be pressed.
    if (!shown) return std::move(toggle).opacity(0).pointer_through();
    // Sends the wanted value, not a request to flip, so the receiver need not know what was shown.
    return ocr_panel_clickable(events,
                     std::move(toggle)
                         .cursor(ui::CursorKind::pointing_hand)
                         .hover_bg(colour(on ? p.selected : p.hover))
                         .tooltip_text(ocr_panel_text("在每段译文上方显示原文；设置会记住", "Show source above each paragraph; remembered")),
                     capture_view::OcrPanelSetShowSource{!on});
}

// Works in two passes: it measures every label first, because the fit depends on all of them, then
// builds the tabs and the toggle in the form that the fit allows.
ui::Element tab_row(const capture_view::CaptureView& v, float panel_width, const theme::ThemePalette& p, const OcrPanelEvents& events) {
    const auto& s = *v.recognised.ocr();
    const auto view = s.panel.view();
    std::vector<TabSpec> tabs{{"ocr-view-paragraphs", ocr_panel_text("段落", "Paragraphs"), OcrPanelView::Paragraphs},
                              {"ocr-view-lines", ocr_panel_text("逐行", "Lines"), OcrPanelView::Lines}};
    // Only a result with a table has this tab, so there are three tabs or four.
    if (s.shown.table) tabs.push_back({"ocr-view-table", ocr_panel_text("表格", "Table"), OcrPanelView::Table, true});
    tabs.push_back({"ocr-view-translation", ocr_panel_text("译文", "Translation"), OcrPanelView::Translation, true});
    std::vector<float> widths;
    // Measured in 13 semibold, as in the invisible copy that sets the tab's width. The 9 for a dot
    // is added whether or not one is showing, so a dot that appears cannot alter the fit.
    for (const auto& spec : tabs) widths.push_back(measure_panel_text_width(spec.label, 13, ui::FontWeight::semibold) + (spec.dot ? 9.0F : 0.0F));
    const auto fit = ocr_panel_tab_fit(widths, measure_panel_text_width(ocr_panel_text("对照", "Source"), 12, ui::FontWeight::normal), panel_width);
    // The dots: a current table, a translation of the current content.
    const auto* translation = capture_view::ocr_result_is_current(v) ? capture_view::current_panel_translation(v) : nullptr;
    // The tab depends on the shown table and the dot on a separate lookup, so the tab can stand
    // there without its dot.
    const bool table_dot = capture_view::current_capture_ocr_table(v) != nullptr;
    // Any state but a failure counts, so the dot does not wait for the translation to finish. The
    // copy button is stricter and waits for `done`.
    const bool translation_dot = translation && translation->status != capture_view::PanelTranslationStatus::failed;
    auto row_element = ui::div()
                           .h(ui::Length::px(40))
                           .shrink(0)
                           .flex_row()
                           .items(ui::Align::center)
                           .gap(2)
                           .padding(ui::Edges::xy(6, 0))
                           .margin({0, 0, 6, 0})
                           .border({0, 0, 1, 0})
                           .border_color(colour(p.border));
    for (const auto& spec : tabs) {
        // The table and the translation each look at their own flag; every other view gets false.
        const bool dotted = spec.view == OcrPanelView::Table ? table_dot : spec.view == OcrPanelView::Translation && translation_dot;
        row_element = std::move(row_element).child(tab(p, events, spec, view == spec.view, dotted, fit == OcrTabFit::clipped));
    }
    // Both narrower fits use the icon form: the tabs are clipped only when even that leaves too
    // little room.
    return std::move(row_element).child(show_source_toggle(v, p, events, fit != OcrTabFit::full));
}

// Draws the state and has no click of its own; the footer makes the switch and its label clickable
// together. The knob is 12 wide in a track of 28, so left 2 and left 14 both leave 2 at the near
// end.
ui::Element toggle_switch(const theme::ThemePalette& p, bool on) {
    return ui::div()
        .size(28, 16)
        .shrink(0)
        .rounded(ui::Corners::all(8))
        .bg(colour(on ? p.accent : p.border))
        .child(ui::div().absolute().top(2).left(on ? 14 : 2).size(12, 12).rounded(ui::Corners::all(6)).bg(colour(p.surface)));
}

// The panel's accent button that copies: the copy icon and its label.
ui::Element accent_copy_button(std::string id, std::string label, const theme::ThemePalette& p) {
    // Has neither a pointing cursor nor a command. Callers add both when there is something to
    // copy, and otherwise return it faded.
    return ui::div()
        .id_as(std::move(id))
        .h(ui::Length::px(32))
        .padding(ui::Edges::xy(14, 0))
        .flex_row()
        .items(ui::Align::center)
        .justify(ui::Justify::center)
        .gap(6)
        .rounded(ui::Corners::all(kOcrPanelRadius))
        .bg(colour(p.accent))
        .text_color(colour(p.on_accent))
        .font_size(13)
        .font_weight(ui::FontWeight::semibold)
        .child(ocr_panel_icon("icons/copy.svg", p.on_accent, 15))
        .child(ui::text(std::move(label)).no_wrap());
}

// In the Translation view: the copy of the finished translation of the current content.
ui::Element copy_translation_button(const capture_view::CaptureView& view, const theme::ThemePalette& p,
                                    const OcrPanelEvents& events) {
    // A translation is looked up only while the result is current, so one that belongs to an
    // outdated result is not offered.
    const auto* translation = capture_view::ocr_result_is_current(view) ? capture_view::current_panel_translation(view) : nullptr;
    const bool enabled = translation && translation->status == capture_view::PanelTranslationStatus::done;
    auto button = accent_copy_button("ocr-panel-copy-translation", ocr_panel_text("复制译文", "Copy translation"), p).shrink(0);
    // Returned before the command is attached: the fading is only the look, the missing command is
    // what disables it.
    if (!enabled) return std::move(button).opacity(0.45F);
    return ocr_panel_clickable(events, std::move(button).cursor(ui::CursorKind::pointing_hand), capture_view::OcrPanelCopyTranslation{});
}

ui::Element copy_button(const CaptureOcrState& s, const theme::ThemePalette& p, const OcrPanelEvents& events) {
    const bool selection = capture_view::selected_layer_text(s).has_value();
    const bool paragraphs = s.panel.view() == OcrPanelView::Paragraphs;
    // Two questions choose among four commands: is text selected, and is the Paragraphs view open.
    // A selection in the Lines view gives CopySelection; no selection in the Table view gives
    // CopyLines, as that view counts as not Paragraphs.
    const auto code = selection ? (paragraphs ? OcrTextCommand::CopySelectionParagraphs : OcrTextCommand::CopySelection)
                                : (paragraphs ? OcrTextCommand::CopyParagraphs : OcrTextCommand::CopyLines);
    // Judged by the whole text, not by the selection or by what the filter keeps.
    const bool enabled = !annotation::text_is_blank(s.shown.result->text);
    auto button = accent_copy_button("ocr-panel-copy",
                                     selection ? ocr_panel_text("复制所选", "Copy selected") : ocr_panel_text("复制全文", "Copy all"), p)
                      .min_w(ui::Length::px(0))
                      .overflow_hidden();
    if (!enabled) return std::move(button).opacity(0.45F);
    // The final true asks to close after the copy, as the tooltip promises.
    return command(events,
                   std::move(button)
                       .cursor(ui::CursorKind::pointing_hand)
                       .tooltip_text(ocr_panel_text("复制后关闭截图；Ctrl+C 复制后保持打开", "Copy and close; Ctrl+C copies and stays open")),
                   code, true);
}

ui::Element footer(const capture_view::CaptureView& view, const theme::ThemePalette& p, const OcrPanelEvents& events) {
    const auto& s = *view.recognised.ocr();
    const bool boxes = s.panel.show_boxes();
    auto layer_switch = ui::div()
                            .id_as("ocr-panel-layer")
                            .shrink(0)
                            .flex_row()
                            .items(ui::Align::center)
                            .gap(6)
                            .cursor(ui::CursorKind::pointing_hand)
                            .font_size(12)
                            .text_color(colour(p.text_muted))
                            .tooltip_text(ocr_panel_text("在原图上显示识别到的文字行", "Show recognized lines on the image"))
                            .child(toggle_switch(p, boxes))
                            .child(ui::text(ocr_panel_text("识别层", "Boxes")).no_wrap(false));
    // The click covers the label as well as the switch, and sends the opposite of the value read
    // above.
    layer_switch = ocr_panel_clickable(events, std::move(layer_switch), capture_view::OcrPanelSetShowBoxes{!boxes});
    // The empty growing element between the two pushes the copy button to the right edge. The
    // Translation view copies the translation, every other view the recognised text.
    return ui::div()
        .h(ui::Length::px(52))
        .shrink(0)
        .flex_row()
        .items(ui::Align::center)
        .gap(8)
        .padding(ui::Edges::xy(12, 0))
        .border({1, 0, 0, 0})
        .border_color(colour(p.border))
        .child(std::move(layer_switch))
        .child(ui::div().grow(1).basis(ui::Length::px(0)))
        .child(s.panel.view() == OcrPanelView::Translation ? copy_translation_button(view, p, events) : copy_button(s, p, events));
}

// `enabled` changes only the colour, the cursor and the hover background. The caller must leave
// the click off a disabled item, as more_menu does.
ui::Element menu_item(const theme::ThemePalette& p, std::string id, std::string label, std::string shortcut,
                      bool enabled = true) {
    auto item = ui::div()
                    .id_as(std::move(id))
                    .h(ui::Length::px(30))
                    .padding(ui::Edges::xy(10, 0))
                    .flex_row()
                    .items(ui::Align::center)
                    .justify(ui::Justify::space_between)
                    .gap(12)
                    .rounded(ui::Corners::all(4))
                    .font_size(13)
                    .text_color(colour(enabled ? p.text_primary : p.text_muted))
                    .child(ui::text(std::move(label)).no_wrap(false));
    if (enabled) item = std::move(item).cursor(ui::CursorKind::pointing_hand).hover_bg(colour(p.hover));
    // An empty shortcut adds no element, so the label stands alone.
    if (!shortcut.empty()) {
        item = std::move(item).child(ui::text(std::move(shortcut)).font_size(11).text_color(colour(p.text_muted)));
    }
    return item;
}

ui::BoxShadow shadow(float y, float blur, float spread) { return {ui::rgba(0x0000001A), {0, y}, blur, spread}; }

// Translate and the image commands are attached without conditions, while the two recognition
// items depend on the view. These are built first, because their click is attached only when they
// are enabled.
ui::Element more_menu(const capture_view::CaptureView& view, const theme::ThemePalette& p, const OcrPanelEvents& events) {
    const auto& s = *view.recognised.ocr();
    const bool selection = capture_view::selected_layer_text(s).has_value();
    const bool offer_table = capture_view::can_offer_table_recognition(view);
    const bool current = capture_view::ocr_result_is_current(view);
    auto table = menu_item(p, "ocr-menu-table", ocr_panel_text("识别为表格", "Recognize as table"), "", offer_table);
    // The same command starts both recognitions: true asks for a table, false, used by the retry
    // item below, for the text.
    if (offer_table) table = ocr_panel_clickable(events, std::move(table), capture_view::OcrPanelRecognize{true});
    // A running recognition changes only the wording; whether the item can be pressed depends on
    // the result being current.
    auto retry = menu_item(p, "ocr-menu-retry",
                           capture_view::running_recognition(view) ? ocr_panel_text("正在重新识别…", "Recognizing again…")
                                                : ocr_panel_text("重新识别全部", "Recognize again"),
                           "", current);
    if (current) retry = ocr_panel_clickable(events, std::move(retry), capture_view::OcrPanelRecognize{false});
    // Positioned against the panel rather than in its column, so opening it moves no row. At 38
    // from the top it overlaps the lower edge of the title row, which is 44 high.
    return ui::div()
        .id_as("ocr-panel-menu")
        .absolute()
        .top(38)
        .right(8)
        .w(ui::Length::px(220))
        .p(4)
        .flex_col()
        .rounded(ui::Corners::all(kOcrPanelRadius))
        .bg(colour(p.surface))
        .border(ui::Edges::all(1))
        .border_color(colour(p.border))
        .shadow(shadow(10, 15, -3))
        .shadow(shadow(4, 6, -4))
        .child(command(events,
                       menu_item(p, "ocr-menu-translate",
                                 selection ? ocr_panel_text("翻译所选", "Translate selection") : ocr_panel_text("翻译全文", "Translate all"), ""),
                       OcrTextCommand::Translate))
        .child(command(events, menu_item(p, "ocr-menu-translate-image", ocr_panel_text("翻译图片", "Translate image"), ""),
                       OcrTextCommand::TranslateImage))
        .child(std::move(table))
        .child(std::move(retry))
        .child(command(events, menu_item(p, "ocr-menu-image", ocr_panel_text("复制图片", "Copy image"), "Enter"),
                       OcrTextCommand::CopyImage));
}

}  // namespace

float measure_panel_text_width(std::string_view text, float size, ui::FontWeight weight) {
    ui::TextStyle style;
    style.size = size;
    style.weight = weight;
    return std::ceil(ui::measure_text(text, style, std::nullopt).width) + 1;
}

// Counts what tab_row lays out: 12 for its side padding, a gap of 2 after each tab, and 8 of
// padding in each tab. Labels of 40, 40 and 60 give 12 + 6 + 4 + 140 + 24 = 186. With a source
// label of 30, the full form needs 249 and the icon form 214.
OcrTabFit ocr_panel_tab_fit(std::span<const float> label_widths, float source_label_width, float panel_width) {
    float tabs_width = 12 + 2 * static_cast<float>(label_widths.size()) + 4;
    for (const float width : label_widths) tabs_width += width + 8;
    // The panel's border takes 1 on each side. In the example above, a panel of 251 is the
    // narrowest for `full` and one of 216 for `icon_toggle`; anything below is `clipped`.
    const float offered = panel_width - 2;
    if (source_label_width + 33 + tabs_width <= offered) return OcrTabFit::full;
    if (tabs_width + 28 <= offered) return OcrTabFit::icon_toggle;
    return OcrTabFit::clipped;
}

// The current screen's rectangle, converted from pixels to window points; none when no screen is
// held.
std::optional<core::RectF> ocr_popup_area(const capture_view::CaptureView& view) {
    if (view.frozen.screens().empty()) return std::nullopt;
    const float s = view.session.scale_factor() > 0 ? view.session.scale_factor() : 1.0F;
    // An index past the end falls back to the last screen. The empty list has to be ruled out
    // first, or size() - 1 would wrap round.
    const auto& screen = view.frozen.screens()[std::min(view.frozen.screen_index(), view.frozen.screens().size() - 1)];
    return core::RectF{static_cast<float>(screen.x) / s, static_cast<float>(screen.y) / s,
                       static_cast<float>(screen.width) / s, static_cast<float>(screen.height) / s};
}

// Gives a place only with a recognition result, a selection and a screen. All rectangles are
// brought to window points before they are compared; the toolbar's must already be in them.
std::optional<canvas::PanelPlacement> ocr_panel_bounds(const capture_view::CaptureView& view,
                                                       std::span<const core::RectF> toolbar_rects) {
    if (!view.recognised.ocr()) return std::nullopt;
    const auto area = capture_view::selection_rect(view);
    const auto container = ocr_popup_area(view);
    if (!area || !container) return std::nullopt;
    const float s = view.session.scale_factor() > 0 ? view.session.scale_factor() : 1.0F;
    const core::RectF target{static_cast<float>(area->x) / s, static_cast<float>(area->y) / s,
                             static_cast<float>(area->width) / s, static_cast<float>(area->height) / s};
    std::optional<core::RectF> obstacle;
    // Only the first toolbar rectangle is kept clear of, so the order in which the caller lists
    // them matters.
    if (!toolbar_rects.empty()) obstacle = toolbar_rects.front();
    return canvas::place_result_panel(*container, target, obstacle, kOcrPanelWidth, kOcrPanelMinHeight);
}

std::optional<ui::Element> render_capture_ocr_panel(const capture_view::CaptureView& view, const core::RectF& bounds,
                                                    const theme::ThemePalette& p, const OcrPanelEvents& events) {
    // The one null test for the whole tree: title_row, tab_row, middle, footer and more_menu all
    // dereference the result without asking again.
    if (!core::invariant_holds((view.recognised.ocr() != nullptr), "面板仅在原位文字层存在时渲染")) return std::nullopt;
    const auto& s = *view.recognised.ocr();
    // Catches presses that no inner control has stopped, such as those on the background. It
    // reports them if a callback is set, and in any case keeps them from what surrounds the panel.
    const auto swallow = [pressed = events.pressed](const ui::InputEvent&, ui::EventContext& context) {
        if (pressed) pressed();
        context.stop_propagation();
    };
    // Moves are stopped like presses, so what lies behind does not follow the pointer across the
    // panel. The content is clipped to the rounded shape, and the middle is the row that absorbs
    // the height left by the fixed rows.
    auto shell = ui::div()
                     .id_as("ocr-panel")
                     .absolute()
                     .left(bounds.x)
                     .top(bounds.y)
                     .w(ui::Length::px(bounds.width))
                     .h(ui::Length::px(bounds.height))
                     .flex_col()
                     .rounded(ui::Corners::all(8))
                     .bg(colour(p.surface))
                     .border(ui::Edges::all(1))
                     .border_color(colour(p.border))
                     .shadow(shadow(10, 15, -3))
                     .shadow(shadow(4, 6, -4))
                     .text_color(colour(p.text_primary))
                     .font_size(13)
                     .overflow_hidden()
                     .cursor(ui::CursorKind::arrow)
                     .on(ui::EventType::mouse_down, swallow)
                     .on(ui::EventType::mouse_move,
                         [](const ui::InputEvent&, ui::EventContext& context) { context.stop_propagation(); })
                     .child(title_row(s, p, events))
                     .child(tab_row(view, bounds.width, p, events))
                     .child(middle(view, bounds.width, p, events));
    std::optional<ui::Element> result_buttons;
    // While the full text is open, the editor's own buttons take the footer's place. If the
    // callback is unset or gives nothing, the usual footer stays, so the panel always ends in a
    // row of buttons.
    if (s.full_text.is_open() && events.editor_buttons) result_buttons = events.editor_buttons();
    shell = std::move(shell).child(result_buttons ? std::move(*result_buttons) : footer(view, p, events));
    // Added last so that it lies over the rows before it.
    if (s.panel.menu_open()) shell = std::move(shell).child(more_menu(view, p, events));
    return shell;
}

}  // namespace brivanta::capture_window
