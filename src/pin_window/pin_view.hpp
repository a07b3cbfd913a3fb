#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "capture_view/wheel_steps.hpp"
#include "core/bilingual_text.hpp"
#include "image/bgra_image.hpp"
#include "pin/workspace/pin_records.hpp"
#include "selection_finish/style.hpp"
#include "pin_window/pin_action.hpp"
#include "pin_window/chrome/pin_annotation_history.hpp"
#include "pin_window/pin_adjustment_history.hpp"
#include "pin_window/pin_annotation.hpp"
#include "pin_window/pin_content_snapshot.hpp"
#include "pin_window/pin_colour_pick.hpp"
#include "pin_window/pin_context.hpp"
#include "pin_window/pin_gesture.hpp"
#include "pin_window/pin_host.hpp"
#include "pin_window/pin_hover_chrome.hpp"
#include "pin_window/pin_ocr_state.hpp"
#include "pin_window/pin_shadow.hpp"
#include "pin_window/pin_status_bubble.hpp"
#include "pin_window/pin_steps.hpp"
#include "pin_window/pin_title_strip.hpp"
#include "ui/app.hpp"
#include "ui/window.hpp"

class QAbstractNativeEventFilter;

namespace brivanta::toolbar {
class TextField;
}

// The view that fills a pin window: its state, its drawing and its input handlers. Every change
// runs on the UI thread.
namespace brivanta::pin_window {

struct PinRecordQueue;
struct PinControlRuntime;
struct PinFramedPresentation;

// The pin window's registration with the workspace, held while the window has its record.
struct PinRecordLink {
    // Shared with the window's background saves: the record stays leased until the last has landed.
    std::shared_ptr<pin::PinLease> lease;
    // The window's copy of its record, as last loaded, stored or changed by the window itself.
    pin::PinRecord copy;
    // A reopened click-through pin turns click-through on only once it has started: since when it
    // waits for that, and how often it tried.
    std::optional<std::chrono::steady_clock::time_point> click_through_restore;
    std::uint8_t click_through_attempts = 0;
};

// What a new pin view starts with.
struct PinViewSetup {
    // The image before adjustments.
    std::shared_ptr<const image::BgraImage> base;
    pin::WireAdjustments adjustments;
    PinAdjustmentHistory history;
    float zoom = 1.0f;
    bool exact = false;
    std::uint8_t opacity = 255;
    bool locked = false;
    bool always_on_top = true;
    bool window_shadow = true;
    bool click_through = false;
    std::optional<std::filesystem::path> source_file;
    std::string title;
    // The finish frame the content is shown in (rounded corners, shadow, border); kept only when
    // it changes the look.
    std::optional<selection_finish::SelectionFinishStyle> finish;
};

class PinView final : public ui::View, public PinHost, public std::enable_shared_from_this<PinView> {
public:
    // The root element: it holds the focus and the pointer during drags.
    static constexpr std::string_view kRootId = "pin-image-root";

    PinView(ui::App& app, PinViewSetup setup);
    ~PinView() override;

    // Called once the window exists: the chrome, the control state.
    void attach(ui::Window& window);
    // Called once the window carries its pin mark: the shadow and the title strip, and the watch
    // that keeps them with the window as it moves, resizes, shows and hides.
    void set_up_companions(ui::Window& window);

    ui::Element render(ui::Window& window) override;

    // PinHost
    ui::WindowHandle pin_window() const override { return window_; }
    PinMenuSnapshot menu_snapshot() const override;
    void run_action(PinAction action) override;
    void show_status(core::BilingualText text) override;
    std::shared_ptr<const image::BgraImage> current_frame() const override { return current_; }
    float zoom() const override { return zoom_; }
    std::optional<annotation::Tool> annotation_tool() const override;
    core::Result<void> set_annotation_mode(bool on) override;
    core::Result<void> select_annotation_tool(annotation::Tool tool) override;
    core::Result<void> complete_local_fill() override;
    bool annotation_history_enabled() const override;
    annotation::AnnotationEditor* annotation_editor() override;
    void annotation_edited() override;
    void take_key(const ui::KeyDownEvent& key) override;

    // ---- state the action runner and the window code use
    ui::App& app() const override { return app_; }
    PinContext& context() const;
    ui::Window* window() const { return app_.window(window_); }
    const ui::FocusHandle& focus_handle() const { return focus_; }
    const std::shared_ptr<const image::BgraImage>& base() const { return base_; }

