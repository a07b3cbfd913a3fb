#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "image/pixel_rect.hpp"

// The capture window's formula panel: the selection sent to the formula service, the source it
// sent back, and the panel's status line. One opening of the panel is one `instance`; a result
// of an earlier opening, or of content that changed since, is never applied.
namespace brivanta::capture_view {

// What the panel was opened for: the area, the frozen image and the annotations' revision.
struct FormulaContentKey {
    image::PixelRect area;
    std::uint64_t source_stamp = 0;
    std::uint64_t document_revision = 0;
    friend bool operator==(const FormulaContentKey&, const FormulaContentKey&) = default;
};

enum class FormulaTab : std::uint8_t { Preview = 0, Source = 1 };

class FormulaPanelState {
public:
    FormulaPanelState(FormulaContentKey key, std::uint64_t instance) : key_(key), instance_(instance) {}

    const FormulaContentKey& content_key() const { return key_; }
    std::uint64_t instance() const { return instance_; }
    const core::BilingualText& status() const { return status_; }
    bool status_is_error() const { return status_is_error_; }
    const std::string& source() const { return source_; }
    // The received source and the note that applies to it, while it stands unedited.
    const std::optional<std::pair<std::string, core::BilingualText>>& review() const { return review_; }
    bool recognising() const { return cancel_.has_value(); }
    FormulaTab tab() const { return tab_; }

    void set_status(core::BilingualText text, bool error) {
        status_ = std::move(text);
        status_is_error_ = error;
    }
    // Keeps the colour flag: a copy's confirmation after a note leaves the note's colour.
    void set_status_text(core::BilingualText text) { status_ = std::move(text); }
    void choose_tab(FormulaTab tab) { tab_ = tab; }

    // A recognition starts: the source and its note go, and the token is the new request's.
    core::CancelToken start_recognition();
    // A recognition's outcome arrived for this opening: true when it was still awaited (the
    // token is then released).
    bool finish_recognition();
    // Stops a running recognition; its outcome, when it comes, finds nothing awaiting it.
    void cancel_recognition();
    // The shown source and the note of the reply it came from.
    void receive_source(std::string source, std::optional<core::BilingualText> note);

private:
    FormulaContentKey key_;
    std::uint64_t instance_ = 0;
    core::BilingualText status_;
    bool status_is_error_ = false;
    std::string source_;
    std::optional<std::pair<std::string, core::BilingualText>> review_;
    std::optional<core::CancelSource> cancel_;
    FormulaTab tab_ = FormulaTab::Preview;
};

// The view's slot of the panel: the open panel, if any, and the count of openings that gives
// each its instance.
class CaptureFormula {
public:
    const std::optional<FormulaPanelState>& panel() const { return panel_; }
    std::optional<FormulaPanelState>& panel() { return panel_; }
    FormulaPanelState& open(FormulaContentKey key) {
        close();
        return panel_.emplace(key, ++openings_);
    }
    // Closes the panel and cancels its running recognition; true when one was open.
    bool close();

private:
    std::optional<FormulaPanelState> panel_;
    std::uint64_t openings_ = 0;
};

}  // namespace brivanta::capture_view
