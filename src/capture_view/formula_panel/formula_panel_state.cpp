#include "capture_view/formula_panel/formula_panel_state.hpp"

namespace brivanta::capture_view {

core::CancelToken FormulaPanelState::start_recognition() {
    cancel_recognition();
    source_.clear();
    review_.reset();
    return cancel_.emplace().token();
}

bool FormulaPanelState::finish_recognition() {
    if (!cancel_) return false;
    cancel_.reset();
    return true;
}

void FormulaPanelState::cancel_recognition() {
    if (cancel_) cancel_->cancel_and_drop();
    cancel_.reset();
}

void FormulaPanelState::receive_source(std::string source, std::optional<core::BilingualText> note) {
    source_ = std::move(source);
    review_.reset();
    if (note) review_ = std::pair{source_, std::move(*note)};
}

bool CaptureFormula::close() {
    if (!panel_) return false;
    panel_->cancel_recognition();
    panel_.reset();
    return true;
}

}  // namespace brivanta::capture_view
