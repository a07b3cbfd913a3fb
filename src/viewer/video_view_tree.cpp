/*
 * Turns the state of a VideoView into the window's element tree and runs the dialogs and
 * background jobs its controls ask for. Rendering reads the view afresh; clicks and keys change
 * the view or go through hand_over, then ask for a refresh, which brings the new state to the
 * screen. Longer work follows one path: the view opens a job, a dialog or worker runs, and a
 * continuation on the UI thread checks that the job is still current before it reports back. The
 * public class forwards to Parts, which holds the seek and player surface and the running tasks.
 */
#include "viewer/video_view_tree.hpp"

#include <cmath>

#include <fmt/format.h>

#include "platform/file_dialog.hpp"
#include "settings/ui_language.hpp"
#include "ui/app.hpp"
#include "ui/file_dialog.hpp"
#include "video/gif_output.hpp"
#include "video/video_frame_export.hpp"
#include "viewer/video_surface.hpp"

namespace brivanta::viewer {

namespace {

// Fixed height of the status line, in pixels, so the line takes the same room whether its text is
// long or empty.
constexpr float kStatusHeight = 28;
constexpr ui::Rgba kBackground{16, 16, 18, 255};
constexpr ui::Rgba kButtonHover{80, 80, 88, 255};
constexpr ui::Rgba kText{232, 232, 236, 255};
constexpr ui::Rgba kMuted{160, 160, 170, 255};
constexpr ui::Rgba kError{240, 110, 100, 255};

// Chooses the language at the moment of drawing. Messages are stored in the view in both
// languages, so the choice is left until the text goes into an element.
std::string pick(const core::BilingualText& text) { return settings::pick_ui_text_pair(text); }

// Puts a lead-in before a message in both languages at once and so keeps the pair whole for a
// later pick(). With the English lead-in "Frame copy failed: " and an error whose English text is
// "busy", en becomes "Frame copy failed: busy", while zh is joined in the same way from its own
// two halves.
core::BilingualText prefixed(const char* zh, const char* en, const core::BilingualText& text) {
    return {zh + text.zh, en + text.en};
}

// Shared look and click handling of the viewer's buttons. `active` chooses the background, while
// `dimmed` does no more than lower the opacity to 0.45: the click handler stays attached. An
// action that must not run in some state therefore has to be refused in its own handler or in the
// view, as the GIF toggle and the audio rows do.
ui::Element button(std::string id, std::string label, bool active, bool dimmed, std::function<void(ui::Window&)> click) {
    return ui::div()
        .id_as(std::move(id))
        .padding({3, 10, 3, 10})
        .rounded(ui::Corners::all(4))
        .bg(active ? kVideoActive : kVideoButton)
        .hover_bg(kButtonHover)
        .opacity(dimmed ? 0.45f : 1.0f)
        .cursor(ui::CursorKind::pointing_hand)
        .child(ui::text(std::move(label)).no_wrap())
        .on_click([click = std::move(click)](const ui::MouseUpEvent&, ui::EventContext& cx) {
            // Keeps the click from the elements around the button. The remove button of a recent
            // video sits inside a row that opens that video on a click; without this line one
            // click would do both.
            cx.stop_propagation();
            // The action runs before the refresh, so the redraw shows the state it left behind.
            click(cx.window());
            cx.window().refresh();
        });
}

}  // namespace

// Ties the view, the clipboard keeper, the close callback and the running tasks together. Event
// handlers and job continuations capture `this`, so an instance must keep its address and outlive
// the elements and tasks that it hands out.
class VideoViewTree::Parts {
public:
    // The surface gets a new focus handle of its own here; render() and focus() both take the
    // handle from the surface, so there is one handle for the whole viewer.
    Parts(VideoView& view, clipboard::ClipboardKeeper clipboard, std::function<void(ui::Window&)> close)
        : view_(view), clipboard_(std::move(clipboard)), close_(std::move(close)), surface_(view, ui::FocusHandle()) {}

    // The same handle that the root element tracks, so giving it focus sends key presses to the
    // handler in render().
    const ui::FocusHandle& focus() const { return surface_.focus(); }

    // Builds the tree anew from the view's present state and keeps no element between calls. A
    // change in the view therefore needs a refresh, not an edit of the old tree. Children are
    // added from top to bottom: header, at most one strip, player, open menus, bottom bar, status
    // line.
    ui::Element render() {
        ui::Element root = ui::div()
                               .id_as("video-view")
                               .w(ui::Length::full())
                               .h(ui::Length::full())
                               .flex_col()
                               .bg(kBackground)
                               .font_size(13)
                               .text_color(kText)
                               .track_focus(surface_.focus())
                               .on(ui::EventType::key_down, [this](const ui::InputEvent& event, ui::EventContext& cx) {
                                   // The handler is given the general input event, so the key data
                                   // is taken out first; an event that holds something else is
                                   // left alone.
                                   const auto* key = std::get_if<ui::KeyDownEvent>(&event);
                                   if (!key) return;
                                   // The view decides what a key means and carries out what it can
                                   // by itself. The outcome tells this handler what is left to do
                                   // with the window: nothing, closing it, or a hand-over to a
                                   // dialog or job.
                                   const VideoKeyOutcome outcome = view_.handle_key(*key);
                                   // Returns before stop_propagation, so a key the viewer has no
                                   // use for can still reach other handlers.
                                   if (outcome == VideoKeyOutcome::Ignored) return;
                                   cx.stop_propagation();
                                   // Closing ends the handling here: neither the pointer release
                                   // nor the refresh below runs after the close callback has had
                                   // the window.
                                   if (outcome == VideoKeyOutcome::Close) return close_(cx.window());
                                   // Called for the remaining outcomes without a test, because
                                   // hand_over does nothing for those that need no dialog or job.
                                   hand_over(outcome, cx.window());
                                   // A key that ended a drag of the seek bar ends its capture too.
                                   if (!view_.seek_dragging() && cx.window().pointer_captured()) cx.window().release_pointer();
                                   cx.window().refresh();
                               });
        // The drag handling is put on the root, not on the seek bar alone. The surface takes the
        // element and gives it back, so the result must be assigned before children are added.
        root = surface_.track_drag(std::move(root));
        root = std::move(root).child(header_bar());
        // strip() holds a single value, so opening one of the three strips replaces the other; the
        // audio menu and the GIF panel below have their own flags and can be open together with a
        // strip.
        if (view_.strip() == VideoStrip::Recent) root = std::move(root).child(recent_strip());
        if (view_.strip() == VideoStrip::Queue) root = std::move(root).child(queue_strip());
        if (view_.strip() == VideoStrip::Details) root = std::move(root).child(details_strip());
        root = std::move(root).child(surface_.player_area());
        if (view_.audio_menu_open()) root = std::move(root).child(audio_menu());
        if (view_.exports().gif_panel_open) root = std::move(root).child(gif_panel());
        return std::move(root).child(bottom_bar()).child(status_line());
    }

