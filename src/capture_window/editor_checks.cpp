/*
 * Compares remembered or passed-in state with the editor and document as they are now, and acts
 * only on a match. Work prepared earlier is tied to its document by a change stamp plus equality
 * checks, so a late result is dropped instead of landing in changed content. The window's checks
 * share one notion of a free editor and add their own conditions to it. The last function differs:
 * it resets the document and builds a fixed scene in it.
 */
#include "capture_window/editor_checks.hpp"

#include <cmath>
#include <limits>

#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/object_geometry.hpp"
#include "annotation/history.hpp"
#include "capture_window/selection_finish.hpp"

namespace brivanta::capture_window {

namespace {

// A pending LocalFill is tested on its own, so an editor that counts as calm is still not free
// while a fill waits to be committed.
bool editor_free(const annotation::AnnotationEditor& editor) {
    return annotation::editor_is_calm(editor) && !annotation::editor_pending_local_fill(editor);
}

// Half away from zero, saturating; NaN gives 0.
std::int32_t round_to_pixel(float value) {
    // NaN has to leave first: std::clamp would pass it through, and converting it to an integer is
    // undefined.
    if (std::isnan(value)) return 0;
    const double rounded = std::round(static_cast<double>(value));
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    // A double holds 2147483647 exactly, while a float would round it up to 2147483648, which the
    // cast could not represent. An input of 3e9 therefore ends at 2147483647.
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(rounded, kLow, kHigh));
}

bool no_modifiers(const annotation::KeyModifiers& m) {
    return !m.control && !m.alt && !m.shift && !m.platform && !m.function;
}

} // namespace

bool editor_commit_pending_local_fill(annotation::AnnotationEditor& editor, const annotation::AnnotationObject& object) {
    const auto pending = annotation::editor_pending_local_fill(editor);
    if (!pending || !annotation::annotation_equals(*pending, object)) return false;
    // The editor's own object is inserted; the argument serves just for the comparison above. It
    // must be moved out before the next line, which destroys the gesture holding it. std::get
    // throws on another gesture type, so this relies on a pending fill living in a DrawGesture.
    annotation::AnnotationObject drawn = std::move(std::get<annotation::DrawGesture>(editor.gesture).object);
    editor.gesture = std::monostate{};
    annotation::editor_insert_object(editor, std::move(drawn));
    annotation::editor_clear_selection(editor);
    editor.hovered.reset();
    editor.pointer_moved = false;
    ++editor.change_counter;
    return true;
}

bool insert_prepared_object(const PreparedObject& prepared, annotation::AnnotationDocument& document,
                            const render::CaptureContentKey& content,
                            const render::BaseLayerIdentity& source, bool allow) {
    // The stamp must be equal, not merely recent: an object prepared at stamp 12 is refused at 13
    // and at 11 alike. Any refusal leaves the document untouched.
    if (!allow || document.change_stamp != prepared.change_stamp ||
        !render::capture_key_whole_equals(prepared.content, content) ||
        !render::source_identity_equals(prepared.source, source)) {
        return false;
    }
    annotation::document_insert_object(document, prepared.object);
    return true;
}

bool text_edit_target_valid(const TextEditTarget& target, const annotation::AnnotationEditor& editor) {
    // The scope path and its generation are both compared, so an equal path under another
    // generation is still refused. These tests come before the object is looked up and compared in
    // full.
    if (editor.tool != annotation::Tool::Text || editor.crop_rect != target.crop_rect ||
        editor.document.change_stamp != target.change_stamp ||
        annotation::editor_current_scope(editor) != target.scope ||
        editor.scope_generation != target.scope_generation ||
        !annotation::editor_object_in_scope(editor, target.id)) {
        return false;
    }
    const annotation::AnnotationObject* object = annotation::document_find_object(editor.document, target.id);
    // Finding the id is not enough: the object must still equal the copy taken at the pick, and a
    // missing one gives false before it is dereferenced.
    return object != nullptr && annotation::annotation_equals(*object, target.object) && editor_free(editor);
}

// The target is checked again right before the pick, and a stale one never reaches the editor.
// False can mean either a stale target or a pick the editor turned down.
bool pick_text_edit_target(const TextEditTarget& target, annotation::AnnotationEditor& editor) {
    return text_edit_target_valid(target, editor) && annotation::editor_pick_text_object(editor, target.id);
}

// A pointer at (10.5, 3.2) matches pixel (11, 3). Without a point the answer is false.
bool text_target_at_point(const TextEditTarget& target, std::optional<PixelPoint> point) {
    return point &&
           *point == PixelPoint{round_to_pixel(target.pointer.x), round_to_pixel(target.pointer.y)};
}

bool capture_pointer_action_allowed(const CapturePointerState& window,
                                    const annotation::AnnotationEditor& editor) {
    // The whole byte must match, so a surplus condition blocks as much as a lacking one: required
    // 0101 refuses 0111 as well as 0001.
    if (window.conditions != window.required || !editor_free(editor)) return false;
    // Without a crop rectangle there is nothing to fit, and the action is allowed.
    return !editor.crop_rect ||
           core::fits_within(*editor.crop_rect, editor.canvas.width, editor.canvas.height);
}

