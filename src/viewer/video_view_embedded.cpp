/*
 * Shows a single video in a pane of a host window and lets its handlers drive a VideoView. The
 * factory queues the one file and starts its check, then the constructor attaches a session that
 * works on the same view. Rendering reads the view's current state afresh for labels, times and
 * status, while clicks and keys change that state and ask the window for a redraw. The view must
 * be owned by a shared_ptr before it is first rendered, because its handlers keep it alive through
 * shared_from_this.
 */
#include "viewer/video_view_embedded.hpp"

#include <span>

#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"
#include "ui/app.hpp"
#include "viewer/video_view_session.hpp"

namespace brivanta::viewer {

namespace {

// The click is stopped here so that handlers further out don't act on it as well. The refresh
// comes after the callback, so the next frame draws the state the callback left, such as "Pause"
// turned into "Play".
ui::Element button(const char* id, std::string label, bool active, const theme::ThemePalette& palette,
                   std::function<void(ui::Window&)> click) {
    return ui::div()
        .id_as(id)
        .padding(ui::Edges::xy(8, 3))
        .rounded(ui::Corners::all(4))
        .border(ui::Edges::all(1))
        .border_color(ui::rgb(palette.border))
        .bg(active ? ui::rgb(palette.selected) : ui::rgba(0))
        .hover_bg(ui::rgb(palette.hover))
        .cursor(ui::CursorKind::pointing_hand)
        .font_size(12)
        .child(ui::text(std::move(label)).no_wrap())
        .on_click([click = std::move(click)](const ui::MouseUpEvent&, ui::EventContext& cx) {
            cx.stop_propagation();
            click(cx.window());
            cx.window().refresh();
        });
}

}  // namespace

// Member order matters: the surface and the session both refer to *view_, so view_ is declared
// first and, as members are destroyed in reverse, outlives them. The session's callback unloads
// the view rather than closing it as a popup does, so the view could still take a new queue.
EmbeddedVideoView::EmbeddedVideoView(std::unique_ptr<VideoView> view, ui::Window& host)
    : view_(std::move(view)), surface_(*view_, ui::FocusHandle()),
      session_(run_video_view_session(host.app(), host.handle(), *view_, [this] { view_->unload(); })) {}

ui::Element EmbeddedVideoView::render(ui::Window& window) {
    const auto& palette = theme::theme_palette(window.app());
    VideoView& view = *view_;
    const video::PlayerPosition at = view.position();
    // Playing is tested first, so "Replay" appears only for a video that stands at its end and
    // isn't playing; a pause midway gives "Play".
    const std::string play(view.playing()  ? settings::pick_ui_text("暂停", "Pause")
                           : view.at_end() ? settings::pick_ui_text("重播", "Replay")
                                           : settings::pick_ui_text("播放", "Play"));
    // Unlike the window's button, a silent volume that is not muted still says "Sound".
    const std::string sound(view.muted() ? settings::pick_ui_text("静音", "Muted") : settings::pick_ui_text("声音", "Sound"));
    ui::Element bottom =
        ui::div()
            .flex_col()
            .border(ui::Edges{1, 0, 0, 0})
            .border_color(ui::rgb(palette.border))
            .padding({0, 6, 4, 6})
            .child(surface_.seek_bar())
            .child(ui::div()
                       .flex_row()
                       .flex_wrap()
                       .gap(4)
                       .items(ui::Align::center)
                       .child(button("video-embedded-play", play, false, palette, [&view](ui::Window&) { view.toggle_play(); }))
                       .child(button("video-embedded-mute", sound, view.muted(), palette,
                                     [&view](ui::Window&) { view.toggle_mute(); }))
                       .child(button("video-embedded-open", std::string(settings::pick_ui_text("独立打开", "Open viewer")), false,
                                     palette, [this](ui::Window& w) {
                                         view_->open_in_viewer_window();
                                         // Capture is checked after the view has paused and
                                         // launched the viewer, so a pointer still held by this
                                         // window is let go.
                                         if (w.pointer_captured()) w.release_pointer();
                                     })))
            .child(ui::div()
                       .min_w(ui::Length::px(0))
                       .font_size(11)
                       .text_color(ui::rgb(palette.text_muted))
                       .child(ui::text(media_time_text(at.position) + " / " + media_time_text(at.duration)).no_wrap()));
    // The row exists only while there is a message, so the pane gives it no room otherwise. Its
    // height is capped at 32 pixels and a longer text is cut off.
    if (const auto status = view.status_message())
        bottom = std::move(bottom).child(ui::div()
                                             .id_as("video-embedded-status")
                                             .max_h(ui::Length::px(32))
                                             .overflow_hidden()
                                             .font_size(11)
                                             .text_color(ui::rgb(palette.danger))
                                             .child(ui::text(settings::pick_ui_text_pair(*status))));
    ui::Element root =
        ui::div()
            .id_as("video-embedded")
            .track_focus(surface_.focus())
            .w(ui::Length::full())
            .h(ui::Length::full())
            .min_w(ui::Length::px(0))
            .min_h(ui::Length::px(0))
            .overflow_hidden()
            .flex_col()
            .bg(ui::rgb(palette.surface))
            .text_color(ui::rgb(palette.text_primary))
            .on(ui::EventType::mouse_down,
                [this, keep = shared_from_this()](const ui::InputEvent& event, ui::EventContext& cx) {
                    const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                    // Other buttons leave the keyboard focus where it is. The shared pointer held
                    // by this handler also covers the key handler below, which captures a bare
                    // this and lives in the same tree.
                    if (down && down->button == ui::MouseButton::left) cx.window().focus(surface_.focus());
                })
            .on(ui::EventType::key_down, [this](const ui::InputEvent& event, ui::EventContext& cx) {
                const auto* key = std::get_if<ui::KeyDownEvent>(&event);
                // An ignored key returns before propagation is stopped, which is how Ctrl+F and a
                // plain Escape reach the host. Every other key ends here, even one that changes
                // nothing.
                if (!key || view_->handle_embedded_key(*key) == VideoKeyOutcome::Ignored) return;
                cx.stop_propagation();
                // A key that ended a drag of the seek bar ends its capture too.
                if (!view_->seek_dragging() && cx.window().pointer_captured()) cx.window().release_pointer();
                cx.window().refresh();
            });
    // Drag tracking wraps the whole root, not just the seek bar. The children are added
    // afterwards, picture first, so the column puts the controls below it.
    return surface_.track_drag(std::move(root)).child(surface_.player_area()).child(std::move(bottom));
}

core::Result<std::shared_ptr<EmbeddedVideoView>> open_embedded_video(const std::filesystem::path& path, ui::Window& window) {
    // The span covers the caller's path as a one-element list, which gives a queue of one entry.
    BRIVANTA_TRY(auto queue, video::build_video_queue(std::span(&path, 1)));
    BRIVANTA_TRY(auto checker, video::start_video_file_checks());
    auto view = std::make_unique<VideoView>(std::move(queue), std::move(checker), std::nullopt, VideoViewMode::Embedded);
    view->open_queue_entry();
    // Built with make_shared because render calls shared_from_this, which throws std::bad_weak_ptr
    // on an object no shared_ptr owns.
    return std::make_shared<EmbeddedVideoView>(std::move(view), window);
}

}  // namespace brivanta::viewer
