#include "capture_view/guides_toggle.hpp"

#include <utility>

namespace brivanta::capture_view {

namespace {

bool tap_counts(const CaptureView& view) {
    return view.session.activated() && !view.jobs.saving() && !view.jobs.recognising() && !view.jobs.handing_over() &&
           !view.editing.editor().text_edit && !view.input_holds.composing() && !view.input_holds.watermark_focused() &&
           !view.popup.is_open() && !view.input_holds.toolbar_dragged();
}

}  // namespace

bool guides_modifier_changed(CaptureView& view, const ModifierChange& change) {
    const auto& m = change.modifiers;
    const bool alt_before = std::exchange(view.guides_alt_held, m.alt);
    auto& tap = view.guides_tap_key;
    bool flipped = false;
    if (!tap_counts(view) || !change.key || change.change == KeyChange::none) {
        tap.reset();
    } else if (change.change == KeyChange::down && m.alt && !m.control && !m.shift && !m.platform && !m.function) {
        if (!change.repeat) {
            tap = alt_before ? std::nullopt : change.key;
        } else if (tap != change.key) {
            tap.reset();
        }
    } else if (change.change == KeyChange::up && tap == change.key && !m.control && !m.alt && !m.shift && !m.platform) {
        tap.reset();
        if (!m.function) {
            view.guides_enabled = !view.guides_enabled;
            flipped = true;
        }
    } else {
        tap.reset();
    }
    view.guides_shown = view.guides_enabled;
    return flipped;
}

}  // namespace brivanta::capture_view
