#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "capture_view/capture_action.hpp"
#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "core/bilingual_text.hpp"

// The one function every command of the capture window ends in: the gates that decide whether an
// action may run now, the common preparation, and the handlers of the actions this window has.
namespace brivanta::capture_view {

void dispatch_capture_action(CaptureView& view, const CaptureAction& action, CaptureHost& host);

// A frozen desktop for a refresh: the layers in canvas pixels, the screens and the desktop bounds.
struct RefreshedCapture {
    render::SceneSource source;
    std::vector<PixelRect> screens;
    core::DesktopRect desktop;
    std::optional<CursorOverlay> cursor_overlay;
    std::vector<platform::TopLevelWindow> window_list;
};

// The refresh's result, applied only when `job` is still the view's running refresh; the area, the
// annotations, the tool and the styles stay, only the image under them changes.
void apply_capture_refresh(CaptureView& view, core::Result<RefreshedCapture> result, const RefreshJob& job,
                           const core::DesktopRect& current_desktop, CaptureHost& host);

// Esc while a refresh runs: the capture is kept.
void cancel_capture_refresh(CaptureView& view, CaptureHost& host);

// Whether the refresh command may start now.
bool capture_refresh_allowed(const CaptureView& view);

}  // namespace brivanta::capture_view