    // The hand-overs a key or a button asks for: dialogs and background work, whose results come
    // back to the view on the UI thread.
    void hand_over(VideoKeyOutcome outcome, ui::Window& window) {
        // Keys, buttons and ask_for_videos all arrive here, so a hand-over behaves the same
        // however it was asked for. An outcome without a case of its own falls to the default and
        // does nothing.
        switch (outcome) {
        case VideoKeyOutcome::CopyFrame: return start_frame_copy(window);
        case VideoKeyOutcome::SaveFrame: return start_frame_save(window);
        case VideoKeyOutcome::OpenVideos: return open_video_dialog(window);
        case VideoKeyOutcome::LoadSubtitles: return choose_subtitle_file(window);
        default: return;
        }
    }

private:
    // The three fixed buttons come first, then the queue controls when there is something to step
    // through, then the file name, which takes the space left over.
    ui::Element header_bar() {
        const video::VideoFileQueue& queue = view_.queue();
        ui::Element bar =
            ui::div()
                .id_as("video-header")
                .flex_row()
                .items(ui::Align::center)
                .gap(10)
                .padding({8, 16, 8, 16})
                .bg(kVideoBar)
                .child(button("video-open", std::string(settings::pick_ui_text("打开视频", "Open video")), false, false,
                              [this](ui::Window& w) { hand_over(VideoKeyOutcome::OpenVideos, w); }))
                .child(button("video-recent", std::string(settings::pick_ui_text("最近", "Recent")),
                              view_.strip() == VideoStrip::Recent, false,
                              [this](ui::Window&) { view_.toggle_strip(VideoStrip::Recent); }))
                .child(button("video-details-toggle", std::string(settings::pick_ui_text("信息", "Info")),
                              view_.strip() == VideoStrip::Details, false,
                              [this](ui::Window&) { view_.toggle_strip(VideoStrip::Details); }));
        // With no entry or just one there is nowhere to step, so the previous, queue and next
        // buttons are left out.
        if (queue.entries.size() >= 2) {
            // Position counted from 1 for display, with 0 for a queue that has no current entry.
            // In a queue of three, index 2 gives "Queue 3/3" and dims the next button because 3 >=
            // 3; index 0 gives position 1 and dims the previous button. Position 0 dims the
            // previous button too and leaves the next one lit.
            const std::uint64_t position = queue.current ? *queue.current + 1 : 0;
            bar = std::move(bar)
                      .child(button("video-previous-file", "‹", false, position <= 1, [this](ui::Window&) { view_.step_queue(-1); }))
                      .child(button("video-queue",
                                    settings::ui_language_is_english() ? fmt::format("Queue {}/{}", position, queue.entries.size())
                                                                       : fmt::format("队列 {}/{}", position, queue.entries.size()),
                                    view_.strip() == VideoStrip::Queue, false,
                                    [this](ui::Window&) { view_.toggle_strip(VideoStrip::Queue); }))
                      .child(button("video-next-file", "›", false, position >= queue.entries.size(),
                                    [this](ui::Window&) { view_.step_queue(1); }));
        }
        // Falls back to the words "Read-only viewer" while no file is current. The text may grow
        // and shrink, so a long name gives way to the buttons and not the other way round.
        const auto path = view_.current_path();
        return std::move(bar).child(
            ui::text(path ? path->filename().string() : std::string(settings::pick_ui_text("只读查看", "Read-only viewer")))
                .font_size(12)
                .text_color(kMuted)
                .no_wrap()
                .grow(1)
                .shrink(1));
    }

    // Common frame of the three strips. The height is capped and the content scrolls beyond it, so
    // a long list takes no more than max_height pixels from the player.
    ui::Element strip_frame(std::string id, float max_height) {
        return ui::div()
            .id_as(std::move(id))
            .flex_col()
            .gap(2)
            .max_h(ui::Length::px(max_height))
            .overflow_y_scroll()
            .padding({0, 16, 8, 16})
            .bg(kVideoBar);
    }

    // Lists the recent videos under a heading that also tells when the list is being updated.
    // Clicking a row opens its file, and the cross within the row removes it from the list.
    ui::Element recent_strip() {
        const video::RecentVideoView& recent = view_.recent();
        ui::Element strip = strip_frame("video-recent-menu", 120).child(
            ui::div()
                .flex_row()
                .items(ui::Align::center)
                .gap(8)
                .child(ui::text(std::string(recent.busy ? settings::pick_ui_text("正在更新最近视频…", "Updating recent videos…")
                                                        : settings::pick_ui_text("仅记录成功打开的视频", "Videos opened successfully")))
                           .font_size(11)
                           .text_color(kMuted)
                           .grow(1))
                .child(button("video-clear-recent", std::string(settings::pick_ui_text("清空记录", "Clear list")), false, false,
                              [this](ui::Window&) { view_.clear_recent(); })));
        // An empty list ends the strip after a short note; the heading and the clear button are
        // still shown.
        if (recent.list.empty())
            return std::move(strip).child(
                ui::text(std::string(settings::pick_ui_text("暂无最近视频", "No recent videos"))).font_size(12).text_color(kMuted));
        for (std::size_t i = 0; i < recent.list.size(); ++i) {
            // A copy on purpose: both handlers below run long after this loop and keep the path by
            // value. Holding the index or a reference would tie them to a list that may have
            // changed by the time of the click.
            const std::filesystem::path path = recent.list[i];
            strip = std::move(strip).child(
                ui::div()
                    .id_as(fmt::format("video-recent-row-{}", i))
                    .flex_row()
                    .items(ui::Align::center)
                    .gap(8)
                    .padding({3, 6, 3, 6})
                    .rounded(ui::Corners::all(4))
                    .hover_bg(kVideoButton)
                    .cursor(ui::CursorKind::pointing_hand)
                    .child(ui::text(path.string()).font_size(12).no_wrap().grow(1).shrink(1))
                    .child(button(fmt::format("video-remove-recent-{}", i), "×", false, false,
                                  [this, path](ui::Window&) { view_.remove_recent(path); }))
                    .on_click([this, path](const ui::MouseUpEvent&, ui::EventContext& cx) {
                        view_.open_recent(path);
                        cx.window().refresh();
                    }));
        }
        return strip;
    }