bool capture_interaction_busy(const CaptureInteractionState& window,
                              const annotation::AnnotationEditor& editor) {
    if (window.own_activity || !editor_free(editor)) return true;
    // Modes 0 to 2 do not count as busy by themselves; 3 and above do.
    return window.interaction_mode >= 3;
}

SelectionFinishStyle finish_preset_preview_style(const FinishPreviewState& window,
                                                 const annotation::AnnotationEditor& editor) {
    // Hovering the preset in use is no preview: hovered 2 with current 2 falls through to the
    // current style.
    const bool previewing = window.hovered_preset != FinishPreviewState::kNoHover &&
                            window.hovered_preset != window.current_preset;
    if (previewing && window.window_calm && editor_free(editor) && !editor.document.crop_mask) {
        return window.hovered_style;
    }
    if (window.restricted || std::holds_alternative<annotation::LassoGesture>(editor.gesture) ||
        editor.lasso_result || editor.document.crop_mask) {
        return kPlainFinish;
    }
    // The clamp works on a local copy because the window state is const here; the stored style
    // keeps its values.
    SelectionFinishStyle style = window.current_style;
    settings::clamp_selection_finish_style(style);
    return style;
}

bool capture_space_toggle(SpaceToggleState& window, const annotation::AnnotationEditor& editor,
                          std::string_view key, const annotation::KeyModifiers& modifiers) {
    if (key != "space" || !no_modifiers(modifiers)) return false;
    std::optional<image::PixelRect> area;
    // The editor's origin is signed but PixelRect takes unsigned values, so -1 would wrap to
    // 4294967295. A negative origin leaves `area` empty instead, which the check below reports as
    // unusable.
    if (editor.area && editor.area->x >= 0 && editor.area->y >= 0) {
        area = image::PixelRect{static_cast<std::uint32_t>(editor.area->x),
                                 static_cast<std::uint32_t>(editor.area->y), editor.area->width,
                                 editor.area->height};
    }
    const EditorArea state{true, area, editor.canvas.width, editor.canvas.height};
    // This call also updates `window.area_flags`, and it runs before the blockers are looked at. A
    // plain Space press can thus change the flags even when the toggle is refused.
    const bool area_usable = editor_area_within_canvas(window.area_flags, state) &&
                             editor.area && annotation::area_fits_canvas(*editor.area, editor.canvas);
    if (!area_usable || window.mode > 2 || window.first_blocker || window.second_blocker ||
        !window.enabled || editor.text_edit ||
        std::holds_alternative<annotation::DrawGesture>(editor.gesture)) {
        return false;
    }
    window.space = !window.space;
    return true;
}

annotation::ObjectId build_radius_handle_fixture(annotation::AnnotationEditor& editor, std::uint32_t origin_x,
                                     std::uint32_t origin_y, annotation::Tool tool) {
    annotation::editor_end_gesture(editor);
    annotation::document_clear(editor.document);
    annotation::AnnotationStyle style = annotation::default_annotation_style();
    style.color = 0xF04B66;
    style.width = 3.0F;
    style.block_size = 16;
    style.opacity = 1.0F;
    style.font_size = 28.0F;
    style.radius = 0.0F;
    const auto x = static_cast<float>(origin_x);
    const auto y = static_cast<float>(origin_y);
    annotation::AnnotationObject object = annotation::new_annotation_object(tool, {x + 150.0F, y + 130.0F}, style);
    // Trimming to one point before adding the corner guarantees exactly two, however many the new
    // object came with. The corner lies 300 right of and 200 below the position passed in above.
    object.points.resize(1);
    object.points.push_back({x + 450.0F, y + 330.0F});
    object.rotation = 27.0F;
    const annotation::ObjectId id = annotation::document_insert_object(editor.document, object);
    if (tool == annotation::Tool::Spotlight) {
        annotation::AnnotationObject second = object;
        annotation::annotation_translate(second, 350.0F, 0.0F);
        second.style.radius = 9.0F;
        annotation::document_insert_object(editor.document, std::move(second));
    }
    // Replacing and then undoing puts the object back at radius 0 and leaves radius 7 to redo.
    // This must follow the Spotlight insert: were that the latest step, the undo would take back
    // the second object instead.
    annotation::AnnotationObject rounded = object;
    rounded.style.radius = 7.0F;
    annotation::document_replace_object(editor.document, id, std::move(rounded));
    static_cast<void>(annotation::document_undo(editor.document));
    annotation::editor_set_tool(editor, annotation::Tool::Edit);
    // Clearing comes before the id is set, or the new selection would be lost. The working style
    // then takes radius 0, matching the object after the undo.
    annotation::editor_clear_selection(editor);
    editor.selected = id;
    editor.working_style = object.style;
    ++editor.change_counter;
    return id;
}

} // namespace brivanta::capture_window
