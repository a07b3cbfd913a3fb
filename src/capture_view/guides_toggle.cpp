/*
 * Recognises an Alt tap from successive keyboard changes: a fresh press arms a key, and the
 * release of that same key flips the guides. The armed key lives in the view's switches between
 * calls, so changes that merely spoil a tap must be passed in too.
 */
#include "capture_view/guides_toggle.hpp"

#include <optional>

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
    auto& switches = view.switches;
    // Recorded before the tap conditions, so the Alt state stays current even while taps do not
    // count.
    const bool alt_before = switches.hold_alt(m.alt);
    const auto& tap = switches.guides_tap_key();
    bool flipped = false;
    if (!tap_counts(view) || !change.key || change.change == KeyChange::none) {
        switches.drop_guides_tap();
    } else if (change.change == KeyChange::down && m.alt && !m.control && !m.shift && !m.platform && !m.function) {
        if (!change.repeat) {
            // With Alt already down this is a second key, so nothing is armed: after Alt then G,
            // releasing Alt finds no matching tap and flips nothing.
            switches.begin_guides_tap(alt_before ? std::nullopt : change.key);
        } else if (tap != change.key) {
            switches.drop_guides_tap();
        }
    } else if (change.change == KeyChange::up && tap == change.key && !m.control && !m.alt && !m.shift && !m.platform) {
        switches.drop_guides_tap();
        if (!m.function) {
            switches.flip_guides();
            flipped = true;
        }
    } else {
        switches.drop_guides_tap();
    }
    // Reached on every path, so the guides shown follow the setting even without a flip.
    switches.show_guides(switches.guides_enabled());
    return flipped;
}

}  // namespace brivanta::capture_view
