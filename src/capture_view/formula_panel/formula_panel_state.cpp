/*
 * Keeps one opening of the panel consistent while recognition and typesetting run in the
 * background. Starting a recognition also restarts typesetting, so no old preview stays beside a
 * source that is about to be replaced. The cancel source doubles as the recognising flag, and the
 * generation number lets a finished typesetting run be checked against the newest one.
 */
#include "capture_view/formula_panel/formula_panel_state.hpp"

namespace brivanta::capture_view {

ui::RenderImage FormulaPanelShown::image_of(const image::BgraImage* formula) const {
    for (const auto& [source, drawn] : images)
        if (source == formula) return drawn;
    return {};
}

bool FormulaPanelState::preview_is_current() const {
    return preview_ && preview_->preview.notes.empty() && preview_->preview.source == source();
}

core::CancelToken FormulaPanelState::start_recognition() {
    cancel_recognition();
    restart_typesetting();
    review_.reset();
    source_field_->model().set_enabled(false);
    return cancel_.emplace().token();
}

bool FormulaPanelState::finish_recognition() {
    if (!cancel_) return false;
    cancel_->cancel_and_drop();
    cancel_.reset();
    source_field_->model().set_enabled(true);
    return true;
}

// Leaves the field disabled: start_recognition disables it again anyway, and close drops the whole
// panel.
void FormulaPanelState::cancel_recognition() {
    if (cancel_) cancel_->cancel_and_drop();
    cancel_.reset();
}

void FormulaPanelState::receive_source(std::string source, std::optional<core::BilingualText> note) {
    review_.reset();
    // The pair takes its own copy of the source, so it must be built before the text is moved into
    // the field.
    if (note) review_ = std::pair{source, std::move(*note)};
    source_field_->model().set_text(std::move(source));
}

void FormulaPanelState::source_edited() {
    // Comparing texts keeps the note when an event, such as Ctrl+Enter, changed nothing.
    if (source_enabled() && review_ && source() != review_->first) review_.reset();
}

std::uint64_t FormulaPanelState::restart_typesetting() {
    typeset_task_ = ui::Task();
    preview_.reset();
    image_.reset();
    latex_.reset();
    return ++typeset_generation_;
}

void FormulaPanelState::store_output(FormulaPanelShown preview, std::optional<std::string> latex,
                                     std::optional<image::BgraImage> image) {
    typeset_task_ = ui::Task();
    preview_ = std::move(preview);
    latex_ = std::move(latex);
    image_ = std::move(image);
}

bool CaptureFormula::close() {
    if (!panel_) return false;
    panel_->cancel_recognition();
    panel_.reset();
    return true;
}

}  // namespace brivanta::capture_view
