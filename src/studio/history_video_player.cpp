/*
 * Wraps the viewer's embedded video view in the player interface the main window draws, passing
 * rendering and focus questions straight through to that view.
 */
#include "studio/history_video_player.hpp"

#include "viewer/video_view_embedded.hpp"

namespace brivanta::studio {

namespace {

class EmbeddedPlayer final : public main_window::HistoryVideoPlayer {
public:
    explicit EmbeddedPlayer(std::shared_ptr<viewer::EmbeddedVideoView> view) : view_(std::move(view)) {}
    ui::Element render(ui::Window& window) override { return view_->render(window); }
    bool holds_focus(const ui::Window& window) const override { return view_->holds_focus(window); }

private:
    std::shared_ptr<viewer::EmbeddedVideoView> view_;
};

}  // namespace

main_window::OpenHistoryVideoPlayer embedded_history_video_player() {
    return [](const std::filesystem::path& path,
              ui::Window& window) -> core::Result<std::shared_ptr<main_window::HistoryVideoPlayer>> {
        // A video that cannot be opened returns its error here, before any player is built around
        // it.
        BRIVANTA_TRY(auto view, viewer::open_embedded_video(path, window));
        return std::make_shared<EmbeddedPlayer>(std::move(view));
    };
}

}  // namespace brivanta::studio