    // Shows the queue with the current entry marked and, under an entry that could not be opened,
    // the reason. Rows carry their index, which is what the view's open_queue_index takes.
    ui::Element queue_strip() {
        const video::VideoFileQueue& queue = view_.queue();
        ui::Element strip = strip_frame("video-queue-menu", 120);
        // Caps the number of rows built in one render at kVideoQueueLimit; a shorter queue is
        // shown whole.
        const std::size_t shown = std::min<std::size_t>(queue.entries.size(), video::kVideoQueueLimit);
        for (std::size_t i = 0; i < shown; ++i) {
            const video::VideoQueueEntry& entry = queue.entries[i];
            // The current index is optional, and an empty optional equals no number, so without a
            // current entry no row is marked.
            const bool current = queue.current == i;
            ui::Element name = ui::div().flex_col().grow(1).shrink(1).child(ui::text(entry.path.string()).no_wrap());
            // The reason for a failure goes on a second line below the path. On the current row it
            // takes the plain text colour, since that row has the active background; on the others
            // it takes the error colour.
            if (const auto* failed = std::get_if<video::VideoFailed>(&entry.status))
                name = std::move(name).child(ui::text(settings::ui_language_is_english() ? "Cannot open: " + failed->message.en
                                                                                         : "无法打开：" + failed->message.zh)
                                                 .font_size(11)
                                                 .text_color(current ? kText : kError));
            strip = std::move(strip).child(ui::div()
                                               .id_as(fmt::format("video-queue-row-{}", i))
                                               .flex_row()
                                               .items(ui::Align::center)
                                               .gap(8)
                                               .padding({5, 8, 5, 8})
                                               .rounded(ui::Corners::all(4))
                                               .bg(current ? kVideoActive : kVideoBar)
                                               .hover_bg(current ? kVideoActive : kVideoButton)
                                               .font_size(12)
                                               .cursor(ui::CursorKind::pointing_hand)
                                               .child(ui::div().w(ui::Length::px(30)).child(ui::text(std::to_string(i + 1))))
                                               .child(std::move(name))
                                               .on_click([this, i](const ui::MouseUpEvent&, ui::EventContext& cx) {
                                                   cx.stop_propagation();
                                                   // Takes the index as drawn, counted from 0, while
                                                   // the number shown in the row is i + 1.
                                                   view_.open_queue_index(i);
                                                   cx.window().refresh();
                                               }));
        }
        // The loop adds nothing for an empty queue, so this note is then the strip's whole
        // content.
        if (queue.entries.empty())
            strip = std::move(strip).child(
                ui::text(std::string(settings::pick_ui_text("队列中没有视频", "No videos in the queue"))).font_size(12).text_color(kMuted));
        return strip;
    }

    // Draws the rows that the view supplies, in their order, each as a label column of 110 pixels
    // followed by the value.
    ui::Element details_strip() {
        ui::Element strip = strip_frame("video-details", 140);
        for (const VideoDetailRow& row : view_.detail_rows()) {
            ui::Element line = ui::div().flex_row().gap(8).font_size(12);
            // An empty English label marks a row without a label. Its column is left out
            // altogether, so the value starts at the left edge instead of after a 110 pixel gap.
            if (!row.label.en.empty()) line = std::move(line).child(ui::text(pick(row.label)).text_color(kMuted).w(ui::Length::px(110)));
            strip = std::move(strip).child(std::move(line).child(ui::text(pick(row.value)).shrink(1)));
        }
        return strip;
    }

