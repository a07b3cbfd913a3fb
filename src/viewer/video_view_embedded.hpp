#pragma once

#include <filesystem>
#include <memory>

#include "core/error.hpp"
#include "ui/element.hpp"
#include "ui/executor.hpp"
#include "ui/window.hpp"
#include "viewer/video_surface.hpp"
#include "viewer/video_view.hpp"

// A video view inside a pane of another window, such as a recording's preview on the History
// page: muted and paused at the start, drawn as the picture, the seek bar, one row of three
// buttons, the time and a status line. It ticks with its host window and lets its video go when
// that window closes or the view is dropped; it never changes the host's title.
namespace brivanta::viewer {

class EmbeddedVideoView : public std::enable_shared_from_this<EmbeddedVideoView> {
public:
    EmbeddedVideoView(std::unique_ptr<VideoView> view, ui::Window& host);
    EmbeddedVideoView(const EmbeddedVideoView&) = delete;
    EmbeddedVideoView& operator=(const EmbeddedVideoView&) = delete;

    // "video-embedded": keys first through the view's embedded filter, a press focuses the view.
    // The tree keeps the view alive, so that a host dropping it between two frames leaves the
    // handlers of the last frame something to call.
    ui::Element render(ui::Window& window);
    // Whether the view holds the host window's keyboard focus.
    bool holds_focus(const ui::Window& window) const { return surface_.focus().is_focused(window); }

private:
    std::unique_ptr<VideoView> view_;
    VideoSurface surface_;
    ui::Task session_;
};

// The one file at `path` in an embedded view attached to `window`, its check already started;
// the error says why no view could be made.
core::Result<std::shared_ptr<EmbeddedVideoView>> open_embedded_video(const std::filesystem::path& path, ui::Window& window);

}  // namespace brivanta::viewer
