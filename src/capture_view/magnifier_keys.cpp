/*
 * Gates the magnifier's keys and copies the colour under the pointer. The key functions share one
 * state, view.hover_keys, and each hands it the current answer of magnifier_allowed. Copying reads
 * the RGB or hex choice from that same state, so the copied text follows the last switch.
 */
#include "capture_view/magnifier_keys.hpp"

#include "capture_view/pointer_colour.hpp"
#include "core/checked_math.hpp"

namespace brivanta::capture_view {

bool magnifier_allowed(const CaptureView& view) {
    return view.switches.magnifier() && !view.session.closing() && !view.jobs.refresh() && !view.jobs.saving() &&
           !view.jobs.handing_over() && !view.editing.editor().area && !view.pointer_press.active() && !view.popup.is_open() &&
           !view.editing.editor().selected && !view.editing.editor().text_edit;
}

void sample_hover_modifier_keys(CaptureView& view) { sample_hover_keys(view.hover_keys, magnifier_allowed(view)); }

bool hover_modifiers_changed(CaptureView& view, bool shift) {
    // P goes back in as already recorded, so a Shift change alone never reads as a press or
    // release of P.
    return apply_hover_keys(view.hover_keys, magnifier_allowed(view), shift, view.hover_keys.p_down);
}

bool hover_p_key(CaptureView& view, bool down, bool shift) {
    return apply_hover_keys(view.hover_keys, magnifier_allowed(view), shift, down);
}

void copy_magnifier_colour(CaptureView& view, CaptureHost& host) {
    // The pointer pixel may lag behind the cursor (no motion since the window opened, or a key
    // pressed while the pointer rests), so it is taken from the system first.
    const bool inside = magnifier_allowed(view) && host.sync_pointer_from_cursor();
    // A closed gate skips the cursor sync, and a failed sync skips the sampling, so a stale
    // position is not copied; both cases share the refusal below.
    const auto colour = inside ? colour_at(view, view.pointer.position()) : std::nullopt;
    if (!colour) {
        set_status(view, {"当前放大镜取色不可用", "Color picking from the magnifier is unavailable"});
        return;
    }
    // Only whether the sums overflow matters here: the results are dropped, and the copied text
    // holds no coordinates.
    if (!core::checked_add(view.frozen.desktop_origin().x, view.pointer.position().x) ||
        !core::checked_add(view.frozen.desktop_origin().y, view.pointer.position().y)) {
        set_status(view, {"当前取色坐标无效", "The color picking position is invalid"});
        return;
    }
    const auto text = colour_text(*colour, view.hover_keys.rgb_colour);
    if (auto copied = host.copy_text(text); !copied) {
        set_status(view, copied.error().message());
        return;
    }
    set_status(view, {"已复制颜色 " + text, "Color copied " + text});
}

}  // namespace brivanta::capture_view
