#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <optional>

#include "capture/capture_run.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/live_pin_handover.hpp"
#include "capture_view/pin_handover.hpp"
#include "clipboard/clipboard_write.hpp"
#include "core/environment.hpp"
#include "grab/capture_switches.hpp"
#include "grab/cursor.hpp"
#include "settings/preferences.hpp"
#include "settings/quick_action_recipe.hpp"
#include "ui/app.hpp"

// The capture window's side of a capture run: a frameless, topmost window over the exact
// rectangle of the frozen desktop, taking over from the first surface, driving a `CaptureView`.
namespace brivanta::capture_window {

// Opens a pin window over the content in this process's UI app, where it outlives the capture
// window, and calls `report` on the UI thread once the pin showed (or failed). The pin windows are
// another subsystem's, wired in by the program; without an opener the pin command says so and the
// capture is kept.
using PinOpener = std::function<core::Result<void>(ui::App& app, const capture_view::PinHandoffRequest& request,
                                                   capture_view::PinReport report)>;

// Opens a live pin in this process's UI app, where it outlives the capture window. The live pin
// windows are another subsystem's, wired in by the program; without an opener the command says
// so and the capture is kept.
using LivePinOpener = std::function<core::Result<void>(ui::App& app, const capture_view::LivePinStart& start)>;

// Starts a long capture of an area (global pixels) in this process's UI app, where it outlives
// the capture window; wired in by the program.
using LongCaptureOpener = std::function<core::Result<void>(ui::App& app, const core::DesktopRect& area)>;

struct CaptureWindowServices {
    // The data directory (settings, save rules, last region); none when it cannot be resolved.
    std::optional<std::filesystem::path> data_dir;
    settings::SettingsPlaces places;
    grab::CaptureSwitches switches;
    PinOpener open_pin;
    LivePinOpener open_live_pin;
    LongCaptureOpener open_long_capture;
    // Opens the recording control window beside an area; the same form as the long capture's.
    LongCaptureOpener open_recording;
    // The resident program, which keeps a copy once this process ends; none: a background owner.
    clipboard::ResidentClipboard* resident_clipboard = nullptr;
    // Asks the resident program to show a quick toast over a screen (global pixels); none, or
    // false: no resident took it.
    std::function<bool(const std::string&, const core::DesktopRect&)> show_quick_toast;
    // The UI framework's legacy-bounds switch (BRIVANTA_UI_LEGACY_BOUNDS is "1"): the window is
    // created at the desktop's rectangle at once instead of small first.
    bool legacy_bounds = false;
    // BRIVANTA_PIN_HANDOFF_QA is "1": each hand-over to a pin writes its trace record.
    bool pin_handoff_qa = false;
    // The program's environment, for the recognition engine and its click trace.
    core::Environment environment;
    // Told each presentation status of a recognised result as the click trace writes it (one
    // status line each); none: only the trace itself is written.
    std::function<void(std::string_view)> ocr_click_trace;
    // An editor of an image file saves beside that file instead (a copy, never over it), on a
    // worker; none, and an editor of a picture without a file: the save rules and the save panel.
    std::function<core::Result<core::BilingualText>(const image::BgraImage&, const std::filesystem::path& source,
                                                    const core::CancelToken&)>
        save_copy;
    // Once an image editor window closed and no other is open: whether the process may end (the
    // program's other windows, pins, may keep it); none: it ends.
    std::function<bool(ui::App&)> process_may_end;
    // The customisation self-test (capture mode 7), wired in by the program: started once the
    // capture window's first frame showed, with the cell whose text the run ends with.
    std::function<void(ui::Window&, capture::CaptureErrorText&)> customization_smoke;
};

// The capture window's title: the product's display name and the name of the UI framework.
inline constexpr const char* kCaptureWindowTitle = "Lumetra · Qt";

// The captured pointer as an overlay in canvas pixels: its image placed at the hot spot; none when
// it was not copied or does not lie wholly on the desktop.
std::optional<capture_view::CursorOverlay> cursor_overlay_of(const std::optional<grab::CursorSnapshot>& snapshot,
                                                             const core::DesktopRect& desktop);

// The status notice of a quick source that could not give an area (the last region, the current
// window); none for the other sources.
std::optional<core::BilingualText> unavailable_source_notice(const std::optional<settings::QuickActionRecipe>& recipe);

class CaptureWindowRunner final : public capture::CaptureWindowHost {
public:
    explicit CaptureWindowRunner(CaptureWindowServices services) : services_(std::move(services)) {}
    core::Result<void> run(capture::CaptureWindowInput input) override;
    // Creates the app (Qt's display connection and platform plugin) ahead of the window.
    void prepare() override;
    void discard_prepared() override;

private:
    CaptureWindowServices services_;
    std::unique_ptr<ui::App> early_app_;
};

}  // namespace brivanta::capture_window
