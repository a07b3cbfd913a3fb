#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "capture/first_surface.hpp"
#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/pin_handover.hpp"
#include "capture_view/recognition/ocr_panel_press.hpp"
#include "capture_view/recognition/presentation_watch.hpp"
#include "save/save_panel_work.hpp"
#include "toolbar/text_field.hpp"
#include "capture_window/capture_bars.hpp"
#include "capture_window/capture_cursor.hpp"
#include "capture_window/capture_magnifier.hpp"
#include "capture_window/capture_overlays.hpp"
#include "capture_window/capture_paint.hpp"
#include "capture_window/capture_text_entry.hpp"
#include "capture_window/capture_window_host.hpp"
#include "capture_window/control_hover.hpp"
#include "capture_window/formula_panel_view.hpp"
#include "capture_window/image_editor_session.hpp"
#include "capture_window/ocr_retry_commit.hpp"
#include "capture_window/qr_panel_view.hpp"
#include "platform/pointer_state.hpp"
#include "ui/window.hpp"

// The root view of the capture window: draws the capture view, routes the window's pointer and key
// input to it, and serves the view's requests (clipboard, saving, refresh, pins, the pointer) over
// the UI layer.
namespace brivanta::capture_window {

// Puts a capture on the clipboard with its place on the desktop, kept by the resident program when
// `resident` is given and one runs, else served by this program in its clipboard-owner mode (the
// owner outlives the capture process).
core::Result<void> copy_capture_as_owner(const image::BgraImage& image, const core::DesktopRect& placement,
                                         clipboard::ResidentClipboard* resident = nullptr);
core::Result<void> copy_text_as_owner(const std::string& text, clipboard::ResidentClipboard* resident = nullptr,
                                      std::optional<std::string_view> html = std::nullopt);

class CaptureWindowRoot final : public ui::View, public capture_view::CaptureHost {
public:
    CaptureWindowRoot(ui::Window& window, capture_view::CaptureView view, const CaptureWindowServices& services,
                      core::DesktopRect desktop);
    // The styles the view changed since its last output are saved when the window lets it go.
    ~CaptureWindowRoot() override;

    ui::Element render(ui::Window& window) override;

    capture_view::CaptureView& view() { return view_; }
    const CaptureBars& bars() const { return bars_; }
    const toolbar::SharedCentreRegistry& ocr_panel_registry() const { return ocr_panel_registry_; }
    const QrPanelView& qr_panel() const { return qr_panel_; }
    const FormulaPanelView& formula_panel() const { return formula_panel_; }
    // How many times the window's painter composed the scene into the canvas so far.
    std::uint64_t scene_compositions() const { return painter_.compositions(); }

    // Takes over from the first surface once the window is on screen: its selection, its early
    // finishing action and the input it queued, replayed in order.
    // True when the surface handed over its selection and input, false when it could not answer
    // (the window goes on without them), none when the user cancelled on it or the surface's
    // selection does not lie inside the frozen desktop (its message then goes to `error`).
    std::optional<bool> take_over(capture::FirstSurfaceControl& surface, capture::CaptureErrorText* error);
    // Without a first surface the window is the capture's first interface.
    void activate_without_surface();
    // The window did not become the active capture window: the session goes back, the hover, the
    // transient interactions and the activation mark are dropped, and `notice` (when given) shows.
    void deactivate(const std::optional<std::string>& notice);
    // The window edits a picture: it stays open after a save, saves a picture without a file
    // through the save panel, and asks before closing on unsaved changes.
    void become_image_editor(ImageEditorSession session) { editor_ = std::move(session); }
    bool is_image_editor() const { return editor_.has_value(); }
    // The window manager's close request: true when the window closes; an editor that refuses
    // stays open with its status line saying why.
    bool request_editor_close();

