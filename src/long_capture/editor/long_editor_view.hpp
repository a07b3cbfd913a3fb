#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "long_capture/editor/long_editor_state.hpp"
#include "long_clip/long_edit_history.hpp"
#include "ui/input.hpp"

namespace brivanta::long_capture {

// What the window must do after the editor handled something.
struct LongEditorOutcome {
    bool repaint = false;
    bool capture_pointer = false;
    bool release_pointer = false;
    // An output command passed its checks: the window renders the image and hands it over.
    std::optional<LongEditorCommand> output;
    bool close = false;  // back to capturing
};

struct LongEditorKeyResult {
    bool handled = false;
    LongEditorOutcome outcome;
};

// A crop rectangle or a band [start, end) along the axis.
using LongEdit = std::variant<image::PixelRect, std::pair<std::uint32_t, std::uint32_t>>;

// The long-image editor's view without its window: a finished long document with its edit
// history, shown zoomable in a canvas beside an overview rail; bands are selected and removed or
// kept, edges trimmed, edits undone. All positions are device pixels of the window.
class LongEditor {
public:
    explicit LongEditor(long_clip::LongDocument document);

    const long_clip::LongEditDocument& edit() const { return edit_; }
    // The current state, shared and never changed: what renders read.
    const std::shared_ptr<const long_clip::LongDocument>& snapshot() const { return snapshot_; }
    std::uint64_t revision() const { return revision_; }
    const EditorViewport& viewport() const { return viewport_; }
    const LongEditorLayout& layout() const { return layout_; }
    const EditorSelection& selection() const { return selection_; }
    const EditorDrag& drag() const { return drag_; }
    const EditorStatus& status() const { return status_; }
    const EditorPointer& pointer() const { return pointer_; }
    float scale_factor() const { return scale_; }
    // The edit that made the current state, none after an undo, redo or revert.
    const std::optional<LongEdit>& last_edit() const { return last_edit_; }
    // A failure of the window's own work (a tile render) shown in the status line.
    void show_failure(core::BilingualText text) { status_.fail(std::move(text)); }

    // The window's content size in device pixels and its scale factor: lays the canvas and the
    // rail out, places the image on the first call and refits it on a resize.
    void lay_out(float width, float height, float scale);

    LongEditorOutcome run(LongEditorCommand command);
    bool command_enabled(LongEditorCommand command) const;
    // False when the edit was refused (its text is the error) or changed nothing.
    bool apply_edit(const LongEdit& edit);
    void zoom_at(float zoom, float x, float y);
    void scroll_by(float delta);
    // The output in progress has ended; a failure stays in the status line.
    void end_output(std::optional<core::BilingualText> failure);
    // The refusal of an output over 65,535 a side or 32 megapixels, or none.
    std::optional<core::BilingualText> output_limit_refusal() const;

    std::pair<LongEditorHit, std::uint8_t> hit_test(float x, float y) const;
    LongEditorOutcome press(float x, float y, ui::MouseButton button);
    LongEditorOutcome move(float x, float y);
    LongEditorOutcome release(float x, float y, ui::MouseButton button);
    LongEditorOutcome cancel_drag();
    void pointer_left() { pointer_.inside = false; }
    LongEditorOutcome wheel(const ui::ScrollWheelEvent& wheel);
    LongEditorKeyResult key_down(const ui::KeyDownEvent& key);
    void key_up(const ui::KeyUpEvent& key);
    // The along step per auto-scroll tick while a drag reaches the canvas's ends, and one tick
    // (false: stop ticking).
    float autoscroll_speed() const;
    bool autoscroll_tick();

    core::BilingualText status_text() const;
    float along_size() const;
    float cross_size() const;
    float fit_zoom(FitMode mode) const;

private:
    float along_origin() const;
    float canvas_along_start() const;
    float canvas_along_length() const;
    void set_along_origin(float origin);
    void clamp_view();
    void refit();
    void refresh_after_edit();
    void update_drag(float x, float y);
    long_capture::RailMapping current_rail() const;
    float margin() const;

    long_clip::LongEditDocument edit_;
    std::shared_ptr<const long_clip::LongDocument> snapshot_;
    std::uint64_t revision_ = 0;
    EditorViewport viewport_;
    LongEditorLayout layout_;
    EditorSelection selection_;
    EditorDrag drag_;
    EditorStatus status_;
    EditorPointer pointer_;
    float scale_ = 1;
    float window_width_ = 0, window_height_ = 0;
    std::uint32_t last_canvas_width_ = 0, last_canvas_height_ = 0;
    std::optional<LongEdit> last_edit_;
};

}  // namespace brivanta::long_capture
