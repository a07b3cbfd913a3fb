#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "core/bilingual_text.hpp"
#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"
#include "long_capture/editor/long_editor_model.hpp"

namespace brivanta::long_capture {

// The long-image editor's state, in parts that own their fields; the editor (long_editor_view)
// composes them and is the only writer.

enum class FitMode : std::uint8_t { fit_cross, fit_whole, manual };

// Everything a button, a key or the band's action bar asks of the editor.
enum class LongEditorCommand : std::uint8_t {
    delete_selection,
    keep_selection,
    clear_selection,
    undo,
    redo,
    revert,
    fit_cross,
    fit_whole,
    actual_size,
    zoom_in,
    zoom_out,
    copy,
    save,
    pin,
    annotate,
    return_to_capture,
};

inline bool is_output_command(LongEditorCommand c) {
    return c == LongEditorCommand::copy || c == LongEditorCommand::save || c == LongEditorCommand::pin ||
           c == LongEditorCommand::annotate;
}

enum class LongEditorHit : std::uint8_t { outside, canvas, image, edge_handle, selection_edge, rail };

// Where the canvas and the overview rail lie in the window (device pixels).
struct LongEditorLayout {
    image::PixelRect canvas;
    image::PixelRect rail;
    image::PixelRect rail_inner;
};

// The image on screen: device pixels per image pixel and where its top-left corner lies.
class EditorViewport {
public:
    float zoom() const { return zoom_; }
    float origin_x() const { return origin_x_; }
    float origin_y() const { return origin_y_; }
    FitMode fit_mode() const { return fit_mode_; }
    void place(float zoom, float origin_x, float origin_y) {
        zoom_ = zoom;
        origin_x_ = origin_x;
        origin_y_ = origin_y;
    }
    void set_fit_mode(FitMode mode) { fit_mode_ = mode; }

private:
    float zoom_ = 1;
    float origin_x_ = 0;
    float origin_y_ = 0;
    FitMode fit_mode_ = FitMode::fit_cross;
};

// At most one band along the axis, start < end.
class EditorSelection {
public:
    using Band = std::pair<std::uint32_t, std::uint32_t>;
    const std::optional<Band>& band() const { return band_; }
    void set(std::optional<Band> band) { band_ = band; }
    void clear() { band_.reset(); }

private:
    std::optional<Band> band_;
};

// The pointer gesture in progress, one at a time.
struct DragIdle {};
struct DragPanning {
    core::PointF press;
    float origin_x = 0, origin_y = 0;
};
struct DragSelecting {
    float anchor = 0;  // image position along the axis
    core::PointF press;
    bool moved = false;  // past the threshold
};
struct DragAdjusting {
    float anchor = 0;  // the band's other edge
    bool start_edge = false;
};
struct DragTrimming {
    ImageEdge edge = ImageEdge::left;
    image::PixelRect kept;
};
struct DragRail {
    float grab = 0;  // pointer minus the indicator's start, on the rail
};
using EditorDragState = std::variant<DragIdle, DragPanning, DragSelecting, DragAdjusting, DragTrimming, DragRail>;

class EditorDrag {
public:
    template <class State> bool is() const { return std::holds_alternative<State>(state_); }
    template <class State> State* as() { return std::get_if<State>(&state_); }
    template <class State> const State* as() const { return std::get_if<State>(&state_); }
    const EditorDragState& state() const { return state_; }
    // From idle only; the button that started it ends it.
    bool start(EditorDragState state, std::uint8_t button) {
        if (!is<DragIdle>()) return false;
        state_ = std::move(state);
        button_ = button;
        return true;
    }
    std::optional<std::uint8_t> button() const { return button_; }
    void end() {
        state_ = DragIdle{};
        button_.reset();
    }

private:
    EditorDragState state_;
    std::optional<std::uint8_t> button_;
};

// The output in progress and the status line's texts.
class EditorStatus {
public:
    bool busy() const { return busy_; }
    const std::optional<core::BilingualText>& error() const { return error_; }
    const std::optional<core::BilingualText>& feedback() const { return feedback_; }
    void start_output() { busy_ = true; }
    void end_output() { busy_ = false; }
    void fail(core::BilingualText text) { error_ = std::move(text); }
    void clear_error() { error_.reset(); }
    void tell(core::BilingualText text) { feedback_ = std::move(text); }
    void clear_feedback() { feedback_.reset(); }

private:
    bool busy_ = false;
    std::optional<core::BilingualText> error_;
    std::optional<core::BilingualText> feedback_;
};

// The pointer as the editor last saw it, and the two held modes.
struct EditorPointer {
    bool inside = false;
    core::PointF position;
    LongEditorHit hover = LongEditorHit::outside;
    std::uint8_t hover_detail = 0;
    bool space_held = false;
    bool show_instructions = true;
    bool autoscroll_running = false;
};

}  // namespace brivanta::long_capture
