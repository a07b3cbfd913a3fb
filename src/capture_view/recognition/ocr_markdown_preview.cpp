/*
 * Keeps a formatted preview in step with the text the result panel shows.
 * sync_ocr_markdown_preview works out the wanted text and theme, records them in the view's
 * markdown slot and spawns a build when one is needed. The finished build goes through
 * apply_ocr_markdown_preview, which accepts it only while the slot still holds the same text and
 * theme. Readers then fetch it by text.
 */
#include "capture_view/recognition/ocr_markdown_preview.hpp"

#include <utility>

#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_view/translation/panel_translation.hpp"
#include "markdown/markdown_document.hpp"

namespace brivanta::capture_view {

namespace {

// The panel's text size.
constexpr float kPreviewFontSize = 13.0F;

}  // namespace

// With nothing excluded the result's text is returned unchanged; otherwise it is rebuilt from the
// visible lines. Lines "a", "b" and "c" with the second excluded give "a", a line feed and "c".
std::string ocr_panel_shown_text(const CaptureOcrState& state) {
    if (!state.filter.any_line_excluded()) return state.shown.result->text;
    std::string text;
    const auto& lines = state.shown.result->lines;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (!state.filter.is_line_visible(l)) continue;
        if (!text.empty()) text += '\n';
        text += lines[l].text;
    }
    return text;
}

// None means there is nothing to format: no current result, a table, or a translation that is
// unfinished or a grid. The theme is stored inverted, as dark.
std::optional<OcrMarkdownInput> wanted_ocr_markdown_input(const CaptureView& view, bool light) {
    const auto* s = view.recognised.ocr();
    if (!s || !s->shown.result || !ocr_result_is_current(view)) return std::nullopt;
    // The Translation view renders a finished text translation; the others the recognised text,
    // unless it was read as a table.
    if (s->panel.view() == OcrPanelView::Translation) {
        const auto* translation = current_panel_translation(view);
        if (!translation || translation->status != PanelTranslationStatus::done || translation->grid) return std::nullopt;
        return OcrMarkdownInput{translation->text, !light};
    }
    if (s->shown.table) return std::nullopt;
    return OcrMarkdownInput{ocr_panel_shown_text(*s), !light};
}

std::optional<markdown::MarkdownPreview> build_ocr_markdown_preview(const std::string& text, bool dark) {
    auto document = markdown::parse_markdown_document(text, false);
    // A failed parse and a text without rich content give the same answer, none.
    if (!document || !markdown::document_has_rich_content(*document)) return std::nullopt;
    return markdown::build_markdown_preview(*document, dark, kPreviewFontSize);
}

void sync_ocr_markdown_preview(CaptureView& view, bool light, const OcrMarkdownSpawner& spawn, std::function<void()> redraw) {
    auto& slot = view.recognised.markdown();
    // want() stands first in the condition so that the slot learns the present input on each sync,
    // even when there is no spawner.
    if (!slot.want(wanted_ocr_markdown_input(view, light)) || !slot.text() || !spawn) return;
    std::string text = *slot.text();
    const bool dark = slot.dark();
    // Both closures carry their own copy of the text, since the slot may move on to another one
    // during the build. The second also holds a reference to the view, so it must not run after
    // the view is gone.
    slot.set_task(spawn([text, dark] { return build_ocr_markdown_preview(text, dark); },
                        [&view, text, dark, redraw = std::move(redraw)](std::optional<markdown::MarkdownPreview> preview) {
                            if (apply_ocr_markdown_preview(view, text, dark, std::move(preview)) && redraw) redraw();
                        }));
}

bool apply_ocr_markdown_preview(CaptureView& view, const std::string& text, bool dark,
                                std::optional<markdown::MarkdownPreview> preview) {
    const auto& slot = view.recognised.markdown();
    if (!slot.text() || *slot.text() != text || slot.dark() != dark) return false;
    std::optional<FormulaPanelShown> shown;
    if (preview) {
        shown.emplace();
        // Each image is keyed by its formula's address. The loop has to run before the preview is
        // moved, and moving it into the same struct keeps the formulas together with their keys.
        for (const auto& formula : preview->images) shown->images.emplace_back(formula.get(), ui::RenderImage::create({formula}));
        shown->preview = std::move(*preview);
    }
    return view.recognised.markdown().apply(text, dark, std::move(shown));
}

// The pointer leads into the slot, so use it at once and do not keep it across a sync or an apply.
const FormulaPanelShown* ocr_markdown_preview_for(const CaptureView& view, const std::string& text) {
    const auto& slot = view.recognised.markdown();
    if (!slot.preview() || !slot.text() || *slot.text() != text) return nullptr;
    return &*slot.preview();
}

}  // namespace brivanta::capture_view