    // Replaces the shown image (an adjustment finished) and refreshes.
    void set_current(std::shared_ptr<const image::BgraImage> current);
    // Replaces the image before adjustments and the shown one together (a flatten, a restored
    // content snapshot).
    void set_content(std::shared_ptr<const image::BgraImage> base, std::shared_ptr<const image::BgraImage> current);
    // What the pin hands out (copy, save, drag-out, the record's snapshot): the current frame with
    // the annotation layer's drawing when it has one, also while the annotations are hidden
    // (hiding them only changes what the pin shows).
    std::shared_ptr<const image::BgraImage> output_frame() const;
    // What the pin shows (colour picking, text recognition): the drawing only while it is shown.
    std::shared_ptr<const image::BgraImage> shown_frame() const;
    // The annotation layer drew something new (or was replaced).
    void annotation_changed();

    // A change notice in the status bubble for 1.5 s (the wheel on a locked pin, a limit reached).
    void show_change_notice(const core::BilingualText& text);
    // Reads the wheel anchor setting again; a changed anchor starts the wheel's steps afresh.
    void reload_zoom_anchor();

    // Fields the dispatcher reads and writes directly.
    core::BilingualText status;
    float zoom_ = 1.0f;
    bool exact = false;
    std::uint8_t opacity = 255;
    bool locked = false;
    bool always_on_top = true;
    bool window_shadow = true;
    bool thumbnail = false;
    float zoom_before_thumbnail = 1.0f;
    bool click_through = false;
    bool annotations_shown = true;
    bool annotation_toolbar_shown = false;
    // The pointer draws with the annotation layer's tool (else it moves the pin).
    bool annotation_mode = false;
    bool output_job_running = false;
    bool image_processing_running = false;
    bool background_job_running = false;
    bool closing = false;
    settings::PinZoomAnchor zoom_anchor = settings::PinZoomAnchor::pointer;
    pin::WireAdjustments adjustments;
    PinAdjustmentHistory history;
    std::optional<std::filesystem::path> source_file;
    std::string title;
    // The finish frame around the content, clamped; none for a pin shown as its picture alone.
    std::optional<selection_finish::SelectionFinishStyle> finish;
    // What a framed pin put on screen: its tiles, shadow and the window's shape (pin_framed_view).
    std::unique_ptr<PinFramedPresentation> presentation;
    // The framed content no longer fits its window on the desktop and the window is being shrunk
    // to what does, or could not be; the failed window and desktop are not tried again.
    bool fitting_preview = false;
    std::optional<std::pair<platform::PhysicalRect, core::DesktopRect>> failed_fit;
    std::optional<PinRecordLink> record;
    std::optional<WindowGesture> gesture;
    // The last window gesture was a move that left its threshold square; the next left press
    // reads and clears it, and a double-click that follows such a move does not close the pin.
    bool moved_by_last_gesture = false;
    bool ignore_double_click = false;
    // What the last zoom about an anchor left for the next step; any other bounds change clears it.
    ZoomAnchorMemory zoom_anchor_memory;
    // Wheel notches not yet whole steps (touchpads send fractions): channel 3 with Ctrl (opacity),
    // 0 without (zoom).
    capture_view::WheelStepAccumulator wheel_steps;
    // The status bubble's timing, its wake-up and the fade's next frame.
    PinStatusBubble status_bubble;
    ui::Task status_wakeup;
    ui::Task status_fade_frame;
    // The pointer is over the pin, and where the hover chrome and the status detail show.
    bool pointer_inside = false;
    PinHoverZones hover;
    bool detail_hovered = false;
    // The accepted window rectangle until the native window has been moved to it, and the count
    // of accepted rectangles: only the newest one's move is made (pin_bounds).
    std::optional<platform::PhysicalRect> pending_bounds;
    std::uint64_t bounds_serial = 0;
    // The window's scale factor when the view last looked; 0 before the first look.
    float scale_seen = 0.0f;
    std::unique_ptr<PinChrome> chrome;
    // The workspace saves: the autosave's bookkeeping, the close and the writes under way
    // (pin_record_sync).
    std::shared_ptr<PinRecordQueue> record_queue;
    // Until when the locate badge ("在这里") shows.
    std::chrono::steady_clock::time_point here_badge_until{};
    // The control socket and heartbeat (pin_control), while the window holds its lease.
    std::shared_ptr<PinControlRuntime> control;
    PinColourPick colour_pick;
    // The recognised text over the image and the recognition under way (pin_recognition).
    PinOcrState ocr;
    // The pointer over the window (logical pixels); none while it is elsewhere.
    std::optional<ui::Point> pointer_at;
    // The annotations drawn on the pin; none until annotation mode is first entered.
    std::shared_ptr<PinAnnotationLayer> annotation;
    // A pointer gesture of the annotation layer is under way.
    bool annotation_drawing = false;
    // A pin handed over by a capture with its drawing: the full frozen capture behind the layer
    // and the description its stored document carries. None for other pins and once the drawing
    // was flattened into the image.
    std::shared_ptr<const pin::PinCaptureSource> capture_source;
    std::optional<pin::CaptureSourceMetadata> capture_metadata;
    // The contents before each flatten of the annotations, for undo and redo.
    PinSnapshotHistory<PinContentSnapshot> snapshots;
    // The drop shadow's edge windows; none when they could not be made.
    std::shared_ptr<PinShadow> shadow;
    PinTitleStrip title_strip;
    // The `pin_title_position` setting (0 below, 1 above), read once; 2 while unread.
    std::uint8_t title_position = 2;
    // The title input while it is open, and where it was drawn last (logical pixels).
    std::shared_ptr<toolbar::TextField> title_editor;
    std::optional<ui::Bounds> title_editor_bounds;

private:
    void on_key_down(const ui::KeyDownEvent& key, ui::EventContext& cx);
    // The pin's key handler; true when the key was used.
    bool handle_key(const ui::KeyDownEvent& key, ui::Window& window);
    void on_press_upkeep(const ui::MouseDownEvent& press, ui::EventContext& cx);
    void on_release_upkeep(const ui::MouseUpEvent& release, ui::EventContext& cx);
    void on_mouse_down(const ui::MouseDownEvent& press, ui::EventContext& cx);
    void on_mouse_move(const ui::MouseMoveEvent& move, ui::EventContext& cx);
    void on_mouse_up(const ui::MouseUpEvent& release, ui::EventContext& cx);
    void on_wheel(const ui::ScrollWheelEvent& wheel, ui::EventContext& cx);
    void on_modifiers(const ui::ModifiersChangedEvent& change, ui::EventContext& cx);
    void start_gesture(ui::Window& window, ui::Point at, WindowGesture::Mode mode, bool top_edge = false);
    void track_gesture(ui::Window& window, ui::Point at, ui::EventContext& cx);
    void finish_gesture(ui::Window& window, ui::Point at);
    void apply_gesture_rect(ui::Window& window, const platform::PhysicalRect& rect);
    // Hands the current state to the shadow and the title strip.
    void sync_companions(ui::Window& window);
    // The picture (with the drawing while it is shown), in its frame when the pin has one.
    std::vector<ui::Element> render_content_layer(ui::Window& window);
    // While a framed pin shrinks to fit the desktop: only its message, centred; Esc closes.
    ui::Element render_fitting_message(ui::Window& window);
    // The pointer in screen pixels.
    std::pair<double, double> screen_point(const ui::Window& window, ui::Point local) const;

    ui::App& app_;
    ui::WindowHandle window_;
    ui::FocusHandle focus_;
    std::shared_ptr<const image::BgraImage> base_;
    std::shared_ptr<const image::BgraImage> current_;
    ui::RenderImage shown_;
    // The annotation layer's drawing when it has one.
    ui::RenderImage annotated_;
    AltTapDetector alt_tap_;
    ui::Subscription activation_;
    std::unique_ptr<QAbstractNativeEventFilter> companion_watch_;
    // A sync of the shadow and the title strip is queued behind the frame being drawn.
    bool companions_queued_ = false;
};

// A new `pin_title_position` (0 below, 1 above) for every pin window of the process: each pin
// stores it when it had none or another, and only then redraws.
void broadcast_to_pin_views(std::uint8_t position, ui::App& app);

// A new wheel anchor for every pin window of the process: a pin whose copy differs takes it, starts
// its wheel steps afresh and redraws. Pins opened later start with it.
void broadcast_pin_zoom_anchor(ui::App& app, settings::PinZoomAnchor anchor);

} // namespace brivanta::pin_window