    // Stacks the seek bar, the playing controls, the frame row, the subtitle row and the GIF
    // column. The last three change with the jobs in progress: while a job runs, its state and,
    // for frames and GIFs, a cancel button are shown.
    ui::Element bottom_bar() {
        // True while any dialog of this viewer is open, whichever job asked for it. It dims the
        // buttons that would open or start something else and helps to word the state of a frame
        // save.
        const bool busy = view_.dialog_open();
        const VideoExportState& exports = view_.exports();
        const video::PlayerPosition at = view_.position();
        // Playing is tested first, then the end of the video, so "Replay" appears when playback
        // has stopped there. All three labels belong to the same toggle_play call.
        const std::string play_label(view_.playing() ? settings::pick_ui_text("暂停", "Pause")
                                     : view_.at_end() ? settings::pick_ui_text("重播", "Replay")
                                                      : settings::pick_ui_text("播放", "Play"));
        ui::Element controls =
            ui::div()
                .flex_row()
                .flex_wrap()
                .items(ui::Align::center)
                .gap(6)
                .child(button("video-play", play_label, false, false, [this](ui::Window&) { view_.toggle_play(); }))
                .child(button("video-step-forward", std::string(settings::pick_ui_text("下一帧 (N)", "Next frame (N)")), false,
                              !view_.frames().newest, [this](ui::Window&) { view_.step_frame(); }))
                .child(ui::text(media_time_text(at.position) + " / " + media_time_text(at.duration)).font_size(12).no_wrap());
        // The note stands between the time and the spacer, so it comes and goes without moving the
        // controls on the right.
        if (view_.seeking())
            controls = std::move(controls).child(
                ui::text(std::string(settings::pick_ui_text("正在定位…", "Seeking…"))).font_size(11).text_color(kMuted));
        // The empty growing element takes the free width and pushes the sound, rate and loop
        // buttons to the right. The mute label reads "Muted" for a volume of zero as well, but the
        // button is lit for a real mute alone. The percentage is rounded to the nearest whole
        // number: a volume of 0.256 shows as 26%.
        controls = std::move(controls)
                       .child(ui::div().grow(1))
                       .child(button("video-mute",
                                     std::string(view_.muted() || view_.volume() == 0.0f ? settings::pick_ui_text("静音", "Muted")
                                                                                         : settings::pick_ui_text("音量", "Volume")),
                                     view_.muted(), false, [this](ui::Window&) { view_.toggle_mute(); }))
                       .child(ui::text(fmt::format("{}%", std::lround(view_.volume() * 100))).font_size(11).text_color(kMuted))
                       .child(button("video-audio",
                                     std::string(view_.audio_selection().kind == video::AudioChoiceKind::Off
                                                     ? settings::pick_ui_text("音轨关闭 (A)", "Audio off (A)")
                                                     : settings::pick_ui_text("音轨 (A)", "Audio (A)")),
                                     view_.audio_menu_open(), false, [this](ui::Window&) { view_.toggle_audio_menu(); }))
                       .child(button("video-rate", fmt::format("{}×", view_.rate()), false, false,
                                     [this](ui::Window&) { view_.cycle_rate(); }))
                       .child(button("video-repeat", std::string(settings::pick_ui_text("循环", "Loop")), view_.looping(), false,
                                     [this](ui::Window&) { view_.toggle_loop(); }));

        ui::Element frame_row = ui::div().flex_row().flex_wrap().items(ui::Align::center).gap(6).padding({5, 0, 0, 0});
        // A running job replaces the copy and save buttons with its state and a cancel button. The
        // order of the tests matters: a requested cancel outranks the rest, a copy has no dialog
        // to wait for, and for a save an open dialog means that the place is still being chosen, a
        // closed one that the file is being written.
        if (const auto& job = exports.frame_job) {
            const std::string status(job->cancel.is_cancelled() ? settings::pick_ui_text("正在取消当前帧输出…", "Canceling frame export…")
                                     : job->kind == FrameJobKind::Copy ? settings::pick_ui_text("正在准备复制当前帧…", "Preparing frame copy…")
                                     : busy ? settings::pick_ui_text("选择 PNG 保存位置…", "Choose where to save the PNG…")
                                            : settings::pick_ui_text("正在保存当前帧…", "Saving frame…"));
            frame_row = std::move(frame_row)
                            .child(ui::text(status).font_size(12).text_color(kMuted))
                            .child(button("video-cancel-frame", std::string(settings::pick_ui_text("取消", "Cancel")), false, false,
                                          [this](ui::Window&) { view_.cancel_frame_job(); }));
        } else if (view_.frames().painted) {
            // Offered once a frame has been painted; before that there is no picture to copy or
            // save, and the row holds just the GIF button.
            frame_row = std::move(frame_row)
                            .child(button("video-copy-frame", std::string(settings::pick_ui_text("复制当前帧", "Copy frame")), false,
                                          busy, [this](ui::Window& w) { hand_over(VideoKeyOutcome::CopyFrame, w); }))
                            .child(button("video-save-frame", std::string(settings::pick_ui_text("保存 PNG", "Save PNG")), false,
                                          busy, [this](ui::Window& w) { hand_over(VideoKeyOutcome::SaveFrame, w); }));
        }
        frame_row = std::move(frame_row).child(button("video-gif-toggle", std::string(settings::pick_ui_text("转 GIF", "Export GIF")),
                                                      exports.gif_panel_open, false, [this](ui::Window&) {
                                                          // Tested at the click, not at the drawing, because a
                                                          // dialog may have opened since the button was drawn.
                                                          // Without it the panel could open or close behind
                                                          // the dialog.
                                                          if (!view_.dialog_open()) view_.toggle_gif_panel();
                                                      }));

        const VideoSubtitleState& subtitles = view_.subtitles();
        ui::Element subtitle_row = ui::div().flex_row().flex_wrap().items(ui::Align::center).gap(6).padding({5, 0, 0, 0});
        // While a loader is set, the note stands in for the file button and the delay controls, so
        // neither another load nor a delay change can be started from this row.
        if (subtitles.loader) {
            subtitle_row = std::move(subtitle_row).child(
                ui::text(std::string(settings::pick_ui_text("正在载入本地字幕…", "Loading local subtitles…"))).font_size(11).text_color(kMuted));
        } else {
            // The view answers the click with an outcome, which goes through hand_over like that
            // of a key. If the view returns something other than LoadSubtitles or another
            // hand-over, no dialog opens.
            subtitle_row = std::move(subtitle_row)
                               .child(button("video-load-subtitles", std::string(settings::pick_ui_text("本地字幕", "Local subtitles")),
                                             subtitles.track.has_value(), busy,
                                             [this](ui::Window& w) { hand_over(view_.ask_for_subtitles(), w); }));
            // The delay is held in milliseconds and shown in seconds with its sign and one
            // decimal: 1500 reads "+1.5s", -500 reads "-0.5s". Each button shifts it by half a
            // second, the earlier one downwards, so the step is always visible in the text.
            if (subtitles.file)
                subtitle_row =
                    std::move(subtitle_row)
                        .child(ui::text(subtitles.file->filename().string()).font_size(11).text_color(kMuted).no_wrap().shrink(1))
                        .child(ui::text(settings::ui_language_is_english()
                                            ? fmt::format("Subtitle delay: {:+.1f}s", subtitles.delay_ms / 1000.0)
                                            : fmt::format("字幕延迟：{:+.1f} 秒", subtitles.delay_ms / 1000.0))
                                   .font_size(11)
                                   .text_color(kMuted))
                        .child(button("video-clear-subtitles", std::string(settings::pick_ui_text("关闭字幕", "Clear subtitles")),
                                      false, false, [this](ui::Window&) { view_.clear_subtitles(); }))
                        .child(button("video-subtitles-earlier", std::string(settings::pick_ui_text("提前 (G)", "Earlier (G)")),
                                      false, false, [this](ui::Window&) { (void)view_.shift_subtitle_delay(-500); }))
                        .child(button("video-subtitles-later", std::string(settings::pick_ui_text("延后 (H)", "Later (H)")),
                                      false, false, [this](ui::Window&) { (void)view_.shift_subtitle_delay(500); }));
        }
        // Kept apart from the branches above, so a message shows whether or not a subtitle file is
        // in use.
        if (subtitles.message)
            subtitle_row = std::move(subtitle_row).child(ui::text(pick(*subtitles.message)).font_size(11).text_color(kError));

        ui::Element gif_column = ui::div().flex_col().gap(4);
        // Shows the export from the moment the job begins, which includes the time its save dialog
        // is open, until the view drops the job.
        if (const auto& job = exports.gif_job) {
            // The flag and the progress live in the object that the export worker also uses, so
            // they are read through load() and each once per render. The progress may move between
            // two reads.
            const bool cancelling = job->shared->cancelled.load();
            // Progress counts in hundredths of a percent. It is cut off at 10'000 and divided
            // without a remainder: 4'567 shows as 45%, and a value above 10'000 still shows as
            // 100%.
            const std::uint32_t percent = std::min<std::uint32_t>(job->shared->progress.load(), 10'000) / 100;
            // `started` is set after the save dialog has given a path. Until then the text asks
            // for a destination instead of showing 0%; a cancel outranks both.
            const std::string status = cancelling ? std::string(settings::pick_ui_text("正在取消 GIF 导出…", "Canceling GIF export…"))
                                       : job->started ? (settings::ui_language_is_english() ? fmt::format("GIF export: {}%", percent)
                                                                                            : fmt::format("GIF 导出：{}%", percent))
                                                      : std::string(settings::pick_ui_text("请选择 GIF 保存位置", "Choose a GIF destination"));
            gif_column = std::move(gif_column).child(
                ui::div()
                    .flex_row()
                    .flex_wrap()
                    .items(ui::Align::center)
                    .gap(6)
                    .child(ui::text(status).font_size(12).text_color(kMuted))
                    .child(button("video-gif-cancel", std::string(settings::pick_ui_text("取消导出", "Cancel export")), false,
                                  cancelling, [this](ui::Window&) { view_.cancel_gif_export(); })));
        }
        // The last finished export stays on offer here independently of a running one, so both
        // rows can be visible at once.
        if (const auto& result = exports.gif_result)
            gif_column = std::move(gif_column).child(
                ui::div()
                    .flex_row()
                    .items(ui::Align::center)
                    .gap(6)
                    .child(button("video-gif-open-result", std::string(settings::pick_ui_text("查看 GIF", "View GIF")), false, false,
                                  [this](ui::Window&) { view_.open_gif_result(); }))
                    .child(ui::text(result->target.string()).font_size(11).text_color(kMuted).no_wrap().shrink(1)));

        return ui::div()
            .id_as("video-bottom-bar")
            .flex_col()
            .padding({4, 16, 10, 16})
            .bg(kVideoBar)
            .child(surface_.seek_bar())
            .child(std::move(controls))
            .child(std::move(frame_row))
            .child(std::move(subtitle_row))
            .child(std::move(gif_column));
    }

    // Lists the audio choices of the playing video. The menu ends early, with a line that says
    // why, when no video is playing or its source cannot switch tracks; the key hints at the top
    // are shown in these cases too.
    ui::Element audio_menu() {
        const auto line = [](std::string text) { return ui::text(std::move(text)).font_size(12); };
        ui::Element menu = ui::div()
                               .id_as("video-audio-menu")
                               .flex_col()
                               .gap(4)
                               .max_h(ui::Length::px(120))
                               .overflow_y_scroll()
                               .padding({6, 16, 6, 16})
                               .bg(kVideoBar)
                               .child(line(std::string(settings::pick_ui_text("A 开关 · ↑↓ 选择 · Enter 应用 · Esc 关闭",
                                                                              "A toggle · ↑↓ choose · Enter apply · Esc close")))
                                          .text_color(kMuted));
        // Tracks can be listed in the playing mode alone. Of the other modes, a video being
        // checked is told apart, since its choices may follow shortly without any action by the
        // user.
        if (!std::holds_alternative<VideoPlaying>(view_.mode())) {
            return std::move(menu).child(line(std::string(std::holds_alternative<VideoChecking>(view_.mode())
                                                              ? settings::pick_ui_text("正在打开视频…", "Opening video…")
                                                              : settings::pick_ui_text("打开视频后选择音轨", "Open a video to choose an audio track"))));
        }
        // A copy of the selection, used for the summary line and to mark the matching entry below.
        // Unavailable has to be handled here, because the wording after it treats whatever is
        // neither default nor off as a numbered stream.
        const video::AudioTrackChoice selected = view_.audio_selection();
        if (selected.kind == video::AudioChoiceKind::Unavailable)
            return std::move(menu).child(line(std::string(
                settings::pick_ui_text("当前来源暂不支持切换音轨", "Audio track selection is unavailable for this source"))));
        const std::string chosen =
            selected.kind == video::AudioChoiceKind::Default ? std::string(settings::pick_ui_text("所选音轨：默认音轨", "Selected track: default"))
            : selected.kind == video::AudioChoiceKind::Off
                ? std::string(settings::pick_ui_text("所选音轨：关闭", "Selected track: off"))
                : (settings::ui_language_is_english() ? fmt::format("Selected track: audio stream #{}", selected.stream)
                                                      : fmt::format("所选音轨：音频流 #{}", selected.stream));
        menu = std::move(menu)
                   .child(line(chosen))
                   .child(line(std::string(settings::pick_ui_text("当前来源没有可用的音频处理选项",
                                                                  "Audio processing options are unavailable for this source")))
                              .text_color(kMuted));
        const auto entries = view_.audio_entries();
        const auto highlight = view_.audio_highlight();
        // The index matters beyond the loop: it names the entry in the click handler and is
        // compared with the keyboard's highlight.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const video::AudioTrackChoice& entry = entries[i];
            std::string label = entry.kind == video::AudioChoiceKind::Off ? std::string(settings::pick_ui_text("禁用音轨", "Disable audio"))
                                : entry.kind == video::AudioChoiceKind::Default
                                    ? std::string(settings::pick_ui_text("默认音轨", "Default audio"))
                                    : (settings::ui_language_is_english() ? fmt::format("Audio stream #{}", entry.stream)
                                                                          : fmt::format("音频流 #{}", entry.stream));
            // The arrow marks the row that the up and down keys have reached; the lit background
            // marks the choice in force. They stand on different rows until Enter applies the
            // highlighted one.
            if (highlight == i) label = "› " + label;
            // Ids come from what the entry is, not from its row, so a stream keeps its id when its
            // place in the list changes.
            const std::string id = entry.kind == video::AudioChoiceKind::Off       ? std::string("video-disable-audio")
                                   : entry.kind == video::AudioChoiceKind::Default ? std::string("video-default-audio")
                                                                                   : fmt::format("video-audio-stream-{}", entry.stream);
            menu = std::move(menu).child(button(id, label, entry == selected, false, [this, i](ui::Window&) {
                // Checked again at the click, since the menu may have closed or a dialog opened
                // after this row was drawn.
                if (view_.audio_menu_open() && !view_.dialog_open()) view_.choose_audio_entry(i);
            }));
            // The note is placed below the second entry, so it separates the first two rows from
            // those after them while a switch is under way.
            if (i == 1 && view_.audio_switching())
                menu = std::move(menu).child(line(std::string(settings::pick_ui_text("正在切换音轨…", "Switching audio tracks…"))));
        }
        return menu;
    }

