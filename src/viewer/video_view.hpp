#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/bilingual_text.hpp"
#include "ui/input.hpp"
#include "video/video_file_queue.hpp"
#include "video/video_frame_export.hpp"
#include "video/video_gif_marks.hpp"
#include "video/video_open.hpp"
#include "video/video_view_recent.hpp"
#include "viewer/state/video_export_state.hpp"
#include "viewer/state/video_frames.hpp"
#include "viewer/state/video_load_mode.hpp"
#include "viewer/state/video_subtitle_state.hpp"
#include "viewer/video_audio_menu.hpp"
#include "viewer/video_details.hpp"
#include "viewer/video_keys.hpp"

// The video viewer's state and operations on the UI thread: the queue and its file checks, the
// player of the current entry, the frames taken from it and painted, the transport keys, the
// subtitles and the GIF range. The window draws what it holds and runs the hand-overs a key
// asks for (dialogs, clipboard, background jobs).
namespace brivanta::viewer {

enum class VideoStrip : std::uint8_t { None, Recent, Queue, Details };

// Where the view is shown: filling its own window; embedded in a pane of another window (a
// recording's preview), where it starts muted and paused and offers the transport keys alone; or
// as a popup over another window, which plays like the window and hands Escape and Ctrl+W to its
// host as a dismissal, no key passing through to the host.
enum class VideoViewMode : std::uint8_t { Window, Embedded, Popup };

// M:SS below an hour, else H:MM:SS, of whole seconds (negative times are 0:00).
std::string media_time_text(video::MediaTime time);


// What a key asks of the window beyond the view's own state.
enum class VideoKeyOutcome : std::uint8_t { Ignored, Handled, Close, CopyFrame, SaveFrame, OpenVideos, LoadSubtitles };

class VideoView {
public:
    // `recent_file`: the recent-videos file, none when the data folder is unusable.
    // An embedded view keeps no recent list: previews are not files the user opened.
    VideoView(video::VideoFileQueue queue, std::unique_ptr<video::VideoFileChecker> checker,
              std::optional<std::filesystem::path> recent_file, VideoViewMode presentation = VideoViewMode::Window);
    ~VideoView();
    VideoView(const VideoView&) = delete;
    VideoView& operator=(const VideoView&) = delete;

    // The window closes: checks are dropped, the player stops and running jobs see their cancel
    // flags, so that nothing they finish is applied or published.
    void close() { reset_for_load(); }
    // Loads the queue's current entry: its file is checked first, then played.
    void open_queue_entry();
    // Replaces the queue (a file dialog's answer) and loads its first entry.
    void open_queue(video::VideoFileQueue queue);
    void step_queue(std::int64_t step);
    // Every 16 ms: takes the check result, the newest frame and the player's state; true when the
    // window must be drawn again. A minimised window pauses what plays and plays it on when
    // restored.
    bool tick(bool minimised = false);
    // The window painted the newest frame with this serial.
    void on_frame_painted(std::uint64_t serial);
    VideoKeyOutcome handle_key(const ui::KeyDownEvent& key);
    // The keys of an embedded view: Ctrl+F and a plain Escape without a drag go on to the host
    // (Ignored); the transport keys act; every other key stops here (Handled).
    VideoKeyOutcome handle_embedded_key(const ui::KeyDownEvent& key);
    // An embedded view lets its video go: checks, player, frames and jobs end, the queue empties;
    // the view can be given a new queue.
    void unload();
    // A popup ends (once): checks, player, frames and jobs end, the queue empties and the view is
    // no longer alive, so that its ticks stop.
    void close_popup();
    bool alive() const { return alive_; }
    // "Open viewer": pauses the preview and opens its file in a viewer window of its own (another
    // process); the launch error, if any, becomes the view's error.
    void open_in_viewer_window();

    void toggle_play();
    void step_frame();
    void seek_fraction(float fraction);
    // Volume 0 … 1 (a change unmutes) and mute, kept across files.
    void set_volume(float volume);
    void toggle_mute();
    float volume() const { return volume_; }
    bool muted() const { return muted_; }
    // Loop: the tick restarts a video that reached its end while the user wants it playing.
    void toggle_loop();
    bool looping() const { return loop_; }
    // The rate control: 0.5 → 1 → 1.25 → 1.5 → 2 → 0.5, any other rate → 1.
    void cycle_rate();
    float rate() const;
    bool seeking() const;
    bool at_end() const;
    // A drag of the seek bar: the video pauses while it lasts and plays on after it only when it
    // played before.
    void begin_seek_drag(float fraction);
    void update_seek_drag(float fraction, bool force);
    void end_seek_drag(std::optional<float> fraction);
    bool seek_dragging() const { return drag_.has_value(); }

    // The subtitle file dialog is wanted (LoadSubtitles), or nothing happens (Handled, with the
    // reason as the error when no video is open).
    VideoKeyOutcome ask_for_subtitles();
    // Subtitles: a load hands back its cancel flag (none while another runs or no video is open).
    std::shared_ptr<std::atomic<bool>> begin_subtitle_load();
    void finish_subtitle_load(const std::shared_ptr<std::atomic<bool>>& loader, std::filesystem::path file,
                              video::SubtitleResult<video::SubtitleTrack> loaded);
    bool shift_subtitle_delay(std::int32_t ms);
    // The cue text shown over the newest frame, lines joined by line feeds; empty for none.
    std::string subtitle_text() const;

