#pragma once

#include <functional>

#include "ui/app.hpp"
#include "ui/executor.hpp"
#include "viewer/video_view.hpp"

namespace brivanta::viewer {

// Ticks `view` every 16 ms on the UI thread while `window` is open and draws the window again
// when the tick changed something; a minimised window pauses what plays. Once the window is gone
// or closing, `window_gone` runs and the ticks stop; they stop too once the view is no longer
// alive (a closed popup) and when the task is cancelled.
ui::Task run_video_view_session(ui::App& app, ui::WindowHandle window, VideoView& view,
                                std::function<void()> window_gone = {});

}  // namespace brivanta::viewer