    // Shows and changes the options for the next GIF. The buttons send single choices to the view,
    // and the lit ones are read back from its options, so the panel keeps no settings of its own.
    ui::Element gif_panel() {
        const VideoExportState& exports = view_.exports();
        const video::GifExportOptions& options = exports.gif_options;
        // A dialog or an export in progress dims the option and export buttons; the button that
        // hides the panel stays lit.
        const bool dimmed = exports.dialog_open || exports.gif_job.has_value();
        // Makes the click handler for one option. Kind and value are captured by copy because the
        // handler outlives this call; choices that need no number, such as MarkStart, pass 0.
        const auto choice = [this](video::GifChoiceKind kind, std::uint64_t value = 0) {
            return [this, kind, value](ui::Window&) { view_.apply_gif_choice({kind, value}); };
        };
        // No end mark means that the range runs to the end of the video, so the word "End" stands
        // in for a time. The end itself is not part of the range.
        const std::string end = options.end ? video::format_gif_mark_time(*options.end)
                                            : std::string(settings::pick_ui_text("片尾", "End"));
        const std::string start = video::format_gif_mark_time(options.start);
        ui::Element panel =
            ui::div()
                .id_as("video-gif-panel")
                .flex_col()
                .gap(4)
                .padding({8, 16, 8, 16})
                .bg(kVideoBar)
                .child(ui::text(settings::ui_language_is_english()
                                    ? fmt::format("Range: {} → {} (end excluded)", start, end)
                                    : fmt::format("范围：{} → {}（结束点不包含在内）", start, end))
                           .font_size(12))
                .child(ui::text(std::string(settings::pick_ui_text("GIF时间按0.01秒取整；标记使用当前已提交画面的时间。",
                                                                   "GIF time is rounded to 0.01s; marks use the submitted picture time.")))
                           .font_size(11)
                           .text_color(kMuted));
        ui::Element marks = ui::div().flex_row().flex_wrap().gap(6).padding({5, 0, 5, 0});
        marks = std::move(marks)
                    .child(button("video-gif-start", std::string(settings::pick_ui_text("画面设为起点", "Mark start")), false,
                                  dimmed, choice(video::GifChoiceKind::MarkStart)))
                    .child(button("video-gif-end", std::string(settings::pick_ui_text("画面设为终点", "Mark end")), false,
                                  dimmed, choice(video::GifChoiceKind::MarkEnd)))
                    .child(button("video-gif-whole", std::string(settings::pick_ui_text("整段", "Whole video")), false, dimmed,
                                  choice(video::GifChoiceKind::WholeRange)));
        ui::Element rates = ui::div().flex_row().flex_wrap().gap(6).items(ui::Align::center).child(
            ui::text(std::string(settings::pick_ui_text("帧率", "Frame rate"))).font_size(12).text_color(kMuted));
        // A rate button is lit when its number equals the stored option. The sides and colours
        // below work alike, so an option that matches none of the offered numbers leaves its row
        // unlit.
        for (const std::uint32_t fps : {5u, 10u, 15u})
            rates = std::move(rates).child(button(fmt::format("video-gif-fps-{}", fps), fmt::format("{} fps", fps),
                                                  options.fps == fps, dimmed, choice(video::GifChoiceKind::FrameRate, fps)));
        ui::Element sides = ui::div().flex_row().flex_wrap().gap(6).items(ui::Align::center).child(
            ui::text(std::string(settings::pick_ui_text("最长边", "Max side"))).font_size(12).text_color(kMuted));
        for (const std::uint32_t side : {320u, 640u, 960u, 1280u})
            sides = std::move(sides).child(button(fmt::format("video-gif-side-{}", side), fmt::format("{}px", side),
                                                  options.max_side == side, dimmed,
                                                  choice(video::GifChoiceKind::MaxSide, side)));
        ui::Element colors = ui::div().flex_row().flex_wrap().gap(6).items(ui::Align::center).child(
            ui::text(std::string(settings::pick_ui_text("颜色上限", "Color limit"))).font_size(12).text_color(kMuted));
        for (const std::uint64_t count : {64u, 128u, 256u})
            colors = std::move(colors).child(button(fmt::format("video-gif-colors-{}", count), std::to_string(count),
                                                    options.colors == count, dimmed,
                                                    choice(video::GifChoiceKind::ColorLimit, count)));
        panel = std::move(panel).child(std::move(marks)).child(std::move(rates)).child(std::move(sides)).child(std::move(colors));
        // The video's duration is passed in because a range without an end mark has no length of
        // its own. The hint needs a known length of more than 60 seconds: exactly 60 shows
        // nothing, 61 shows it. It is advice and does not hold back the export.
        if (const auto length = video::gif_range_length(options, view_.position().duration);
            length && *length > std::chrono::seconds(60))
            panel = std::move(panel).child(
                ui::text(std::string(settings::pick_ui_text("所选范围超过60秒，GIF可能较大；可缩短范围或降低帧率、尺寸。",
                                                            "Over 60 seconds: the GIF may be large. Shorten the range or reduce frame rate and size.")))
                    .font_size(12));
        // Holds what the last export or choice left to say, in both languages until it is drawn
        // here.
        if (exports.gif_message) panel = std::move(panel).child(ui::text(pick(*exports.gif_message)).font_size(12));
        return std::move(panel).child(
            ui::div()
                .flex_row()
                .gap(6)
                .padding({5, 0, 0, 0})
                .child(button("video-gif-export", std::string(settings::pick_ui_text("另存 GIF…", "Save GIF…")), false,
                              dimmed, [this](ui::Window& w) { start_gif_export(w); }))
                .child(button("video-gif-hide", std::string(settings::pick_ui_text("收起", "Hide")), false, false,
                              [this](ui::Window&) { view_.toggle_gif_panel(); })));
    }

