#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "annotation/editor/editor.hpp"
#include "annotation/key_commands.hpp"
#include "render/capture_content_key.hpp"
#include "capture_window/editor_area.hpp"
#include "settings/selection_style_store.hpp"

namespace brivanta::capture_window {

// Queries and guarded commits that tell the capture window and its background jobs whether the
// editor is calm and the document still the one a job started from.

// Commits the pending LocalFill once its fill is computed; false (the gesture stays open) when
// `object` is not the one pending.
bool editor_commit_pending_local_fill(annotation::AnnotationEditor& editor, const annotation::AnnotationObject& object);

// An object a background job made for the document as it was when the job started.
struct PreparedObject {
    annotation::AnnotationObject object;
    std::uint64_t change_stamp = 0;
    render::CaptureContentKey content;
    render::BaseLayerIdentity source;
};

// Inserts the object (top level, on top, one step) only while nothing it depends on has changed.
bool insert_prepared_object(const PreparedObject& prepared, annotation::AnnotationDocument& document,
                            const render::CaptureContentKey& content,
                            const render::BaseLayerIdentity& source, bool allow);

// A text object remembered when it was picked for editing, with what it was picked under.
struct TextEditTarget {
    annotation::ObjectId id = 0;
    annotation::AnnotationObject object;
    std::optional<image::PixelRect> crop_rect;
    std::uint64_t change_stamp = 0;
    annotation::GroupPath scope;
    std::uint64_t scope_generation = 0;
    annotation::Point pointer; // where the pointer was when it was picked
};

bool text_edit_target_valid(const TextEditTarget& target, const annotation::AnnotationEditor& editor);
bool pick_text_edit_target(const TextEditTarget& target, annotation::AnnotationEditor& editor);

struct PixelPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};
// Whether the pixel is the one the target's pointer position rounds to.
bool text_target_at_point(const TextEditTarget& target, std::optional<PixelPoint> point);

// The capture window's own state that its checks combine with the editor's.
struct CapturePointerState {
    std::uint8_t conditions = 0; // eight packed conditions
    std::uint8_t required = 0;   // the pattern they must show
};
bool capture_pointer_action_allowed(const CapturePointerState& window,
                                    const annotation::AnnotationEditor& editor);

struct CaptureInteractionState {
    bool own_activity = false; // one of the window's panels or flags is active
    std::uint8_t interaction_mode = 0;
};
// Whether a refresh of the frozen screen must wait.
bool capture_interaction_busy(const CaptureInteractionState& window,
                              const annotation::AnnotationEditor& editor);

using settings::SelectionFinishStyle;

struct FinishPreviewState {
    static constexpr std::uint8_t kNoHover = 5;
    std::uint8_t hovered_preset = kNoHover;
    std::uint8_t current_preset = 0;
    SelectionFinishStyle hovered_style;
    SelectionFinishStyle current_style;
    bool window_calm = true;
    bool restricted = false;
};
// The finish the capture window previews: a hovered preset, the plain finish where a finish cannot
// apply (a crop mask, a lasso outline, the restricted state), else the current one clamped.
SelectionFinishStyle finish_preset_preview_style(const FinishPreviewState& window,
                                                 const annotation::AnnotationEditor& editor);

struct SpaceToggleState {
    std::uint8_t mode = 0;
    bool first_blocker = false;
    bool second_blocker = false;
    bool enabled = false;
    bool space = false; // the flag the key toggles
    AreaFlags area_flags;
};
// The Space key without modifiers toggles `window.space` while the window and editor allow it;
// true when the key was taken.
bool capture_space_toggle(SpaceToggleState& window, const annotation::AnnotationEditor& editor,
                          std::string_view key, const annotation::KeyModifiers& modifiers);

// The radius-handle self-test's scene: one turned object of `tool` (two for Spotlight) with a
// radius change waiting on the redo stack, selected under the Edit tool. Returns the first id.
annotation::ObjectId build_radius_handle_fixture(annotation::AnnotationEditor& editor, std::uint32_t origin_x,
                                     std::uint32_t origin_y, annotation::Tool tool);

} // namespace brivanta::capture_window
