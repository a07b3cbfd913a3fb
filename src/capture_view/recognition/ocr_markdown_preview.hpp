#pragma once

#include <functional>
#include <optional>
#include <string>

#include "capture_view/capture_view.hpp"
#include "markdown/markdown_preview.hpp"
#include "ui/executor.hpp"

// Keeps the result panel's Markdown preview of the recognised text current: on every redraw it
// notes which text the panel shows and in which theme, builds the preview in the background when
// either changed, and stores the preview that comes back for what is still wanted.
namespace brivanta::capture_view {

// The recognised text as the panel shows it: the lines the filter keeps, or the whole text.
std::string ocr_panel_shown_text(const CaptureOcrState& state);

// What the panel wants a preview of: in the Translation view the finished text translation of the
// current result, else the shown text of a current text (not table) result; drawn dark when the
// window does not use the light theme; none otherwise.
std::optional<OcrMarkdownInput> wanted_ocr_markdown_input(const CaptureView& view, bool light);

// The preview of a text with Markdown structure; none for plain paragraphs and line breaks, and
// none (without a message) for a text the parser refuses.
std::optional<markdown::MarkdownPreview> build_ocr_markdown_preview(const std::string& text, bool dark);

// Runs `work` off the UI thread, then `done` on it unless the returned task was dropped first.
using OcrMarkdownSpawner = std::function<ui::Task(std::function<std::optional<markdown::MarkdownPreview>()> work,
                                                  std::function<void(std::optional<markdown::MarkdownPreview>)> done)>;

// Called before the panel is drawn; `redraw` runs when a finished preview was stored. The view
// must outlive the tasks it starts (the window drops them with the view).
void sync_ocr_markdown_preview(CaptureView& view, bool light, const OcrMarkdownSpawner& spawn, std::function<void()> redraw);

// Stores a finished build for (text, dark) when that is still wanted; true when it was.
bool apply_ocr_markdown_preview(CaptureView& view, const std::string& text, bool dark,
                                std::optional<markdown::MarkdownPreview> preview);

// The stored preview when it was built for `text`; the panel shows it instead of the plain text.
const FormulaPanelShown* ocr_markdown_preview_for(const CaptureView& view, const std::string& text);

}  // namespace brivanta::capture_view
