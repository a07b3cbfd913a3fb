/*
 * Builds the body of the translation view, choosing its form from the state of the current
 * translation. Without one there is a notice and a start button, a failure shows its text and a
 * retry button, and a translated table becomes a grid that takes no presses. Finished text with a
 * Markdown preview is shown rendered. Other text, running or finished, is split into rows when it
 * can be matched to its source paragraphs and is shown as one block otherwise. Hovering a row
 * reports its line range through the panel events, and the panel's hovered range in turn decides
 * which rows are shaded.
 */
#include "capture_window/ocr_translation_view.hpp"

#include <string>
#include <utility>

#include "capture_view/recognition/ocr_markdown_preview.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_view/recognition/ocr_panel_actions.hpp"
#include "capture_view/recognition/translation_show_source.hpp"
#include "capture_view/translation/panel_translation.hpp"
#include "capture_window/formula_panel_markdown.hpp"
#include "capture_window/ocr_panel_controls.hpp"
#include "capture_window/ocr_table_grid_view.hpp"

namespace brivanta::capture_window {

namespace {

using capture_view::OcrLineRange;
using capture_view::PanelTranslation;
using capture_view::PanelTranslationStatus;

// The start and retry buttons differ only in id and label; both send the same event, so a retry
// asks for the whole translation again.
ui::Element translate_all_button(const theme::ThemePalette& p, const OcrPanelEvents& events, std::string id, std::string label) {
    return ocr_panel_clickable(events, ocr_panel_secondary_button(p, std::move(id), std::move(label)),
                               capture_view::OcrPanelTranslateAll{});
}

ui::Element whole_text(std::string text) {
    return ui::div()
        .id_as("ocr-translation-text")
        .padding(ui::Edges::xy(8, 6))
        .font_size(13)
        .line_height(21)
        .child(ui::text(std::move(text)).no_wrap(false));
}

// One row per translated paragraph, its source above it while show-source is on.
ui::Element paragraph_rows(const capture_view::CaptureView& view, const PanelTranslation& translation,
                           const std::vector<std::string_view>& pieces, const theme::ThemePalette& p,
                           const OcrPanelEvents& events) {
    // Piece i translates the source paragraph whose index is stored at place i of `paragraphs`, so
    // that list must be set and at least as long as `pieces`. With the list {0, 2}, the second
    // piece is paired with paragraph 2.
    const auto& state = *view.recognised.ocr();
    const bool show_source = capture_view::translation_show_source(view.switches.settings_places());
    const auto& hovered = state.panel.hovered_range();
    auto rows = ui::div().flex_col().gap(1);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto& paragraph = state.shown.paragraphs[(*translation.paragraphs)[i]];
        // The row is known to the hover state by its source lines, not by its own index. The text
        // layer reads the same hovered range, so a row and its lines on the image are highlighted
        // together.
        const OcrLineRange lines{paragraph.first_line, paragraph.end_line};
        auto row = ui::div()
                       .id_as("ocr-panel-translation-row-" + std::to_string(i))
                       .shrink(0)
                       .flex_col()
                       .gap(3)
                       .padding(ui::Edges::xy(8, 6))
                       .rounded(ui::Corners::all(kOcrPanelRadius));
        if (hovered && lines.first < hovered->end && hovered->first < lines.end) row = std::move(row).bg(ui::rgb(p.hover));
        if (show_source) {
            row = std::move(row).child(ui::div()
                                           .id_as("ocr-translation-source")
                                           .font_size(11.5F)
                                           .line_height(17)
                                           .text_color(ui::rgb(p.text_muted))
                                           .child(ui::text(paragraph.text).no_wrap(false)));
        }
        // A piece is only a string_view, so it is copied into a string that the element can own.
        // The hover callback likewise holds its own copies of `run` and `lines`, as it is called
        // after this function returns.
        row = std::move(row)
                  .child(ui::div().font_size(13).line_height(21).child(ui::text(std::string(pieces[i])).no_wrap(false)))
                  .on_hover([run = events.run, lines](bool entered, ui::Window&) { run(capture_view::OcrPanelRowHover{lines, entered}); });
        rows = std::move(rows).child(std::move(row));
    }
    return rows;
}

}  // namespace

ui::Element ocr_translation_view(const capture_view::CaptureView& view, float panel_width,
                                 const theme::ThemePalette& p, const OcrPanelEvents& events) {
    // A translation of a result that is no longer current is treated as absent, so the start
    // button is shown instead of outdated text.
    const auto* translation = capture_view::ocr_result_is_current(view) ? capture_view::current_panel_translation(view) : nullptr;
    auto body = ui::div().id_as("ocr-translation").flex_col();
    if (!translation) {
        return std::move(body)
            .child(ocr_panel_notice(p, ocr_panel_text("译文显示在这里。没有翻译服务时请在 设置 ▸ 翻译 中配置。",
                                                      "Translations appear here. Configure a service in Settings ▸ Translation.")))
            .child(translate_all_button(p, events, "ocr-translate-start", ocr_panel_text("翻译全文", "Translate all")));
    }
    // A case that returns has built the whole view. Two cases break and go on to the shared text
    // below: a pending translation that already has some text, and a finished one with neither a
    // grid nor a preview.
    switch (translation->status) {
    case PanelTranslationStatus::failed:
        return std::move(body)
            .child(ocr_panel_notice(p, translation->text))
            .child(translate_all_button(p, events, "ocr-translate-retry", ocr_panel_text("重新翻译", "Try again")));
    case PanelTranslationStatus::pending:
        // Until the first text arrives there is nothing to lay out, so placeholders stand in for
        // it.
        if (translation->partial.empty()) return std::move(body).child(ocr_translating_line(p)).child(ocr_panel_skeleton(p));
        break;
    case PanelTranslationStatus::done:
        // Tested ahead of the preview, so a translated table is drawn as a grid even if its text
        // would have a preview too.
        if (translation->grid) {
            return std::move(body)
                .child(ocr_panel_notice(p, ocr_panel_text("单元格译文 · 行列、合并和数值保持原样；复制时保留表格格式。",
                                                          "Translated cells · rows, columns, merges and numbers are preserved. "
                                                          "Copy keeps table formatting.")))
                .child(ocr_table_grid_view(*translation->grid, ocr_table_grid_width(panel_width), false, std::nullopt, p, events));
        }
        if (const auto* preview = capture_view::ocr_markdown_preview_for(view, translation->text)) {
            return std::move(body).child(render_markdown_preview(*preview, p).id_as("ocr-translation-markdown").padding(ui::Edges::xy(8, 5)));
        }
        break;
    }
    // A failed translation has returned by now, so one flag is enough to choose between the
    // partial and the full text.
    const bool running = translation->status == PanelTranslationStatus::pending;
    const std::string& text = running ? translation->partial : translation->text;
    // The last argument tells whether the text is complete. If no pairing with the paragraphs
    // comes back, the text is shown undivided, so none of it is dropped.
    if (const auto pieces = capture_view::aligned_translation_paragraphs(*translation, text, !running)) {
        body = std::move(body).child(paragraph_rows(view, *translation, *pieces, p, events));
    } else {
        body = std::move(body).child(whole_text(text));
    }
    // Added last, so the progress line stays below the text received so far.
    if (running) body = std::move(body).child(ocr_translating_line(p));
    return body;
}

}  // namespace brivanta::capture_window
