#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "clipboard/clipboard_write.hpp"
#include "core/error.hpp"
#include "ui/element.hpp"
#include "ui/executor.hpp"
#include "ui/window.hpp"
#include "viewer/video_view.hpp"
#include "viewer/video_view_tree.hpp"

// The video viewer as a popup over another window: the full viewer, playing on opening. Escape
// and Ctrl+W ask the host to dismiss it, and no key passes through it to the host.
namespace brivanta::viewer {

class PopupVideoView : public std::enable_shared_from_this<PopupVideoView> {
public:
    // `dismissed`: the host's answer to Escape and Ctrl+W, which closes the popup.
    PopupVideoView(std::unique_ptr<VideoView> view, ui::Window& host, clipboard::ClipboardKeeper clipboard,
                   std::function<void(ui::Window&)> dismissed);
    PopupVideoView(const PopupVideoView&) = delete;
    PopupVideoView& operator=(const PopupVideoView&) = delete;

    // "video-popup" around the viewer's tree, which keeps the popup alive for the handlers of
    // the last frame.
    ui::Element render();
    // While the popup is alive, the host window's keyboard focus goes to it.
    void focus(ui::Window& window);
    // Ends the popup: its video, jobs and ticks; a second call does nothing.
    void close() { view_->close_popup(); }
    bool alive() const { return view_->alive(); }

private:
    std::unique_ptr<VideoView> view_;
    VideoViewTree tree_;
    ui::Task session_;
};

// `path` in a popup attached to `window`, its check already started. `recent_file`: the
// recent-videos file the popup records what it played in, none when the data folder is unusable.
core::Result<std::shared_ptr<PopupVideoView>> open_popup_video(const std::filesystem::path& path, ui::Window& window,
                                                               clipboard::ClipboardKeeper clipboard,
                                                               std::optional<std::filesystem::path> recent_file,
                                                               std::function<void(ui::Window&)> dismissed);

}  // namespace brivanta::viewer
