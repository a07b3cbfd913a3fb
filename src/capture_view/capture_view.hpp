#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "annotation/editor/capture_glue.hpp"
#include "annotation/editor/editor.hpp"
#include "annotation/editor/tool_memory.hpp"
#include "capture/session_lock.hpp"
#include "capture_view/quick_action/quick_action_run.hpp"
#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/capture_view_input.hpp"
#include "capture_view/composed_canvas_frame.hpp"
#include "capture_view/cursor_overlay.hpp"
#include "capture_view/remembered_rect.hpp"
#include "capture_view/style_memory_input.hpp"
#include "capture_view/state/capture_content.hpp"
#include "capture_view/state/capture_jobs.hpp"
#include "capture_view/state/capture_recognition_state.hpp"
#include "capture_view/state/editor_host.hpp"
#include "capture_view/state/finish_preview.hpp"
#include "capture_view/state/hover_keys.hpp"
#include "capture_view/state/image_translation_state.hpp"
#include "capture_view/state/input_holds.hpp"
#include "capture_view/state/nudge_state.hpp"
#include "capture_view/formula_panel/formula_panel_state.hpp"
#include "capture_view/qr_panel/qr_panel_state.hpp"
#include "capture_view/state/output_state.hpp"
#include "capture_view/state/pointer_input.hpp"
#include "capture_view/state/pointer_press.hpp"
#include "capture_view/state/quick_action_state.hpp"
#include "capture_view/state/replay_marks.hpp"
#include "capture_view/state/scene_cache.hpp"
#include "capture_view/state/selection_state.hpp"
#include "capture_view/state/shown_recognition.hpp"
#include "capture_view/state/view_popup.hpp"
#include "capture_view/state/view_switches.hpp"
#include "capture_view/state/wheel_step_accumulator.hpp"
#include "capture_view/state/window_session.hpp"
#include "capture_view/wheel_steps.hpp"
#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/geometry.hpp"
#include "image/bgra_image.hpp"
#include "image/pixel_rect.hpp"
#include "platform/window_system.hpp"
#include "render/scene.hpp"
#include "selection_finish/style.hpp"
#include "settings/preferences.hpp"
#include "settings/quick_action_recipe.hpp"
#include "settings/selection_style_store.hpp"
#include "settings/settings_record.hpp"
#include "settings/stored_records.hpp"

// The controller record of the capture window once a frozen image exists: the image under the
// annotations, the annotation editor, the cached scene, the finishing style, the pointer, nudge
// and replay state and the busy flags of its jobs. Touched only on the UI thread.
namespace brivanta::capture_view {

using image::PixelRect;

struct CaptureView {
    // The frozen image, its screens, the captured pointer and the desktop's place.
    CaptureContent frozen;

    // The annotation editor, the view's double-click detection and the styles kept across captures.
    EditorHost editing;

    // The switches from the settings and where they are stored.
    ViewSwitches switches;
    // The quick action the capture was started for, and its run.
    QuickActionState quick;

    // Where the pointer is, the text press and caret it made, the marks of a press another
    // handler took and the Pen stroke's last sample.
    PointerInput pointer;
    // The hover target and frame, the probe counters, the size input and a radius drag.
    SelectionState selection;
    // What the painted frames showed as the selection or the highlighted target, by the serial
    // they were presented under.
    RememberedRects presented_rects;
    // The magnifier's read-out format and the keys that switch it.
    HoverKeys hover_keys;

    // The scene last built and the window's last opaque composition of the canvas.
    SceneCache scene;

    // The finish with its looks and preset, its save state and the status line; the preview of a
    // hovered preset.
    OutputState output;
    FinishPreview finish_preview;

    // Interaction.
    PointerPress pointer_press;
    NudgeViewState nudge;
    ReplayMarks replay;
    WheelStepAccumulator wheel;
    ViewPopup popup;

    // Jobs and hand-overs.
    CaptureJobs jobs;
    CaptureRecognition recognition;
    ImageTranslationState image_translation;
    InputHolds input_holds;

    // Recognition: the run waited for, and the result shown with its text layer and panel.
    ShownRecognition recognised;
    // The codes read from the selection, with their buttons and popup card.
    QrPanelState qr_panel;
    // The formula panel over the selection, while it is open.
    CaptureFormula formula;

    WindowSession session;
};

// Builds the view. Never fails: the settings and styles were loaded (with their fall-backs) by
// the host.
CaptureView new_capture_view(CaptureViewInput input);

std::uint32_t canvas_width(const CaptureView& view);
std::uint32_t canvas_height(const CaptureView& view);
PixelRect canvas_rect(const CaptureView& view);

// The editor's area as a pixel rectangle, when it is usable (positive size, inside the canvas).
std::optional<PixelRect> selection_rect(const CaptureView& view);
void set_selection(CaptureView& view, std::optional<PixelRect> area);

// The screen that holds the point (left and top inclusive), in layout order.
std::optional<std::size_t> screen_index_at(const CaptureView& view, core::Point<std::int32_t> point);

// Ends every transient interaction: the area press with its targets, a pending text press, the
// press records of the double click (the kept previous click stays), a text drag selection, the
// nudge drag state, a selection radius drag and the Pen stroke's sample; the document, the
// selection and the scene cache stay.
void capture_view_cancel_transient(CaptureView& view);

// Forgets the press records of the double click: the armed press (marked cancelled), the kept
// previous click and the press handed over by the first surface.
void reset_capture_view_timers(CaptureView& view);

class CaptureHost;
// `capture_view_cancel_transient` plus the wheel's unspent steps and the window's hold on the
// pointer: what Escape, a hand-over and a lost activation end.
void capture_view_cancel_pointer(CaptureView& view, CaptureHost& host);

// Replaces the status line with the interface-language half of the pair.
void set_status(CaptureView& view, const core::BilingualText& text);

// Whether a text edit is open in the view (what the text-entry self-test checks after its click).
inline bool capture_view_text_edit_open(const CaptureView& view) { return view.editing.editor().text_edit.has_value(); }

// A plain desktop capture (no image session or pin host in this window).
inline bool is_plain_desktop_capture(const CaptureView&) { return true; }

}  // namespace brivanta::capture_view