    ui::Element status_line() {
        return ui::div()
            .id_as("video-status")
            .h(ui::Length::px(kStatusHeight))
            .flex_row()
            .items(ui::Align::center)
            .padding({0, 12, 0, 12})
            .font_size(12)
            .child(ui::text(view_.status_text()).no_wrap().shrink(1));
    }

    // A frame job's start: the painted frame, or nothing (the reason shown) when none can go.
    std::optional<video::ValidatedVideoFrame> frame_for_job(FrameJobKind kind) {
        // On success the view also holds the job in exports().frame_job, which both callers read
        // straight afterwards without a test. They may do so only when this function returned a
        // frame.
        auto frame = view_.begin_frame_job(kind);
        if (frame) return std::move(*frame);
        // A job that is already running is no news to the user, so the busy error is dropped in
        // silence; other reasons go to the status as errors.
        if (frame.error().kind() != core::ErrorKind::busy) view_.set_error(frame.error().message());
        return std::nullopt;
    }

    // Copies the painted frame to the clipboard in two halves: the pixels are prepared by a
    // background task, then the continuation on the UI thread puts them on the clipboard and
    // reports.
    void start_frame_copy(ui::Window& window) {
        auto frame = frame_for_job(FrameJobKind::Copy);
        if (!frame) return;
        // This copy of the job's cancel source is both the worker's stop signal and the token by
        // which the continuation later proves which job it belongs to.
        const core::CancelSource cancel = view_.exports().frame_job->cancel;
        // The frame and the visible byte count are taken now and handed over by value, so the
        // worker does not touch the view while the UI thread goes on changing it.
        keep(window.spawn_background<core::Result<image::BgraImage>>(
            [frame = std::move(*frame), cancel, visible = view_.visible_bytes()]() -> core::Result<image::BgraImage> {
                // The size check comes before the copy, so a frame that exceeds the budget is
                // turned down before memory is spent on its pixels.
                BRIVANTA_TRY_VOID(video::check_frame_copy_budget(frame, visible));
                return video::copy_video_frame_pixels(frame, cancel);
            },
            [this, cancel, keeper = clipboard_](core::Result<image::BgraImage> pixels, ui::Window& w) {
                // Closes the job and tells whether it was still the current one. If not, the
                // pixels are dropped without a notice; the window is still redrawn.
                if (!view_.finish_frame_job(cancel)) return w.refresh();
                // A failed preparation is turned into the same result type as a failed clipboard
                // call, so one branch below reports both.
                auto copied = pixels ? clipboard::copy_image_to_clipboard(*pixels, keeper)
                                     : core::Result<void>(std::unexpected(pixels.error()));
                if (copied) {
                    view_.set_notice({"已复制当前帧", "Frame copied"});
                } else {
                    view_.set_error(prefixed("当前帧复制失败：", "Frame copy failed: ", copied.error().message()));
                }
                w.refresh();
            }));
    }

