#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/bilingual_text.hpp"
#include "image/bgra_image.hpp"
#include "pin_window/pin_action.hpp"
#include "pin_window/pin_annotation.hpp"
#include "pin_window/pin_colour_pick.hpp"
#include "pin_window/pin_context.hpp"
#include "pin_window/pin_host.hpp"
#include "pin_window/state/pin_ocr_state.hpp"
#include "pin_window/pin_shadow.hpp"
#include "pin_window/pin_view_setup.hpp"
#include "pin_window/state/pin_annotations.hpp"
#include "pin_window/state/pin_click_guard.hpp"
#include "pin_window/state/pin_content.hpp"
#include "pin_window/state/pin_jobs.hpp"
#include "pin_window/state/pin_mode.hpp"
#include "pin_window/state/pin_placement.hpp"
#include "pin_window/state/pin_presentation.hpp"
#include "pin_window/state/pin_status.hpp"
#include "pin_window/state/pin_title_state.hpp"
#include "pin_window/state/pin_window_flags.hpp"
#include "pin_window/state/pin_workspace_link.hpp"
#include "ui/app.hpp"
#include "ui/window.hpp"

class QAbstractNativeEventFilter;

// The view that fills a pin window: its parts (each the owner of its state), its drawing and its
// input handlers. Every change runs on the UI thread.
namespace brivanta::pin_window {

class PinView final : public ui::View, public PinHost, public std::enable_shared_from_this<PinView> {
public:
    // The root element: it holds the focus and the pointer during drags.
    static constexpr std::string_view kRootId = "pin-image-root";

    PinView(ui::App& app, PinViewSetup setup);
    ~PinView() override;

    // Called once the window exists: the chrome, the control state.
    void attach(ui::Window& window);
    // Called once the window's first frame is on screen: the shadow and the title strip, and the
    // watch that keeps them with the window as it moves, resizes, shows and hides.
    void set_up_companions(ui::Window& window);

    ui::Element render(ui::Window& window) override;

    // PinHost
    ui::WindowHandle pin_window() const override { return window_; }
    PinMenuSnapshot menu_snapshot() const override;
    void run_action(PinAction action) override;
    void show_status(core::BilingualText text) override;
    std::shared_ptr<const image::BgraImage> current_frame() const override { return content_.current(); }
    float zoom() const override { return presentation_.zoom(); }
    std::optional<annotation::Tool> annotation_tool() const override;
    core::Result<void> set_annotation_mode(bool on) override;
    core::Result<void> select_annotation_tool(annotation::Tool tool) override;
    core::Result<void> complete_local_fill() override;
    bool annotation_history_enabled() const override;
    annotation::AnnotationEditor* annotation_editor() override;
    void annotation_edited() override;
    void take_key(const ui::KeyDownEvent& key) override;

    ui::App& app() const override { return app_; }
    PinContext& context() const;
    ui::Window* window() const { return app_.window(window_); }
    const ui::FocusHandle& focus_handle() const { return focus_; }
    const std::shared_ptr<const image::BgraImage>& base() const { return content_.base(); }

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

    // The pin's parts. Each owns its state and the operations on it; nothing outside the pin
    // window's folder changes them except through those operations.
    PinMode& mode() { return mode_; }
    const PinMode& mode() const { return mode_; }
    PinJobs& jobs() { return jobs_; }
    const PinJobs& jobs() const { return jobs_; }
    PinContent& content() { return content_; }
    const PinContent& content() const { return content_; }
    PinAnnotations& annotations() { return annotations_; }
    const PinAnnotations& annotations() const { return annotations_; }
    PinPresentation& presentation() { return presentation_; }
    const PinPresentation& presentation() const { return presentation_; }
    PinWindowFlags& flags() { return flags_; }
    const PinWindowFlags& flags() const { return flags_; }
    PinPlacement& placement() { return placement_; }
    const PinPlacement& placement() const { return placement_; }
    PinStatus& status() { return status_; }
    const PinStatus& status() const { return status_; }
    PinClickGuard& click_guard() { return click_guard_; }
    const PinClickGuard& click_guard() const { return click_guard_; }
    PinWorkspaceLink& link() { return link_; }
    const PinWorkspaceLink& link() const { return link_; }
    PinTitleState& title() { return title_; }
    const PinTitleState& title() const { return title_; }
    // The recognised text over the image and the recognition under way (pin_recognition).
    PinOcrState& ocr() { return ocr_; }
    const PinOcrState& ocr() const { return ocr_; }
    // The chrome the program's factory made (none without one), and the drop shadow's edge
    // windows (none when they could not be made).
    PinChrome* chrome() const { return chrome_.get(); }
    PinShadow* shadow() const { return shadow_.get(); }

private:
    void on_key_down(const ui::KeyDownEvent& key, ui::EventContext& cx);
    // The pin's key handler; true when the key was used. After the chrome and the recognised text,
    // the mode decides where a key goes.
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
    PinMode mode_;
    PinJobs jobs_;
    PinContent content_;
    PinAnnotations annotations_;
    PinPresentation presentation_;
    PinWindowFlags flags_;
    PinPlacement placement_;
    PinStatus status_;
    PinClickGuard click_guard_;
    PinWorkspaceLink link_;
    PinTitleState title_;
    PinOcrState ocr_;
    std::unique_ptr<PinChrome> chrome_;
    std::shared_ptr<PinShadow> shadow_;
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
// takes it when it had none or another, and only then redraws.
void broadcast_to_pin_views(std::uint8_t position, ui::App& app);

// A new wheel anchor for every pin window of the process: a pin whose copy differs takes it, starts
// its wheel steps afresh and redraws. Pins opened later start with it.
void broadcast_pin_zoom_anchor(ui::App& app, settings::PinZoomAnchor anchor);

} // namespace brivanta::pin_window