    // Frame export of the painted frame: the job's frame, or why there is none.
    core::Result<video::ValidatedVideoFrame> begin_frame_job(FrameJobKind kind);
    // True when the result still belongs to the running job, which then ends.
    bool finish_frame_job(const core::CancelSource& cancel);
    // The bytes of the frames the view holds, which a clipboard copy adds to.
    std::uint64_t visible_bytes() const;
    // The text the player area shows instead of, or over, the picture: why the entry cannot play.
    std::optional<core::BilingualText> player_message() const;
    void clear_subtitles();
    void cancel_frame_job();

    // The GIF panel's choices, and its export: the job is created when the dialog is asked for.
    void apply_gif_choice(const video::GifChoice& choice);
    std::optional<VideoGifJob> begin_gif_export();
    bool claim_gif_job(const std::shared_ptr<video::GifExportShared>& shared);
    void mark_gif_job_started() {
        if (exports_.gif_job) exports_.gif_job->started = true;
    }
    void end_gif_job(std::optional<core::BilingualText> message, std::optional<std::filesystem::path> saved);
    void cancel_gif_export();
    // "View GIF": the saved GIF in the image viewer, a process of its own.
    void open_gif_result();

    void set_notice(core::BilingualText notice) { notice_ = std::move(notice); }
    void set_error(core::BilingualText error) { error_ = std::move(error); }
    void set_dialog_open(bool open) { exports_.dialog_open = open; }
    bool dialog_open() const { return exports_.dialog_open; }
    void toggle_gif_panel();

    // The strips under the header, one open at a time.
    VideoStrip strip() const { return strip_; }
    void toggle_strip(VideoStrip strip);
    void open_recent(const std::filesystem::path& path);
    void remove_recent(const std::filesystem::path& path);
    void clear_recent();
    // The audio menu: open flag, keyboard highlight, its entries and their choice.
    void toggle_audio_menu();
    bool audio_menu_open() const { return audio_menu_open_; }
    std::optional<std::size_t> audio_highlight() const { return audio_highlight_; }
    std::vector<video::AudioTrackChoice> audio_entries() const;
    video::AudioTrackChoice audio_selection() const;
    bool audio_switching() const;
    void choose_audio_entry(std::size_t index);
    // The details strip's rows: the file, and with a player its frame size, duration, source and
    // sound.
    std::vector<VideoDetailRow> detail_rows() const;
    // A click on a queue row: the current entry closes the strip, another one opens.
    void open_queue_index(std::uint64_t index);

    const VideoLoadMode& mode() const { return mode_; }
    const VideoFrames& frames() const { return frames_; }
    const VideoSubtitleState& subtitles() const { return subtitles_; }
    const VideoExportState& exports() const { return exports_; }
    const video::VideoFileQueue& queue() const { return queue_; }
    const video::RecentVideoView& recent() const { return recent_; }
    std::optional<std::filesystem::path> current_path() const;
    video::PlayerPosition position() const;
    bool playing() const;
    VideoViewMode presentation() const { return presentation_; }
    // The embedded view's status line: the error, else with a player its sound's trouble.
    std::optional<core::BilingualText> status_message() const;
    // One line: position in the queue, times, play state, and the latest notice or error.
    std::string status_text() const;
    std::string title() const;

private:
    video::VideoPlayer* player() const;
    void reset_for_load();
    void take_check_result();
    void update_recent(video::RecentVideoRequest request);
    bool handle_audio_menu_key(const ui::KeyDownEvent& key);

    VideoViewMode presentation_;
    bool alive_ = true;
    video::VideoFileQueue queue_;
    std::unique_ptr<video::VideoFileChecker> checker_;
    VideoLoadMode mode_ = VideoNothingOpen{};
    std::uint64_t generation_ = 0;
    VideoFrames frames_;
    VideoSubtitleState subtitles_;
    VideoExportState exports_;
    std::optional<video::RecentVideoUpdates> recent_updates_;
    video::RecentVideoView recent_;
    std::optional<core::BilingualText> notice_;
    std::optional<core::BilingualText> error_;
    struct SeekDrag {
        bool played_before = false;
        std::optional<float> pending;
        std::optional<std::pair<std::chrono::steady_clock::time_point, float>> last_sent;
    };
    std::optional<SeekDrag> drag_;
    VideoStrip strip_ = VideoStrip::None;
    bool was_minimised_ = false;
    bool audio_menu_open_ = false;
    std::optional<std::size_t> audio_highlight_;
    std::optional<std::uint64_t> auto_paused_;  // the load generation it was paused in
    bool loop_ = false;
    float volume_ = 1.0f;
    bool muted_ = false;
    bool play_intent_ = true;
    // The tick's last look at the player, to redraw only when something visible changed.
    std::int64_t shown_tenths_ = -1;
    bool shown_playing_ = false;
    std::optional<core::BilingualText> shown_player_text_;
};

}  // namespace brivanta::viewer