    // capture_view::CaptureHost
    void redraw() override;
    void close_window() override;
    bool keeps_open_after_copy() const override { return is_image_editor(); }
    core::Result<void> copy_image(const image::BgraImage& image, const core::DesktopRect& placement) override;
    core::Result<void> copy_text(const std::string& text) override;
    core::Result<void> copy_text_and_html(const std::string& text, const std::string& html) override;
    void remember_last_region(const core::DesktopRect& region) override;
    void start_save(image::BgraImage image, bool with_panel, core::CancelToken cancel) override;
    core::Result<void> add_to_history(const image::BgraImage& image) override;
    bool show_quick_toast(const std::string& text, const core::DesktopRect& screen) override;
    void start_refresh(const capture_view::RefreshJob& job) override;
    void show_again() override;
    void start_pin() override;
    core::Result<void> open_pin(const capture_view::PinHandoffRequest& request) override;
    void start_live_window_pin() override;
    core::Result<void> open_live_pin(const capture_view::LivePinStart& start) override;
    core::Result<void> open_long_capture(const core::DesktopRect& area) override;
    core::Result<void> open_recording(const core::DesktopRect& area) override;
    core::Result<void> open_translated_picture(image::BgraImage picture, const core::DesktopRect& placement) override;
    void start_text_capture() override;
    void release_pointer_capture() override;
    void end_toolbar_drag() override;
    void reset_toolbar_placement() override;
    bool step_control_layer(float notches) override;
    bool apply_theme(settings::Theme theme) override;
    core::Result<core::Point<std::int32_t>> cursor_position() override;
    core::Result<void> move_cursor(core::Point<std::int32_t> point) override;
    bool window_focused() override;
    bool sync_pointer_from_cursor() override;
    core::Result<platform::PointerButtons> pointer_buttons() override;
    bool holds_pointer_capture() override;
    bool window_covers(const core::DesktopRect& rect) override;
    std::optional<capture_view::PresentedFrame> presented_frame() override;
    std::vector<core::PointF> gather_pen_samples(vector::PenSampleCursor& cursor, core::PointF position,
                                                 std::uint32_t time_ms) override;

private:
    // Hands the selection to a tool that works on the live desktop (long capture, recording).
    core::Result<void> open_live_tool(const LongCaptureOpener& open, const core::DesktopRect& area);
    core::Point<std::int32_t> canvas_pixel(ui::Point logical) const;
    core::PointF device_point(ui::Point logical) const;
    void watch_injected_presses();
    void count_injected_press(const ui::MouseDownEvent& down);
    // False when the event belonged to the bars and was left to them.
    bool handle_input(const ui::InputEvent& event);
    bool offer_to_ocr_layer(const ui::InputEvent& event);
    std::vector<ui::Element> render_ocr_layer(ui::Window& window);
    std::optional<ui::Element> render_ocr_panel(ui::Window& window);
    void watch_ocr_presentation(ui::Window& window, bool painted);
    void trace_ocr_presentation(capture_view::WatchStatus status, std::optional<std::uint64_t> serial);
    void run_bar_action(const capture_view::CaptureAction& action);
    // The save command opens the save panel window; its one answer comes back here.
    void open_save_panel(image::BgraImage image);
    void save_panel_finished(std::optional<save::SaveOutcome> outcome, const image::BgraImage& saved);
    // A save ended: a capture ends with it, an editor stays on its picture.
    void save_finished(const core::Result<core::BilingualText>& outcome);
    void carry_out_early_action(const capture::EarlyAction& action);
    // Feeds a key or modifier change to the guides' Alt tap; true when the guides flipped.
    bool guides_key_change(const ui::InputEvent& event);
    // Ctrl+C, Ctrl+X and Ctrl+V inside the open text edit and every text field of the window
    // (shared with the UI kit's fields): copies go through the clipboard owner, pastes come from
    // the system clipboard.
    TextEntryClipboard text_clipboard();
    // The canvas cursor at the pointer with these modifiers; true when it changed.
    bool update_cursor(const ui::Modifiers& modifiers);
    // What the canvas overlays take from the window this frame.
    OverlayFrame overlay_frame(ui::Window& window);
    // The help overlay while the view's popup is the help.
    std::optional<ui::Element> render_help();
    // The hover target follows the control selection while no area exists.
    void sync_hover_target();
    capture_view::CaptureWindowIdentity identity() const;

    ui::Window& window_;
    capture_view::CaptureView view_;
    CaptureTextEntry text_entry_;
    CaptureWindowServices services_;
    core::DesktopRect desktop_;
    CapturePainter painter_;
    CaptureOverlays overlays_;
    CaptureBars bars_;
    CaptureMagnifier magnifier_;
    std::vector<ui::Task> jobs_;
    QrPanelView qr_panel_;
    FormulaPanelView formula_panel_;
    std::optional<capture_view::PinHandoffRequest> pending_pin_;
    bool pin_opened_ = false;
    // An image editor opened from this capture lives on in the same app.
    bool editor_opened_ = false;
    std::optional<ImageEditorSession> editor_;
    ControlHover hover_;
    ui::Task text_job_;
    // The next frame of the recognition result's presentation watch.
    ui::Task presentation_frame_;
    std::weak_ptr<const ocr::OcrResult> watched_result_;
    // Follows the last installed result until it reached the screen (the click trace's steps).
    std::optional<capture_view::PresentationWatch> presentation_watch_;
    // The press a panel control took, waiting for its release.
    std::optional<capture_view::OcrPanelPress> panel_press_;
    // The line retry's buttons act after a repaint that still shows what the release saw.
    RetryCommitGate retry_commit_;
    toolbar::SharedCentreRegistry ocr_panel_registry_ = std::make_shared<toolbar::ElementCentreRegistry>();
    ui::Subscription activation_;
    CanvasCursor cursor_;
    ui::Modifiers last_modifiers_;
    // The open text edit has taken the keyboard focus once.
    bool text_focus_taken_ = false;
    // The end of the next frame looks whether the quick action may start.
    bool quick_start_pending_ = false;
    // The fields' shared clipboard before this window installed its own.
    toolbar::TextFieldClipboard previous_field_clipboard_;
    std::uint64_t probe_restarts_seen_ = 0;
    std::unique_ptr<platform::InjectedPressWatch> injected_watch_;
    bool injected_watch_tried_ = false;
    // The global hotkeys' labels the open help shows.
    std::optional<std::pair<std::string, std::string>> help_labels_;
};

}  // namespace brivanta::capture_window
