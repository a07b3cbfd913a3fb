/*
 * Wraps the viewer's popup video view in the popup interface of the History page, with an opener
 * that carries the clipboard keeper and recent file from one opening to the next.
 */
#include "studio/history_video_popup.hpp"

#include "viewer/video_view_popup.hpp"

namespace brivanta::studio {

namespace {

class PopupPlayer final : public main_window::HistoryVideoPopup {
public:
    explicit PopupPlayer(std::shared_ptr<viewer::PopupVideoView> view) : view_(std::move(view)) {}
    ui::Element render(ui::Window&) override { return view_->render(); }
    void focus(ui::Window& window) override { view_->focus(window); }
    void close() override { view_->close(); }

private:
    std::shared_ptr<viewer::PopupVideoView> view_;
};

}  // namespace

main_window::OpenHistoryVideoPopup popup_history_video(clipboard::ClipboardKeeper clipboard,
                                                       std::optional<std::filesystem::path> recent_file) {
    return [clipboard = std::move(clipboard), recent_file = std::move(recent_file)](
               const std::filesystem::path& path, ui::Window& window,
               std::function<void(ui::Window&)> dismissed) -> core::Result<std::shared_ptr<main_window::HistoryVideoPopup>> {
        // The keeper and the recent file stay in the opener for its next call, so they are not
        // moved; `dismissed` belongs to this popup alone and is.
        BRIVANTA_TRY(auto view, viewer::open_popup_video(path, window, clipboard, recent_file, std::move(dismissed)));
        return std::make_shared<PopupPlayer>(std::move(view));
    };
}

}  // namespace brivanta::studio
