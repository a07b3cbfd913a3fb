#pragma once

#include <span>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "capture/capture_mode.hpp"
#include "capture/freeze.hpp"
#include "capture/prepared_capture.hpp"
#include "settings/quick_action.hpp"

namespace brivanta::capture {

class CaptureSessionLock;

// What the capture window receives from the run.
struct CaptureWindowInput {
    std::shared_ptr<CaptureSessionLock> session;
    PreparedCapture prepared;
    ActiveWindowRect active_window;
    CaptureRunMode mode = CaptureRunMode::Normal;
    std::optional<settings::QuickActionRecipe> quick_action;
    // Where the window leaves its text when the capture cannot go on.
    CaptureErrorText* error = nullptr;
    std::int64_t start_qpc = 0;
    bool trace = false;
};

// The capture window's side of the run: builds the window over the prepared capture, takes over
// from the first surface (`session->try_claim()` first, so the surface no longer gives the session
// back), and runs the UI until the capture ends.
class CaptureWindowHost {
public:
    virtual ~CaptureWindowHost() = default;
    virtual core::Result<void> run(CaptureWindowInput input) = 0;
    // Called on the UI thread once the first surface shows, while the freeze thread still reads
    // the desktop back: the host may bring its UI framework up now, so that the window opens as
    // soon as the frozen pixels are there. A failure here is left for `run` to meet and report.
    virtual void prepare() {}
    // The run ended without `run` taking what `prepare` made: drop it, on the UI thread.
    virtual void discard_prepared() {}
};

struct CaptureRunRequest {
    bool fullscreen = false;
    bool all_screens = false;
    CaptureRunMode mode = CaptureRunMode::Normal;
    std::uint32_t quick_code = 0;
};

// What a finished run leaves for the start-up surface self-test's exit checks.
struct CaptureRunExit {
    bool window_session_entered = false;  // the capture window claimed the session
    bool surface_started = false;
    bool surface_closed = false;  // the surface ended and its window thread was joined
};

// Everything the run takes from its process, passed in by the program entry.
struct CaptureRunContext {
    std::filesystem::path runtime_dir;
    grab::CaptureSwitches switches;
    bool trace = false;                             // BRIVANTA_STARTUP_TRACE present
    std::optional<std::string> startup_serial;      // BRIVANTA_STARTUP_SERIAL
    std::optional<std::string> startup_surface;     // BRIVANTA_STARTUP_SURFACE
    bool dxgi_backend = false;                      // BRIVANTA_CAPTURE_BACKEND is "dxgi"
    // The data directory whose quick actions hold the stored "capture" action; none: the default.
    std::optional<std::filesystem::path> data_dir;
    // The direct capture-started notice to the resident program (WM_APP+11); may be empty.
    std::function<void()> notify_resident_capture_started;
    FreezeServices services;
    // Null until this program has a capture window: the run then ends with the first surface.
    CaptureWindowHost* window_host = nullptr;
    // Filled in when the run ends, for a caller that checks how it ended; may be null.
    CaptureRunExit* exit = nullptr;
};

// The error of a second self-test capture while a session runs.
inline constexpr char kSessionBusyText[] = "已有截图会话，无法运行界面测试";

// The freeze task ended by an exception.
inline constexpr char kFreezeTaskPanicText[] = "屏幕冻结任务异常退出";

// The quick action the capture window runs: a decoded recipe unchanged; none without one outside
// a plain capture; in a plain capture without one, the enabled, valid stored action "capture"
// (from `stored`, when given) else the default (one step, copy), with its source taken from the
// flags (all screens, else screen, else region) and the edit flag set.
std::optional<settings::QuickActionRecipe> effective_quick_action(
    const CaptureRunRequest& request, std::optional<settings::QuickActionRecipe> decoded,
    const std::optional<std::vector<settings::QuickAction>>& stored);

// The foreground window's frame for a quick action capturing the window (source 4): the window
// as the user sees it placed (a client-side decorated window without its drawn shadow, else the
// client area grown by the window manager's frame), when it is listed, visible and not empty;
// not valid for every other source or when there is no foreground window.
ActiveWindowRect active_window_rect_for(const std::optional<settings::QuickActionRecipe>& recipe,
                                        platform::NativeWindow foreground,
                                        std::span<const platform::TopLevelWindow> windows);

// Performs one capture in this process: claims the session (another capture running: success
// at once in a plain capture, an error in a self-test), tells the resident program, freezes the
// desktop on "brivanta-freeze" beside the UI start, lets the first surface show the frozen desktop
// as early as possible, and runs the capture window until the capture ends. The session is
// released on every way out.
core::Result<void> run_capture_session(const CaptureRunRequest& request, const CaptureRunContext& context);

}  // namespace brivanta::capture