    // Saves the painted frame as a PNG in three steps: ask for a path, stage the file in the
    // background, publish it on the UI thread. The job is opened before the dialog, so the frame
    // saved is the one painted at the request, however far playback has moved meanwhile.
    void start_frame_save(ui::Window& window) {
        auto frame = frame_for_job(FrameJobKind::Save);
        if (!frame) return;
        const core::CancelSource cancel = view_.exports().frame_job->cancel;
        // Worked out before the dialog call, because the frame is moved into that call's callback
        // and must not be read afterwards.
        const std::filesystem::path suggested =
            video::default_video_frame_folder(*frame) / video::suggest_video_frame_file_name(*frame);
        // Set before the dialog starts and cleared as the first act of its callback, ahead of the
        // early returns, so that no way out leaves the viewer marked as having a dialog open.
        view_.set_dialog_open(true);
        ask_save_path(window, {platform::FileDialogKind::save_file, std::string(settings::pick_ui_text("保存当前帧", "Save frame"))},
                      suggested, [this, cancel, frame = std::move(*frame)](platform::FileDialogAnswer answer, ui::Window& w) {
                          view_.set_dialog_open(false);
                          // The job may have been cancelled while the dialog was open, and another
                          // may have taken its place. Comparing identities, not mere presence,
                          // keeps an old answer from acting on a newer job.
                          if (!view_.exports().frame_job || view_.exports().frame_job->cancel.identity() != cancel.identity())
                              return;
                          // The answer has two layers: an outer error means that the dialog
                          // failed, an empty inner value that the user chose no path. Both close
                          // the job, but just the first is shown as an error.
                          if (!answer || !*answer) {
                              (void)view_.finish_frame_job(cancel);
                              if (!answer)
                                  view_.set_error(prefixed("无法打开保存对话框：", "Cannot open the save dialog: ",
                                                           answer.error().message()));
                              return;
                          }
                          // A second task for the same job. The frame goes along by copy and the
                          // same cancel source is passed on, so the cancel button still reaches
                          // the work after the dialog has closed.
                          keep(w.spawn_background<core::Result<video::StagedVideoFramePng>>(
                              [frame, path = **answer, cancel] { return video::stage_video_frame_png(frame, path, cancel); },
                              [this, cancel](core::Result<video::StagedVideoFramePng> staged, ui::Window& done) {
                                  // Stands before the publishing step: a staged file whose job is
                                  // no longer current is not published.
                                  if (!view_.finish_frame_job(cancel)) return done.refresh();
                                  // The last step gets the cancel source too, and an error from
                                  // staging is carried over so that both steps share the report
                                  // below.
                                  auto saved = staged ? video::publish_video_frame_png(std::move(*staged), cancel)
                                                      : core::Result<std::filesystem::path>(std::unexpected(staged.error()));
                                  if (saved) {
                                      // A path reads the same in each language, so it is wrapped
                                      // as untranslated and just the lead-in differs.
                                      view_.set_notice(prefixed("当前帧已保存：", "Frame saved: ",
                                                                core::BilingualText::untranslated(saved->string())));
                                  } else {
                                      view_.set_error(prefixed("当前帧保存失败：", "Frame save failed: ", saved.error().message()));
                                  }
                                  done.refresh();
                              }));
                      });
    }

    // Asks for one or more videos and replaces the queue with them. Unlike the save dialogs, the
    // callback is not given a window, so it keeps the handle and looks the window up again.
    void open_video_dialog(ui::Window& window) {
        view_.set_dialog_open(true);
        ui::ask_files_dialog(window.app(), {platform::FileDialogKind::open_files, std::string(settings::pick_ui_text("打开视频", "Open videos"))},
                             [this, handle = window.handle(), &app = window.app()](platform::FilesDialogAnswer answer) {
                                 view_.set_dialog_open(false);
                                 // Three cases: a failed dialog shows its error, an empty list
                                 // means that nothing was chosen and changes nothing, and a filled
                                 // list becomes a queue.
                                 if (!answer) {
                                     view_.set_error(answer.error().message());
                                 } else if (!answer->empty()) {
                                     // Building the queue can fail by itself. The view is given
                                     // the new queue after that has succeeded, so a failure leaves
                                     // the present queue in place and just sets an error.
                                     auto queue = video::build_video_queue(*answer);
                                     if (queue) {
                                         view_.open_queue(std::move(*queue));
                                     } else {
                                         view_.set_error(queue.error().message());
                                     }
                                 }
                                 // The lookup gives null once the window is gone; the redraw is
                                 // then skipped.
                                 if (ui::Window* w = app.window(handle)) w->refresh();
                             });
    }

    // Asks for one subtitle file and passes a chosen path to load_subtitle_file. A dismissed
    // dialog gives an empty path and leaves the present subtitles as they are.
    void choose_subtitle_file(ui::Window& window) {
        view_.set_dialog_open(true);
        ui::ask_file_dialog(
            window.app(),
            {platform::FileDialogKind::open_file,
             std::string(settings::pick_ui_text("选择本地字幕（SRT / WebVTT）", "Choose local subtitles (SRT / WebVTT)"))},
            [this, handle = window.handle(), &app = window.app()](platform::FileDialogAnswer answer) {
                view_.set_dialog_open(false);
                // Looked up before the answer is used, since loading needs a window to start its
                // background task on. Without one, the answer is dropped.
                ui::Window* w = app.window(handle);
                if (!w) return;
                if (!answer) {
                    view_.set_error(prefixed("字幕选择失败：", "Subtitle picker failed: ", answer.error().message()));
                } else if (*answer) {
                    load_subtitle_file(**answer, *w);
                }
                w->refresh();
            });
    }

