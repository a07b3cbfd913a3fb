#pragma once

#include <functional>
#include <memory>

#include "clipboard/clipboard_write.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"
#include "viewer/video_view.hpp"

// The video viewer's full tree, in its own window or as a popup over another: the header with
// its strips, the player area, the audio menu and the GIF panel, the bottom bar and the status
// line, and the dialogs and background jobs its controls start. It leaves the window's title to
// the window.
namespace brivanta::viewer {

class VideoViewTree {
public:
    // `close`: what the view's close key asks of its host (Ctrl+W, and Escape in a popup).
    VideoViewTree(VideoView& view, clipboard::ClipboardKeeper clipboard, std::function<void(ui::Window&)> close);
    ~VideoViewTree();
    VideoViewTree(const VideoViewTree&) = delete;
    VideoViewTree& operator=(const VideoViewTree&) = delete;

    // "video-view", carrying the view's focus handle.
    ui::Element render();
    const ui::FocusHandle& focus() const;
    // The file dialog for videos, as the header's "Open video" asks for it.
    void ask_for_videos(ui::Window& window);

private:
    class Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace brivanta::viewer
