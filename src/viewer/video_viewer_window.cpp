#include "viewer/video_viewer_window.hpp"

#include <memory>

#include "platform/window_system.hpp"
#include "ui/app.hpp"
#include "viewer/video_view.hpp"
#include "viewer/video_view_session.hpp"
#include "viewer/video_view_tree.hpp"

namespace brivanta::viewer {

namespace {

// The viewer's own window: its title follows the file; a request that named no file asks for one.
class VideoViewerWindow : public ui::View {
public:
    VideoViewerWindow(VideoView& view, clipboard::ClipboardKeeper clipboard)
        : view_(view), tree_(view, std::move(clipboard), [](ui::Window& window) { window.close(); }) {}

    ui::Element render(ui::Window& window) override {
        if (const std::string title = view_.title(); title != window.title()) window.set_title(title);
        if (!focused_) {
            window.focus(tree_.focus());
            focused_ = true;
            if (view_.queue().entries.empty()) tree_.ask_for_videos(window);
        }
        return tree_.render();
    }

private:
    VideoView& view_;
    VideoViewTree tree_;
    bool focused_ = false;
};

platform::PhysicalRect centred_bounds() {
    constexpr std::int32_t kWidth = 960, kHeight = 640;
    platform::PhysicalRect screen{0, 0, kWidth, kHeight};
    if (auto monitors = platform::window_system().monitors(); monitors && !monitors->empty()) screen = monitors->front().work_area;
    return {screen.x + (screen.width - kWidth) / 2, screen.y + (screen.height - kHeight) / 2, kWidth, kHeight};
}

}  // namespace

core::Result<void> open_video_viewer(const std::vector<std::filesystem::path>& paths, VideoViewerServices services) {
    BRIVANTA_TRY(auto queue, video::build_video_queue(paths));
    BRIVANTA_TRY(auto checker, video::start_video_file_checks());
    auto recent_file = services.recent_file;
    VideoView view(std::move(queue), std::move(checker), std::move(recent_file));
    // The first file is checked while the toolkit starts and the window maps.
    view.open_queue_entry();
    BRIVANTA_TRY(auto app, ui::App::create());
    std::optional<core::Error> failed;
    ui::Task tick;
    app->run([&](ui::App& running) {
        ui::WindowOptions options;
        options.bounds = centred_bounds();
        options.title = view.title();
        auto shown = std::make_shared<VideoViewerWindow>(view, std::move(services.clipboard));
        auto opened = running.open_window(options, [shown](ui::Window&) { return shown; });
        if (!opened) {
            failed = std::move(opened).error();
            running.quit();
            return;
        }
        tick = run_video_view_session(running, *opened, view, [&running] { running.quit(); });
    });
    tick.cancel();
    // Cancelled before the app's background work is waited for with it.
    view.close();
    app.reset();
    // A change of the recent-videos file still running is finished before the process ends.
    video::await_recent_video_changes();
    if (failed) return std::unexpected(std::move(*failed));
    return {};
}

}  // namespace brivanta::viewer
