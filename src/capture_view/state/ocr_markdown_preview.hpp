#pragma once

#include <optional>
#include <string>
#include <utility>

#include "capture_view/formula_panel/formula_panel_state.hpp"
#include "ui/executor.hpp"

// The rendered Markdown preview of the recognised text the result panel shows: the text and theme
// it is wanted for, the preview built for them and the build in flight. Every change of the wanted
// input drops the build and the preview; a build finished for an older input is dropped by
// comparison. UI thread only.
namespace brivanta::capture_view {

// A text and whether it is drawn dark.
using OcrMarkdownInput = std::pair<std::string, bool>;

class OcrMarkdownPreview {
public:
    OcrMarkdownPreview() = default;
    // A copy of the view starts without a preview: the build in flight reports to the original.
    OcrMarkdownPreview(const OcrMarkdownPreview&) {}
    OcrMarkdownPreview(OcrMarkdownPreview&&) = default;
    OcrMarkdownPreview& operator=(const OcrMarkdownPreview&) = delete;
    OcrMarkdownPreview& operator=(OcrMarkdownPreview&&) = delete;

    const std::optional<std::string>& text() const { return text_; }
    bool dark() const { return dark_; }
    const std::optional<FormulaPanelShown>& preview() const { return preview_; }
    bool building() const { return task_.is_pending(); }

    // Wants a preview of `input`, or none. False when that is already what it wants; otherwise the
    // build in flight and the preview go and the new input is kept.
    bool want(const std::optional<OcrMarkdownInput>& input) {
        if (input ? text_ == input->first && dark_ == input->second : !text_) return false;
        task_.cancel();
        preview_.reset();
        text_ = input ? std::optional(input->first) : std::nullopt;
        dark_ = input && input->second;
        return true;
    }
    void set_task(ui::Task task) { task_ = std::move(task); }
    // A finished build (none: the text has no preview) for the wanted input replaces the preview;
    // one for another input is dropped (false).
    bool apply(const std::string& text, bool dark, std::optional<FormulaPanelShown> preview) {
        if (!text_ || *text_ != text || dark_ != dark) return false;
        preview_ = std::move(preview);
        task_.detach();
        return true;
    }

private:
    std::optional<std::string> text_;
    bool dark_ = false;
    std::optional<FormulaPanelShown> preview_;
    ui::Task task_;
};

}  // namespace brivanta::capture_view
