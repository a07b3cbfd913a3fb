/*
 * Hosts the full viewer tree over another window and ties its life to that window's session.
 * Opening queues one file and starts its check before the popup is built; from then on the tree
 * draws the view and a press brings the focus back to it. Closing marks the view as no longer
 * alive, which the focus code respects.
 */
#include "viewer/video_view_popup.hpp"

#include <span>

#include "ui/app.hpp"
#include "viewer/video_view_session.hpp"

namespace brivanta::viewer {

// The tree and the session refer to *view_, so it must stay the first member. The session's
// callback may follow an explicit close(), which is harmless because the view closes once.
PopupVideoView::PopupVideoView(std::unique_ptr<VideoView> view, ui::Window& host, clipboard::ClipboardKeeper clipboard,
                               std::function<void(ui::Window&)> dismissed)
    : view_(std::move(view)), tree_(*view_, std::move(clipboard), std::move(dismissed)),
      session_(run_video_view_session(host.app(), host.handle(), *view_, [this] { view_->close_popup(); })) {}

ui::Element PopupVideoView::render() {
    // A press anywhere on the popup keeps the keys in it.
    return ui::div()
        .id_as("video-popup")
        .w(ui::Length::full())
        .h(ui::Length::full())
        .min_w(ui::Length::px(0))
        .min_h(ui::Length::px(0))
        .flex_col()
        .child(tree_.render())
        .on(ui::EventType::mouse_down, [this, keep = shared_from_this()](const ui::InputEvent&, ui::EventContext& cx) {
            focus(cx.window());
        });
}

void PopupVideoView::focus(ui::Window& window) {
    // Handlers of the last frame can still run after closing; without this test a late press would
    // take the focus back from the host.
    if (view_->alive()) window.focus(tree_.focus());
}

core::Result<std::shared_ptr<PopupVideoView>> open_popup_video(const std::filesystem::path& path, ui::Window& window,
                                                               clipboard::ClipboardKeeper clipboard,
                                                               std::optional<std::filesystem::path> recent_file,
                                                               std::function<void(ui::Window&)> dismissed) {
    BRIVANTA_TRY(auto queue, video::build_video_queue(std::span(&path, 1)));
    BRIVANTA_TRY(auto checker, video::start_video_file_checks());
    auto view = std::make_unique<VideoView>(std::move(queue), std::move(checker), std::move(recent_file), VideoViewMode::Popup);
    view->open_queue_entry();
    return std::make_shared<PopupVideoView>(std::move(view), window, std::move(clipboard), std::move(dismissed));
}

}  // namespace brivanta::viewer
