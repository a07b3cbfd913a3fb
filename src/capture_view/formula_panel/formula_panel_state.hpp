#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capture_view/formula_panel/formula_typesetting.hpp"
#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "image/pixel_rect.hpp"
#include "toolbar/text_field.hpp"
#include "ui/executor.hpp"
#include "ui/render_image.hpp"

// The capture window's formula panel: the selection sent to the formula service, the source it
// sent back in an editable field, the local typesetting of that source, and the panel's status
// line. One opening of the panel is one `instance`; a result of an earlier opening, of content
// that changed since, or of a typesetting run a newer one replaced, is never applied.
namespace brivanta::capture_view {

struct CaptureView;
class CaptureHost;

// What the panel was opened for: the area, the frozen image and the annotations' revision.
struct FormulaContentKey {
    image::PixelRect area;
    std::uint64_t source_stamp = 0;
    std::uint64_t document_revision = 0;
    friend bool operator==(const FormulaContentKey&, const FormulaContentKey&) = default;
};

enum class FormulaTab : std::uint8_t { Preview = 0, Source = 1 };

// The window's side of typesetting: after `delay_ms` on the UI thread's timer runs `work` off the
// UI thread and hands its output to `receipt` on the UI thread, never once the window has closed.
// Dropping the returned task before the delay ends drops the run.
using FormulaTypesetReceipt = std::function<void(CaptureView&, CaptureHost&, FormulaTypesetOutput)>;
using FormulaTypesetter =
    std::function<ui::Task(int delay_ms, std::function<FormulaTypesetOutput()> work, FormulaTypesetReceipt receipt)>;

// A typeset preview as the panel keeps it, with the images the window draws for its formulas.
struct FormulaPanelShown {
    markdown::MarkdownPreview preview;
    std::vector<std::pair<const image::BgraImage*, ui::RenderImage>> images;  // one per preview image
    // The drawable image of a formula of this preview; empty for one it does not hold.
    ui::RenderImage image_of(const image::BgraImage* formula) const;
};

class FormulaPanelState {
public:
    FormulaPanelState(FormulaContentKey key, std::uint64_t instance, std::shared_ptr<toolbar::TextField> source_field)
        : key_(key), instance_(instance), source_field_(std::move(source_field)) {}

    const FormulaContentKey& content_key() const { return key_; }
    std::uint64_t instance() const { return instance_; }
    const core::BilingualText& status() const { return status_; }
    bool status_is_error() const { return status_is_error_; }
    const std::string& source() const { return source_field_->model().text(); }
    const std::shared_ptr<toolbar::TextField>& source_field() const { return source_field_; }
    bool source_enabled() const { return source_field_->model().enabled(); }
    // The received source and the note that applies to it, while it stands unedited.
    const std::optional<std::pair<std::string, core::BilingualText>>& review() const { return review_; }
    bool recognising() const { return cancel_.has_value(); }
    FormulaTab tab() const { return tab_; }
    const std::optional<FormulaPanelShown>& preview() const { return preview_; }
    const std::optional<std::string>& latex() const { return latex_; }
    const std::optional<image::BgraImage>& image() const { return image_; }
    std::uint64_t typeset_generation() const { return typeset_generation_; }
    bool dark() const { return dark_; }
    // Whether the preview is there, has no notes and was built from the field's current text.
    bool preview_is_current() const;
    // Not recognising, the field enabled and no review note standing.
    bool output_allowed() const { return !recognising() && source_enabled() && !review_; }

    void set_status(core::BilingualText text, bool error) {
        status_ = std::move(text);
        status_is_error_ = error;
    }
    // Keeps the colour flag: a copy's confirmation after a note leaves the note's colour.
    void set_status_text(core::BilingualText text) { status_ = std::move(text); }
    void choose_tab(FormulaTab tab) { tab_ = tab; }

    // A recognition starts: the typesetting run and its output go, the field is disabled, and
    // the token is the new request's.
    core::CancelToken start_recognition();
    // A recognition's outcome arrived for this opening: true when it was still awaited (the
    // token is then released and the field enabled).
    bool finish_recognition();
    // Stops a running recognition; its outcome, when it comes, finds nothing awaiting it.
    void cancel_recognition();
    // The shown source (into the field) and the note of the reply it came from.
    void receive_source(std::string source, std::optional<core::BilingualText> note);
    // An edit of the field: a note of the received source no longer applies once the text differs.
    void source_edited();

    // A new typesetting run: the running one and the last output go; the new generation.
    std::uint64_t restart_typesetting();
    void set_typeset_task(ui::Task task) { typeset_task_ = std::move(task); }
    void set_dark(bool dark) { dark_ = dark; }
    void store_output(FormulaPanelShown preview, std::optional<std::string> latex, std::optional<image::BgraImage> image);

private:
    FormulaContentKey key_;
    std::uint64_t instance_ = 0;
    std::shared_ptr<toolbar::TextField> source_field_;
    core::BilingualText status_;
    bool status_is_error_ = false;
    std::optional<FormulaPanelShown> preview_;
    std::optional<image::BgraImage> image_;
    std::optional<std::string> latex_;
    std::optional<std::pair<std::string, core::BilingualText>> review_;
    ui::Task typeset_task_;
    std::optional<core::CancelSource> cancel_;
    std::uint64_t typeset_generation_ = 0;
    bool dark_ = false;
    FormulaTab tab_ = FormulaTab::Preview;
};

// The view's slot of the panel: the open panel, if any, the count of openings that gives each its
// instance, and the window's typesetter.
class CaptureFormula {
public:
    CaptureFormula() = default;
    // A copy of the view takes the typesetter but no open panel: that stays the original's, whose
    // source field reports to it.
    CaptureFormula(const CaptureFormula& other) : typesetter(other.typesetter), dark(other.dark) {}
    CaptureFormula(CaptureFormula&&) = default;
    CaptureFormula& operator=(const CaptureFormula&) = delete;
    CaptureFormula& operator=(CaptureFormula&&) = delete;

    const std::optional<FormulaPanelState>& panel() const { return panel_; }
    std::optional<FormulaPanelState>& panel() { return panel_; }
    FormulaPanelState& open(FormulaContentKey key, std::shared_ptr<toolbar::TextField> source_field) {
        close();
        return panel_.emplace(key, ++openings_, std::move(source_field));
    }
    // Closes the panel, cancels its running recognition and drops its typesetting; true when one
    // was open.
    bool close();

    FormulaTypesetter typesetter;
    // Whether the window draws the dark theme, as it last said.
    bool dark = false;

private:
    std::optional<FormulaPanelState> panel_;
    std::uint64_t openings_ = 0;
};

}  // namespace brivanta::capture_view
