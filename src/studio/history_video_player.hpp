#pragma once

#include "main_window/history_video_player.hpp"

namespace brivanta::studio {

// The History page's recording player: the video viewer's embedded view, which the main window
// cannot include itself.
main_window::OpenHistoryVideoPlayer embedded_history_video_player();

}  // namespace brivanta::studio
