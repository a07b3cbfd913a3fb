#pragma once

#include <array>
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
#include "annotation/text/press.hpp"
#include "capture/session_lock.hpp"
#include "capture_view/quick_action/quick_action_run.hpp"
#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/remembered_rect.hpp"
#include "capture_view/recognition/presentation_watch.hpp"
#include "capture_view/replay_marks.hpp"
#include "capture_view/style_memory_input.hpp"
#include "capture_view/state/capture_jobs.hpp"
#include "capture_view/state/editor_host.hpp"
#include "capture_view/state/finish_preview.hpp"
#include "capture_view/state/hover_keys.hpp"
#include "capture_view/state/input_holds.hpp"
#include "capture_view/state/nudge_state.hpp"
#include "capture_view/formula_panel/formula_panel_state.hpp"
#include "capture_view/qr_panel/qr_panel_state.hpp"
#include "capture_view/state/ocr_state.hpp"
#include "capture_view/state/output_state.hpp"
#include "capture_view/state/pointer_press.hpp"
#include "capture_view/state/scene_cache.hpp"
#include "capture_view/state/selection_state.hpp"
#include "capture_view/state/view_popup.hpp"
#include "capture_view/state/window_session.hpp"
#include "capture_view/translation/image_translation_state.hpp"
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
#include "vector/pencil_samples.hpp"

// The controller record of the capture window once a frozen image exists: the image under the
// annotations, the annotation editor, the cached scene, the finishing style, the pointer, nudge
// and replay state and the busy flags of its jobs. Touched only on the UI thread.
namespace brivanta::capture_view {

using image::PixelRect;

// The captured mouse pointer: composed pixels and where they stand on the canvas.
struct CursorOverlay {
    std::shared_ptr<const image::BgraImage> image;
    PixelRect rect;
};

// The window's composition of the whole canvas with the annotations, when every pixel is opaque,
// and the scene and source it was composed from. It holds the pixels an export of those very
// layers renders, so an output cuts its area from it rather than rendering the area again.
struct ComposedCanvasFrame {
    render::SharedScene scene;
    render::SceneSource source;
    PixelRect canvas;
    std::shared_ptr<const image::BgraImage> pixels;
};

// What a host hands to `new_capture_view`: the frozen layers in canvas pixels (the canvas starts at
// 0, 0), the screens of the capture in canvas pixels, the start screen, the area already chosen,
// the session lock and the windows recorded before the freeze.
struct CaptureViewInput {
    render::SceneSource source;
    std::vector<PixelRect> screens;
    std::size_t screen_index = 0;
    std::optional<PixelRect> initial_area;
    std::shared_ptr<capture::CaptureSessionLock> session_lock;
    std::optional<CursorOverlay> cursor_overlay;
    std::vector<platform::TopLevelWindow> window_list;
    settings::Settings settings;
    settings::SelectionFinishStyle finish_style;
    // The remembered look of each finish preset and the preset the current style belongs to.
    settings::PresetTable finish_looks = selection_finish::list_selection_finish_presets();
    std::uint8_t finish_preset = 0;
    // The desktop's top-left corner in global pixels: canvas (0, 0).
    core::Point<std::int32_t> desktop_origin;
    StyleMemoryInput style_memory;
    // Where settings.json lives, for the switches the view stores itself; none: nothing is stored.
    std::optional<settings::SettingsPlaces> settings_places;
    // BRIVANTA_PIN_HANDOFF_QA is "1": hand-overs to pins write their trace record.
    bool pin_handoff_qa = false;
    // The quick action the capture was started for.
    std::optional<settings::QuickActionRecipe> quick_action;
};

// The caret of the open text edit as the pointer placed it (byte offsets into the edited text).
// The window's text input owns the caret while keys edit the text; it takes these values over
// whenever `serial` moves.
struct TextCaret {
    bool drag_selecting = false;  // the button is held after a press inside the open edit
    std::size_t caret = 0;
    std::size_t anchor = 0;
    bool anchor_kept = false;
    std::uint64_t serial = 0;
};

struct CaptureView {
    // Content.
    render::SceneSource source;
    std::vector<PixelRect> screens;
    std::size_t screen_index = 0;
    std::optional<CursorOverlay> cursor_overlay;
    bool include_cursor = false;
    core::Point<std::int32_t> desktop_origin;
    std::uint64_t source_stamp = 1;  // moves when the frozen image is swapped

    // The annotation editor, the view's double-click detection and the styles kept across captures.
    EditorHost editing;

    // Switches from the settings.
    bool magnifier_enabled = true;
    bool guides_enabled = false;
    bool guides_shown = false;
    // The Alt tap that flips the guides: Alt as the last keyboard change left it, and the key
    // whose press began a tap still pending.
    bool guides_alt_held = false;
    std::optional<std::string> guides_tap_key;
    bool snap_to_controls = true;
    bool light_appearance = true;
    // The shortcut card's stored switch as the view was built; the process-wide switch starts from
    // it (`shortcut_hints_visible`).
    bool key_hints_setting = true;
    std::optional<settings::SettingsPlaces> settings_places;
    std::optional<settings::QuickActionRecipe> quick_action;
    QuickActionRun quick_run;

    // Pointer and hover, canvas pixels.
    core::Point<std::int32_t> pointer_position;
    // The hover target and frame, the probe counters, the size input and a radius drag.
    SelectionState selection;
    // What the painted frames showed as the selection or the highlighted target, by the serial
    // they were presented under.
    RememberedRects presented_rects;
    // The magnifier's read-out format and the keys that switch it.
    HoverKeys hover_keys;

    SceneCache scene;
    // The window's last opaque composition of the whole canvas, kept by its painter.
    std::optional<ComposedCanvasFrame> composed_frame;

    // The finish with its looks and preset, its save state and the status line; the preview of a
    // hovered preset.
    OutputState output;
    FinishPreview finish_preview;

    // Interaction.
    PointerPress pointer_press;
    // A Text-tool press on an existing text object, waiting for its release to place the caret.
    std::optional<annotation::TextPress> text_press;
    TextCaret text_caret;
    // Set by other handlers of the window that took a press (a bar, a panel), so that the
    // release that follows is swallowed; every press clears both.
    std::array<bool, 2> release_suppress_marks{};
    // The last sample of the Pen stroke being drawn, from which the next move asks the pointer
    // history for the positions the window system coalesced.
    vector::PenSampleCursor pen_cursor;
    NudgeViewState nudge;
    ReplayMarks replay;
    WheelStepAccumulator wheel;
    ViewPopup popup;

    // Jobs and hand-overs.
    CaptureJobs jobs;
    CaptureRecognition recognition;
    ImageTranslationState image_translation;
    bool pin_handoff_qa = false;
    InputHolds input_holds;

    // Recognition: the run waited for, and the result shown with its text layer and panel.
    std::optional<OcrRecognitionRun> recognition_run;
    std::optional<CaptureOcrState> ocr;
    // Follows the last installed result until it reached the screen (the click trace's steps).
    std::optional<PresentationWatch> presentation_watch;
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
