#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture_view/capture_view.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "platform/pointer_state.hpp"
#include "vector/pencil_samples.hpp"
#include "settings/settings_record.hpp"

// What the capture view asks of the window that hosts it: redraws, closing, the clipboard, the
// background jobs and the system pointer. The capture window implements it over the UI layer;
// tests implement it with a recorder.
namespace brivanta::capture_view {

struct PinHandoffRequest;
struct LivePinStart;

class CaptureHost {
public:
    virtual ~CaptureHost() = default;
    virtual void redraw() = 0;
    // The capture ends: the window goes at the next turn of the event loop.
    virtual void close_window() = 0;
    // Whether a copied output ends the window (a capture) or it stays for more editing (the image
    // editor, where copying is one step among others).
    virtual bool keeps_open_after_copy() const { return false; }
    // Puts the image on the clipboard with its place on the desktop (global pixels).
    virtual core::Result<void> copy_image(const image::BgraImage& image, const core::DesktopRect& placement) = 0;
    // Puts text on the clipboard.
    virtual core::Result<void> copy_text(const std::string& text) = 0;
    // Puts text and its HTML form (a table) on the clipboard as one copy.
    virtual core::Result<void> copy_text_and_html(const std::string& text, const std::string& html) = 0;
    // Adds the finished image to the capture history (nothing while the history setting is off).
    virtual core::Result<void> add_to_history(const image::BgraImage& image) = 0;
    // Remembers the selection as the last capture region; failures are ignored.
    virtual void remember_last_region(const core::DesktopRect& region) = 0;
    // Starts a save of the image in the background: with the save panel when the host has one,
    // else with the stored save rules, stopping when `cancel` fires. The outcome comes back
    // through `capture_save_finished`.
    virtual void start_save(image::BgraImage image, bool with_panel, core::CancelToken cancel) = 0;
    // Asks the resident program to show `text` as a quick toast over `screen` (global pixels);
    // false when it could not be asked or did not take it.
    virtual bool show_quick_toast(const std::string& text, const core::DesktopRect& screen) = 0;
    // Hides the window and re-freezes the desktop in the background; the result comes back
    // through `apply_capture_refresh`.
    virtual void start_refresh(const RefreshJob& job) = 0;
    // Shows the window again (topmost, focused) after a refresh ended.
    virtual void show_again() = 0;
    // The pin command: the host runs `hand_capture_to_pin` with its identity.
    virtual void start_pin() = 0;
    // Opens a pin over the hand-over's content; the pin's first-show report comes back through
    // `finish_capture_pin_handoff`.
    virtual core::Result<void> open_pin(const PinHandoffRequest& request) = 0;
    // Starts a long capture of `area` (global pixels) in this process, where it outlives the
    // capture window; hosts without long capture refuse.
    virtual core::Result<void> open_long_capture(const core::DesktopRect& area) {
        (void)area;
        return core::Error::unavailable({"此功能尚未构建", "This feature is not built yet"});
    }
    // Opens the recording control window beside `area` (global pixels) in this process, where
    // it outlives the capture window; hosts without recording refuse.
    virtual core::Result<void> open_recording(const core::DesktopRect& area) {
        (void)area;
        return core::Error::unavailable({"此功能尚未构建", "This feature is not built yet"});
    }
    // The live window pin command: the host runs `start_live_window_pin` with its identity.
    virtual void start_live_window_pin() = 0;
    // Opens a live pin of the source window over the selection; on success the pin stands on its
    // own and the capture may end.
    virtual core::Result<void> open_live_pin(const LivePinStart& start) = 0;
    // Opens a picture the picture translation service sent back, for the selection at
    // `placement`, in the image editor; on success the capture may end.
    virtual core::Result<void> open_translated_picture(image::BgraImage picture, const core::DesktopRect& placement) {
        (void)picture;
        (void)placement;
        return core::Error::unavailable({"图片编辑器尚未构建，译图未打开", "The image editor is not built yet; the translated picture was not opened"});
    }
    // Reads the text of the selection, or of the hovered control or window without one, from the
    // applications in the background; the outcome shows in the status line.
    virtual void start_text_capture() = 0;
    virtual void release_pointer_capture() = 0;
    // A grip drag of the toolbar ends where it stands: the place it reached is the toolbar's.
    virtual void end_toolbar_drag() = 0;
    // The toolbar forgets where it was dragged and follows the selection again.
    virtual void reset_toolbar_placement() = 0;
    // Before an area exists: the wheel over the hovered window walks its control layers by
    // `notches`; true when it was taken.
    virtual bool step_control_layer(float notches) = 0;
    // The process's theme follows `theme` (just stored); answers whether it is light now.
    virtual bool apply_theme(settings::Theme theme) = 0;
    // The system pointer in global pixels, and moving it.
    virtual core::Result<core::Point<std::int32_t>> cursor_position() = 0;
    virtual core::Result<void> move_cursor(core::Point<std::int32_t> point) = 0;
    // Moves the view's pointer pixel to the system pointer and refreshes what it hovers; false
    // when the pointer cannot be read or lies off the canvas (the pixel then stays).
    virtual bool sync_pointer_from_cursor() = 0;
    // Whether the window is the foreground window with the keyboard focus.
    virtual bool window_focused() = 0;
    // The mouse buttons held now.
    virtual core::Result<platform::PointerButtons> pointer_buttons() = 0;
    // Whether a press on the canvas holds the pointer for the view (until its release).
    virtual bool holds_pointer_capture() = 0;
    // Whether the window's client area lies exactly over `rect` (global pixels).
    virtual bool window_covers(const core::DesktopRect& rect) = 0;
    // What the window last presented (its present serial and size properties); none while the
    // window's logical size times its scale factor is not the canvas size.
    virtual std::optional<PresentedFrame> presented_frame() = 0;
    // The positions a Pen stroke passed through up to this move (device pixels of the window, the
    // current one last): the pointer history the window system kept since the cursor's last
    // sample (`vector::gather_pen_samples`).
    virtual std::vector<core::PointF> gather_pen_samples(vector::PenSampleCursor& cursor, core::PointF position,
                                                         std::uint32_t time_ms) = 0;
};

}  // namespace brivanta::capture_view