    // Reads the file on a background task and gives the outcome, good or bad, to the view, which
    // turns it into a track or a message; hence there is no error branch here.
    void load_subtitle_file(const std::filesystem::path& path, ui::Window& window) {
        // An empty loader means that the view begins no load. Otherwise the pointer is shared by
        // the worker, which reads through it, and the continuation, which hands it back to say
        // which load has ended.
        auto loader = view_.begin_subtitle_load();
        if (!loader) return;
        keep(window.spawn_background<video::SubtitleResult<video::SubtitleTrack>>(
            [path, loader] { return video::read_subtitle_file(path, *loader); },
            [this, path, loader](video::SubtitleResult<video::SubtitleTrack> loaded, ui::Window& w) {
                view_.finish_subtitle_load(loader, path, std::move(loaded));
                w.refresh();
            }));
    }

    // Exports the chosen range as a GIF: dialog, background export, publishing on the UI thread.
    // The view's job exists from the start, so the bottom bar can show and cancel it during each
    // of these steps.
    void start_gif_export(ui::Window& window) {
        auto job = view_.begin_gif_export();
        if (!job) return;
        // The part of the job that the worker, the bottom bar and the two claims below have in
        // common: it carries the progress and the cancel flag and serves as the job's identity.
        const auto shared = job->shared;
        view_.set_dialog_open(true);
        ask_save_path(
            window, {platform::FileDialogKind::save_file, std::string(settings::pick_ui_text("另存 GIF", "Save GIF"))},
            job->source.parent_path() / video::suggest_gif_file_name(job->source, job->options),
            [this, shared, source = job->source, options = job->options](platform::FileDialogAnswer answer, ui::Window& w) {
                view_.set_dialog_open(false);
                // First of two claims, needed because the job may have ended while the dialog was
                // open. A late answer then starts nothing.
                if (!view_.claim_gif_job(shared)) return;
                if (!answer || !*answer) {
                    // The first argument is the message, the second the finished file. A dismissed
                    // dialog ends the job with neither; a failed one ends it with a message alone.
                    view_.end_gif_job(answer ? std::nullopt
                                             : std::optional(prefixed("无法打开 GIF 保存对话框：", "Cannot open the GIF save dialog: ",
                                                                      answer.error().message())),
                                      std::nullopt);
                    return;
                }
                // Comes before the task is started, so the next redraw shows a percentage instead
                // of the request for a destination.
                view_.mark_gif_job_started();
                keep(w.spawn_background<core::Result<video::FinishedGifExport>>(
                    [source, target = **answer, options, shared] {
                        // Works from the captured values and the shared object alone and leaves
                        // the view to the UI thread.
                        return video::export_video_range_to_gif(source, target, options, *shared);
                    },
                    [this, shared](core::Result<video::FinishedGifExport> finished, ui::Window& done) {
                        // Second claim, after the long part. An export that has lost its job is
                        // not published and does not overwrite the message or result of a newer
                        // one.
                        if (!view_.claim_gif_job(shared)) return done.refresh();
                        auto published = finished ? video::publish_video_gif_export(std::move(*finished), *shared)
                                                  : core::Result<std::filesystem::path>(std::unexpected(finished.error()));
                        if (published) {
                            // Success passes the published path along with the message; that path
                            // is what the bottom bar offers to open. A failure passes none.
                            view_.end_gif_job(core::BilingualText{"GIF 已保存，可查看实际成品", "GIF saved; the exported file is ready to view"},
                                              *published);
                        } else {
                            view_.end_gif_job(prefixed("GIF 导出失败：", "GIF export failed: ", published.error().message()),
                                              std::nullopt);
                        }
                        done.refresh();
                    }));
            });
    }

    // The system's save dialog offering `suggested`, answered on the UI thread.
    void ask_save_path(ui::Window& window, platform::FileDialogRequest request, std::filesystem::path suggested,
                       std::function<void(platform::FileDialogAnswer, ui::Window&)> done) {
        // The dialog runs on a background task, so the UI thread goes on drawing and playing while
        // the user decides.
        keep(window.spawn_background<platform::FileDialogAnswer>(
            [request = std::move(request), suggested = std::move(suggested)] { return platform::run_file_dialog(request, suggested); },
            [done = std::move(done)](platform::FileDialogAnswer answer, ui::Window& w) {
                // The refresh follows the callback whichever way it returns, so the callers' early
                // returns need none of their own.
                done(std::move(answer), w);
                w.refresh();
            }));
    }

    // Holds a running job's task (its continuation dies with the window); finished ones go.
    void keep(ui::Task task) {
        // Finished tasks are cleared when a new one arrives, not when they end. With two finished
        // tasks and one pending, adding another leaves two in the list.
        std::erase_if(jobs_, [](const ui::Task& job) { return !job.is_pending(); });
        jobs_.push_back(std::move(task));
    }

    // Held by reference and not owned: the view has to outlive this object and the handlers that
    // reach it through `this`.
    VideoView& view_;
    // Continuations take their own copy of the keeper for the clipboard call.
    clipboard::ClipboardKeeper clipboard_;
    std::function<void(ui::Window&)> close_;
    VideoSurface surface_;
    // Declared last and therefore destroyed first: the tasks, whose continuations use the members
    // above, are let go while those members still exist.
    std::vector<ui::Task> jobs_;
};


VideoViewTree::VideoViewTree(VideoView& view, clipboard::ClipboardKeeper clipboard, std::function<void(ui::Window&)> close)
    : parts_(std::make_unique<Parts>(view, std::move(clipboard), std::move(close))) {}

// Defined here, where Parts is a complete type, because destroying the unique_ptr needs its full
// definition.
VideoViewTree::~VideoViewTree() = default;

ui::Element VideoViewTree::render() { return parts_->render(); }

const ui::FocusHandle& VideoViewTree::focus() const { return parts_->focus(); }

// Lets the owner of the window open the video dialog without a click, by the same route as the
// header button.
void VideoViewTree::ask_for_videos(ui::Window& window) { parts_->hand_over(VideoKeyOutcome::OpenVideos, window); }

}  // namespace brivanta::viewer
