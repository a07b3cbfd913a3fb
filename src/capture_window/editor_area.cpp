/*
 * Keeps the AreaFlags pair in step with the editor's area: a bad area sets `unusable`, and a
 * recovery or a real change replaces the pair, asking for a refresh and clearing `unusable` in one
 * step.
 */
#include "capture_window/editor_area.hpp"

#include "core/geometry.hpp"

namespace brivanta::capture_window {

namespace {

bool usable(const EditorArea& editor) {
    return editor.present && editor.area &&
           core::fits_within(*editor.area, editor.canvas_width, editor.canvas_height);
}

}  // namespace

bool editor_area_within_canvas(AreaFlags& flags, const EditorArea& editor) {
    if (!editor.present) return false;
    if (usable(editor)) {
        if (flags.unusable) flags = {true, false};
        return true;
    }
    // Just this flag is written, so a refresh already asked for survives.
    flags.unusable = true;
    return false;
}

void note_editor_area_change(AreaFlags& flags, const EditorArea& editor,
                             const std::optional<std::optional<image::PixelRect>>& new_area) {
    if (!new_area || !usable(editor)) return;
    if (!*new_area || !(**new_area == *editor.area)) flags = {true, false};
}

}  // namespace brivanta::capture_window
