/*
 * Runs one video view: it opens queue entries, drives the player, and keeps the state of the seek
 * drag, side panels, subtitles and exports. Opening an entry first resets the state of the one
 * before and submits a file check; a later `tick` takes the result and creates the player. `tick`
 * has to be called repeatedly, as it also fetches frames, restarts loops and says whether a redraw
 * is due. A fetched frame becomes the painted one when its drawing is reported, and the exports
 * work from that one. Jobs that run outside the view are started and ended through paired calls,
 * which drop the results of jobs that were cancelled or replaced.
 */
#include "viewer/video_view.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/utf8.hpp"
#include "settings/file_launch_command.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::viewer {

namespace {

using video::MediaTime;

// `handle_key` runs only these two commands again while a key is held. Repeats of the other
// commands are swallowed, so holding the play key does not flip playback back and forth.
bool repeats(VideoKeyCode code) { return code == VideoKeyCode::SeekBy || code == VideoKeyCode::Volume; }

}  // namespace

std::string media_time_text(MediaTime time) {
    // Negative times count as zero and fractions of a second are cut off, so 65.9 s reads "1:05".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::max(time, MediaTime(0))).count();
    if (seconds < 3600) return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
    // For 3725 s this gives 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, written "1:02:05".
    return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// An embedded view starts muted and keeps no recent list, even when a file for one is passed in.
VideoView::VideoView(video::VideoFileQueue queue, std::unique_ptr<video::VideoFileChecker> checker,
                     std::optional<std::filesystem::path> recent_file, VideoViewMode presentation)
    : presentation_(presentation), queue_(std::move(queue)), checker_(std::move(checker)),
      muted_(presentation == VideoViewMode::Embedded) {
    exports_.gif_options = video::initial_viewer_gif_options();
    if (recent_file && presentation_ != VideoViewMode::Embedded) recent_updates_.emplace(std::move(*recent_file));
}

// The player's thread ends with the view; running jobs see their cancel flags.
VideoView::~VideoView() { reset_for_load(); }

// Null in every mode but playing, so callers test it on each use. The pointer dies with the mode
// and must not be kept across a reset.
video::VideoPlayer* VideoView::player() const {
    const auto* playing = std::get_if<VideoPlaying>(&mode_);
    return playing ? playing->player.get() : nullptr;
}

std::optional<std::filesystem::path> VideoView::current_path() const {
    // The index is checked against the size because the queue can be empty or have nothing
    // selected.
    if (!queue_.current || *queue_.current >= queue_.entries.size()) return std::nullopt;
    return video::queue_entry_video_path(queue_.entries[*queue_.current]);
}

video::PlayerPosition VideoView::position() const {
    const auto* shown = player();
    return shown ? shown->position() : video::PlayerPosition{};
}

bool VideoView::playing() const {
    const auto* shown = player();
    return shown && shown->playing();
}

void VideoView::reset_for_load() {
    // Work that remembers the old number is now out of date: `claim_gif_job` refuses such a job
    // and `tick` forgets an automatic pause made for the earlier file.
    ++generation_;
    if (checker_) video::clear_video_file_checks(*checker_);
    // Destroys the player, if there was one, before the state that belongs to its file is cleared.
    mode_ = VideoNothingOpen{};
    frames_ = {};
    // The frame job is cancelled but stays in place, so no second one can start until
    // `finish_frame_job` removes it. The GIF job below is treated the same way.
    if (exports_.frame_job) exports_.frame_job->cancel.cancel_and_drop();
    // The flag is raised before the next line drops the view's share of it; the load keeps its own
    // share and sees the cancel there.
    if (subtitles_.loader) subtitles_.loader->store(true);
    subtitles_ = {};
    if (exports_.gif_job) exports_.gif_job->shared->cancelled.store(true);
    // Start and end are times in the old file, so they are reset; the other GIF choices carry over
    // to the next file.
    exports_.gif_options.start = MediaTime(0);
    exports_.gif_options.end.reset();
    exports_.gif_result.reset();
    exports_.gif_message.reset();
    exports_.gif_panel_open = false;
    notice_.reset();
    error_.reset();
    // No position of zero or more gives -1, so the next tick with a player reports a change.
    shown_tenths_ = -1;
    shown_player_text_.reset();
    drag_.reset();
}

void VideoView::open_queue_entry() {
    reset_for_load();
    if (!queue_.current || *queue_.current >= queue_.entries.size()) return;
    const std::uint64_t index = *queue_.current;
    video::VideoQueueEntry& entry = queue_.entries[index];
    const auto path = video::queue_entry_video_path(entry);
    // Without a path there is nothing to check. If the entry's status holds a failure, its message
    // is shown.
    if (!path) {
        if (const auto* failed = std::get_if<video::VideoFailed>(&entry.status)) mode_ = VideoOpenFailed{failed->message};
        return;
    }
    if (!checker_) return;
    // Only submits the check. The ticket ties the later result to this request, so
    // `take_check_result` can tell it from an older one.
    auto ticket = video::submit_video_file_check(*checker_, *path, index);
    if (!ticket) {
        (void)video::set_video_entry_status(queue_, index, ticket.error().message());
        // A check that could not be queued is shown like a failed file, and its message has just
        // been stored in the entry as well.
        mode_ = VideoOpenFailed{ticket.error().message()};
        return;
    }
    mode_ = VideoChecking{index, std::move(*ticket)};
}

void VideoView::open_queue(video::VideoFileQueue queue) {
    queue_ = std::move(queue);
    open_queue_entry();
}

void VideoView::step_queue(std::int64_t step) {
    // When the step is refused the file now open is left alone, rather than being reset and opened
    // again.
    if (video::step_video_queue(queue_, step)) open_queue_entry();
}

void VideoView::take_check_result() {
    if (!checker_) return;
    // Taken out before it is judged, so an outdated result is thrown away instead of being met
    // again on the next tick.
    auto result = video::take_video_file_check_result(*checker_);
    const auto* checking = std::get_if<VideoChecking>(&mode_);
    // The result must still match the pending ticket, the selected entry and its path, since the
    // user may have moved on meanwhile. The null tests come first because the later ones read
    // through both pointers.
    if (!result || !checking || result->ticket != checking->ticket || queue_.current != result->index ||
        result->index >= queue_.entries.size() || current_path() != result->path)
        return;
    (void)video::set_video_entry_status(queue_, result->index, result->message);
    if (result->message) {
        mode_ = VideoOpenFailed{std::move(*result->message)};
        return;
    }
    // A preview waits on its first frame until the user plays it.
    auto started = std::make_unique<video::VideoPlayer>(result->path, presentation_ != VideoViewMode::Embedded);
    // Each file gets a new player, so the view's own volume and mute state have to be handed to it
    // again.
    started->set_volume(volume_);
    started->set_muted(muted_);
    // `checking` points into `mode_`, so it must not be read after this assignment.
    mode_ = VideoPlaying{result->path, std::move(started)};
}

// Returns whether something visible changed. The order matters: the check result comes first, so a
// player it creates is handled in the same tick, then minimising, frames, messages and looping.
bool VideoView::tick(bool minimised) {
    const bool was_checking = std::holds_alternative<VideoChecking>(mode_);
    take_check_result();
    bool changed = was_checking && !std::holds_alternative<VideoChecking>(mode_);
    // The poll stands on the left of `||` so that it runs even when a change is already known.
    if (recent_updates_ && recent_.busy) changed = recent_updates_->poll(recent_) || changed;
    video::VideoPlayer* shown = player();
    // Ending a drag can resume playback, so this comes before the pause below, which then notes
    // that playback for resuming later.
    if (minimised && !was_minimised_) end_seek_drag(std::nullopt);
    // An automatic pause belongs to one opened file; without this, restoring the window would
    // start a different one.
    if (auto_paused_ && *auto_paused_ != generation_) auto_paused_.reset();
    if (minimised) {
        const bool first = !was_minimised_;
        was_minimised_ = true;
        // Anything that starts playback while minimised is paused again.
        if (shown && shown->playing()) {
            // Only playback that was running on the first minimised tick is resumed later.
            // Playback started while minimised is paused and stays so.
            if (first) auto_paused_ = generation_;
            shown->pause();
            changed = true;
        }
    } else {
        was_minimised_ = false;
        // A player with a message is not resumed, as its file has been paused for good reason.
        if (auto_paused_ && shown && !shown->playing() && !shown->text()) {
            shown->play();
            changed = true;
        }
        // Cleared whether or not playback resumed, so a later pause by the user is not undone.
        auto_paused_.reset();
    }
    if (!shown) return changed;
    if (auto frame = shown->take_frame()) {
        frames_.newest = ShownVideoFrame{frame->serial, std::move(frame->image), frame->time};
        changed = true;
    }
    auto text = shown->text();
    // Only a changed text is acted on, so the entry's status is not written again on each tick.
    if (text != shown_player_text_) {
        if (text && queue_.current) (void)video::set_video_entry_status(queue_, *queue_.current, text);
        // A file whose pictures cannot be shown is not heard either.
        if (text) shown->pause();
        shown_player_text_ = std::move(text);
        changed = true;
    }
    const video::PlayerPosition at = shown->position();
    if (shown->playing()) {
        // Stays set when playback stops by itself at the end. A pause by the user, a frame step or
        // a new drag clears it, which is how the loop below tells a natural end from a stop the
        // user wanted.
        play_intent_ = true;
    } else if (loop_ && play_intent_ && !drag_ && !shown->seek_pending() && !shown_player_text_ &&
               at.duration > MediaTime(0) && at.position >= at.duration) {
        // Seeks before playing, so that playback does not start from the end position.
        shown->seek(MediaTime(0));
        shown->play();
        changed = true;
    }
    // The position counts as changed in steps of a tenth of a second: 12,340 ms and 12,390 ms both
    // give 123 and ask for no redraw.
    const std::int64_t tenths = std::chrono::duration_cast<std::chrono::milliseconds>(at.position).count() / 100;
    // Read again here because the loop above may just have restarted the player.
    const bool now_playing = shown->playing();
    if (tenths != shown_tenths_ || now_playing != shown_playing_) changed = true;
    shown_tenths_ = tenths;
    shown_playing_ = now_playing;
    return changed;
}

void VideoView::on_frame_painted(std::uint64_t serial) {
    // The drawing may have been built from a frame since replaced or dropped by a reset; such a
    // report is ignored.
    if (!frames_.newest || frames_.newest->serial != serial) return;
    // The same frame can be drawn many times, but the player is told of it once.
    if (frames_.painted && frames_.painted->serial == serial) return;
    frames_.painted = frames_.newest;
    if (video::VideoPlayer* shown = player()) shown->report_presented_frame(serial);
    // The flag is cleared with the frames on each opening, so a file is recorded once per opening,
    // and only after a picture of it was painted.
    if (frames_.recorded_in_recent || !recent_updates_) return;
    frames_.recorded_in_recent = true;
    if (const auto path = current_path()) update_recent(video::RecentVideoRecord{*path});
}

void VideoView::update_recent(video::RecentVideoRequest request) {
    if (!recent_updates_) return;
    // The update is only queued here. The busy mark makes `tick` poll until it is done; a refusal
    // becomes the view's error.
    if (auto queued = recent_updates_->update(std::move(request)); queued) {
        recent_.busy = true;
    } else {
        error_ = queued.error().message();
    }
}

void VideoView::toggle_gif_panel() {
    exports_.gif_panel_open = !exports_.gif_panel_open;
    // Opening the panel closes the strip and the audio menu; closing it leaves them as they are.
    if (!exports_.gif_panel_open) return;
    strip_ = VideoStrip::None;
    audio_menu_open_ = false;
    audio_highlight_.reset();
}

void VideoView::toggle_strip(VideoStrip strip) {
    if (exports_.dialog_open) return;
    // Asking for the strip already shown closes it, and asking for another one replaces it.
    strip_ = strip_ == strip ? VideoStrip::None : strip;
    if (strip_ == VideoStrip::None) return;
    exports_.gif_panel_open = false;
    audio_menu_open_ = false;
    audio_highlight_.reset();
    // The list is loaded again each time it is opened, so it shows the entries stored by then.
    if (strip_ == VideoStrip::Recent) update_recent(video::RecentVideoLoad{});
}

void VideoView::open_recent(const std::filesystem::path& path) {
    if (strip_ != VideoStrip::Recent || exports_.dialog_open) return;
    // The span covers just this one path, so the whole queue is replaced by a single file. If it
    // cannot be built, the current video goes on undisturbed.
    auto queue = video::build_video_queue(std::span(&path, 1));
    if (!queue) {
        error_ = queue.error().message();
        return;
    }
    open_queue(std::move(*queue));
}

void VideoView::remove_recent(const std::filesystem::path& path) { update_recent(video::RecentVideoRemove{path}); }
void VideoView::clear_recent() { update_recent(video::RecentVideoClear{}); }

std::vector<VideoDetailRow> VideoView::detail_rows() const {
    std::vector<VideoDetailRow> rows;
    const core::BilingualText reading{"正在读取…", "Reading…"};
    if (const auto path = current_path()) rows.push_back({{"文件", "File"}, core::BilingualText::untranslated(path->string())});
    const auto* shown = player();
    if (!shown) {
        rows.push_back({{}, {"打开视频后显示属性", "Details appear when a video opens"}});
        return rows;
    }
    // Both sides are zero until the size is known, and the row says it is still being read.
    const auto [width, height] = shown->frame_size();
    rows.push_back({{"解码画面", "Decoded frame"},
                    width && height ? core::BilingualText::untranslated(fmt::format("{} × {}", width, height)) : reading});
    const MediaTime duration = shown->position().duration;
    rows.push_back({{"时长", "Duration"}, duration > MediaTime(0) ? core::BilingualText::untranslated(media_time_text(duration))
                                                                  : core::BilingualText{"未提供", "Not provided"}});
    if (const auto source = shown->source_info()) {
        for (VideoDetailRow& row : source_detail_rows(*source)) rows.push_back(std::move(row));
    } else {
        rows.push_back({{"来源流", "Source streams"}, reading});
    }
    // Has three states: unset while still being read, then true with an output or false without
    // one.
    const auto output = shown->audio_output();
    rows.push_back({{"当前音频", "Active audio"}, !output   ? reading
                                                  : *output ? core::BilingualText{"48000 Hz / 2 声道", "48000 Hz / 2 channels"}
                                                            : core::BilingualText{"没有音频输出", "No audio output"}});
    return rows;
}

void VideoView::open_queue_index(std::uint64_t index) {
    if (strip_ != VideoStrip::Queue || exports_.dialog_open) return;
    // Picking the file already open only closes the list; it is not reset or started again.
    if (queue_.current == index) {
        strip_ = VideoStrip::None;
        return;
    }
    if (index >= queue_.entries.size()) return;
    queue_.current = index;
    strip_ = VideoStrip::None;
    open_queue_entry();
}

void VideoView::toggle_play() {
    // A drag pauses the player, so it is ended first to bring the earlier state back. For a video
    // that played before the drag, playback resumes here and the toggle then pauses it.
    end_seek_drag(std::nullopt);
    if (auto* shown = player()) {
        shown->toggle_near_end();
        play_intent_ = shown->playing();
    }
}

void VideoView::step_frame() {
    // Needs a picture to step from, so nothing happens until the first frame has arrived.
    if (exports_.dialog_open || !frames_.newest) return;
    end_seek_drag(std::nullopt);
    // Set after the drag has ended, which writes this flag too. Stepping onto the last frame then
    // does not set off the loop.
    play_intent_ = false;
    if (auto* shown = player()) shown->step_frame();
}

void VideoView::set_volume(float volume) {
    // Clamping would let a NaN through, and it would then be kept for each later player.
    if (!std::isfinite(volume)) return;
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    // Setting a volume also unmutes, even when the value is zero or unchanged.
    muted_ = false;
    if (auto* shown = player()) {
        shown->set_volume(volume_);
        shown->set_muted(false);
    }
}

void VideoView::toggle_mute() {
    // Kept in the view even without a player, so the next file opens with this setting.
    muted_ = !muted_;
    if (auto* shown = player()) shown->set_muted(muted_);
}

void VideoView::toggle_loop() {
    loop_ = !loop_;
    // Turning the loop on for a video already stopped at its end does not restart it; one now
    // playing will loop.
    play_intent_ = playing();
}

void VideoView::cycle_rate() {
    auto* shown = player();
    if (!shown) return;
    const float now = shown->rate();
    // Goes 1 → 1.25 → 1.5 → 2 → 0.5 → 1. These values are exact in a float, so comparing with ==
    // works; any other rate goes back to 1.
    const float next = now == 0.5f ? 1.0f : now == 1.0f ? 1.25f : now == 1.25f ? 1.5f : now == 1.5f ? 2.0f : now == 2.0f ? 0.5f : 1.0f;
    shown->set_rate(next);
}

float VideoView::rate() const {
    const auto* shown = player();
    return shown ? shown->rate() : 1.0f;
}

bool VideoView::seeking() const {
    const auto* shown = player();
    return shown && shown->seek_pending();
}

bool VideoView::at_end() const {
    const auto* shown = player();
    // A playing video does not count as ended, nor does one whose duration is unknown.
    if (!shown || shown->playing()) return false;
    const video::PlayerPosition at = shown->position();
    return at.duration > MediaTime(0) && at.position >= at.duration;
}

void VideoView::begin_seek_drag(float fraction) {
    // An earlier drag is finished first; otherwise its pause would be taken as the state to return
    // to.
    end_seek_drag(std::nullopt);
    auto* shown = player();
    if (!shown || shown->position().duration <= MediaTime(0)) return;
    drag_ = SeekDrag{.played_before = shown->playing(), .pending = {}, .last_sent = {}};
    if (drag_->played_before) shown->pause();
    play_intent_ = false;
    // Forced, so the press itself seeks at once.
    update_seek_drag(fraction, true);
}

void VideoView::update_seek_drag(float fraction, bool force) {
    auto* shown = player();
    if (!drag_ || !shown) return;
    // Recorded before the early returns, so a position held back below is still known when the
    // drag ends.
    drag_->pending = fraction;
    const auto now = std::chrono::steady_clock::now();
    // The same fraction is not sent twice in a row, not even when forced.
    if (drag_->last_sent && drag_->last_sent->second == fraction) return;
    // At most one seek every 30 ms while the pointer moves; the release sends the last one.
    if (!force && drag_->last_sent && now - drag_->last_sent->first < std::chrono::milliseconds(30)) return;
    shown->seek_fraction(fraction);
    drag_->last_sent = std::make_pair(now, fraction);
}

void VideoView::end_seek_drag(std::optional<float> fraction) {
    if (!drag_) return;
    // Must run while `drag_` is still set, since the update returns without it.
    if (fraction) update_seek_drag(*fraction, true);
    if (auto* shown = player()) {
        // Sends a move that was held back. If 0.20 was sent and a move to 0.25 came 12 ms later,
        // 0.25 is still only pending and goes out here.
        if (drag_->pending && (!drag_->last_sent || drag_->last_sent->second != *drag_->pending))
            shown->seek_fraction(*drag_->pending);
        if (drag_->played_before && !shown->playing()) shown->play();
    }
    // Restores what the user had before the drag, so a loop goes on only if the video was playing
    // then.
    play_intent_ = drag_->played_before;
    drag_.reset();
}

void VideoView::seek_fraction(float fraction) {
    if (auto* shown = player()) {
        // Read before the seek: a jump to the end while paused stays there, while one during
        // playback may loop.
        play_intent_ = shown->playing();
        shown->seek_fraction(fraction);
    }
}

// Returns true when the key belongs to the audio menu, and then it must not be used as a playback
// command too.
bool VideoView::handle_audio_menu_key(const ui::KeyDownEvent& key) {
    const AudioMenuKey menu = audio_menu_key(key, audio_menu_open_);
    if (menu == AudioMenuKey::NotMenu) return false;
    if (menu == AudioMenuKey::Swallow) return true;
    end_seek_drag(std::nullopt);
    if (menu == AudioMenuKey::Toggle) {
        toggle_audio_menu();
        return true;
    }
    if (menu == AudioMenuKey::Close) {
        audio_menu_open_ = false;
        audio_highlight_.reset();
        return true;
    }
    const auto entries = audio_entries();
    const auto [found, index] = find_audio_menu_entry(audio_highlight_, entries, audio_selection());
    if (menu == AudioMenuKey::Apply) {
        // The tracks can change while the menu is open, so the entry is looked up anew and its
        // index checked.
        if (found && index < entries.size()) choose_audio_entry(index);
        return true;
    }
    audio_highlight_ = move_audio_menu_highlight(found, index, entries.size(), menu);
    return true;
}

void VideoView::toggle_audio_menu() {
    end_seek_drag(std::nullopt);
    audio_menu_open_ = !audio_menu_open_;
    audio_highlight_.reset();
    if (!audio_menu_open_) return;
    strip_ = VideoStrip::None;
    exports_.gif_panel_open = false;
}

std::vector<video::AudioTrackChoice> VideoView::audio_entries() const {
    const auto* shown = player();
    if (!shown) return {};
    // Until the streams are known the list is empty, and the menu is built from the current choice
    // alone.
    const auto streams = shown->audio_streams().value_or(std::vector<int>{});
    return audio_menu_entries(shown->audio_selection().kind, streams);
}

video::AudioTrackChoice VideoView::audio_selection() const {
    const auto* shown = player();
    return shown ? shown->audio_selection() : video::AudioTrackChoice{video::AudioChoiceKind::Unavailable, -1};
}

bool VideoView::audio_switching() const {
    const auto* shown = player();
    return shown && shown->audio_switching();
}

void VideoView::choose_audio_entry(std::size_t index) {
    auto* shown = player();
    const auto entries = audio_entries();
    // The list is built anew for this call, so an index taken from an older and longer one may no
    // longer exist.
    if (!shown || index >= entries.size()) return;
    end_seek_drag(std::nullopt);
    audio_highlight_ = index;
    shown->choose_audio_track(entries[index]);
}

VideoKeyOutcome VideoView::handle_embedded_key(const ui::KeyDownEvent& key) {
    const VideoKeyCommand command = embedded_key_command(key);
    if (command.code == VideoKeyCode::None) {
        const ui::Modifiers& m = key.modifiers;
        // Plain Ctrl+F is left to the host window. Other keys without a command here are reported
        // as handled, so the host does not act on them.
        const bool find = key.key == "f" && m.control && !m.alt && !m.shift && !m.platform && !m.function;
        return find ? VideoKeyOutcome::Ignored : VideoKeyOutcome::Handled;
    }
    // Without a drag, the first Escape goes to the host and its repeats are swallowed. During a
    // drag it goes on to `handle_key`, which ends the drag.
    if (command.code == VideoKeyCode::Escape && (key.is_repeat || !drag_))
        return key.is_repeat ? VideoKeyOutcome::Handled : VideoKeyOutcome::Ignored;
    return handle_key(key);
}

void VideoView::unload() {
    if (presentation_ != VideoViewMode::Embedded) return;
    auto_paused_.reset();
    reset_for_load();
    queue_ = {};
}

void VideoView::close_popup() {
    if (presentation_ != VideoViewMode::Popup || !alive_) return;
    // Set once and not taken back here: a second call returns at the top, and `handle_key` runs no
    // more commands.
    alive_ = false;
    auto_paused_.reset();
    reset_for_load();
    queue_ = {};
}

void VideoView::open_in_viewer_window() {
    const auto path = current_path();
    if (!path) return;
    // Dropped rather than ended, because ending a drag would send a last seek and could start
    // playback here again.
    drag_.reset();
    // Also forgotten, or restoring this window would resume the video after it was handed over.
    auto_paused_.reset();
    if (auto* shown = player(); shown && shown->playing()) {
        shown->pause();
        play_intent_ = false;
    }
    error_.reset();
    if (auto opened = settings::open_video_in_new_process(*path); !opened) error_ = opened.error().message();
}

std::optional<core::BilingualText> VideoView::status_message() const {
    if (error_) return error_;
    if (const auto* shown = player()) return shown->audio_text();
    return std::nullopt;
}

VideoKeyOutcome VideoView::handle_key(const ui::KeyDownEvent& key) {
    // No key passes through a popup to its host.
    const bool popup = presentation_ == VideoViewMode::Popup;
    // The answer for keys the view has no use for.
    const VideoKeyOutcome pass = popup ? VideoKeyOutcome::Handled : VideoKeyOutcome::Ignored;
    if (!alive_ || exports_.dialog_open) return pass;
    const VideoKeyCommand command = classify_viewer_key(key);
    if (popup && command.code == VideoKeyCode::FullScreen) return VideoKeyOutcome::Handled;
    // Escape and Ctrl+W dismiss a popup, also during a drag of its seek bar.
    if (popup && (command.code == VideoKeyCode::Escape || command.code == VideoKeyCode::Close))
        return key.is_repeat ? VideoKeyOutcome::Handled : VideoKeyOutcome::Close;
    // Comes before the playback commands, so an open audio menu gets its keys first.
    if (handle_audio_menu_key(key)) return VideoKeyOutcome::Handled;
    if (command.code == VideoKeyCode::None) return pass;
    if (key.is_repeat && !repeats(command.code)) return VideoKeyOutcome::Handled;
    // A key ends a drag of the seek bar first, with its last seek; Escape then does nothing more.
    if (drag_) {
        end_seek_drag(std::nullopt);
        if (command.code == VideoKeyCode::Escape) return VideoKeyOutcome::Handled;
    }
    switch (command.code) {
    case VideoKeyCode::TogglePlay: toggle_play(); break;
    case VideoKeyCode::StepFrame: step_frame(); break;
    case VideoKeyCode::SeekBy: {
        const video::PlayerPosition at = position();
        // With an unknown duration there is no fraction; the key is still handled but nothing
        // moves.
        if (const auto fraction = seek_step_fraction(at.position, at.duration, command.argument)) seek_fraction(*fraction);
        break;
    }
    // An argument of 5 adds 0.05. From 0.98 that makes 1.03, which `set_volume` clamps to 1.
    case VideoKeyCode::Volume: set_volume(volume_ + static_cast<float>(command.argument) / 100.0f); break;
    case VideoKeyCode::ToggleMute: toggle_mute(); break;
    case VideoKeyCode::SeekStart: seek_fraction(0.0f); break;
    case VideoKeyCode::SeekEnd: seek_fraction(1.0f); break;
    case VideoKeyCode::Escape:
        // Each press undoes one layer: first open panels, then a GIF export, a frame export and a
        // subtitle load. Jobs already cancelled are passed over, so the next press reaches the one
        // after them.
        if (exports_.gif_panel_open || strip_ != VideoStrip::None || audio_menu_open_) {
            exports_.gif_panel_open = false;
            strip_ = VideoStrip::None;
            audio_menu_open_ = false;
            audio_highlight_.reset();
        } else if (exports_.gif_job && !exports_.gif_job->shared->cancelled.load()) {
            cancel_gif_export();
        } else if (exports_.frame_job && !exports_.frame_job->cancel.is_cancelled()) {
            cancel_frame_job();
        } else if (subtitles_.loader && !subtitles_.loader->load()) {
            subtitles_.loader->store(true);
        }
        break;
    // This command and the others that return an outcome are left to the caller; the view changes
    // nothing itself.
    case VideoKeyCode::OpenVideos: return VideoKeyOutcome::OpenVideos;
    case VideoKeyCode::Close: return VideoKeyOutcome::Close;
    case VideoKeyCode::CopyFrame: return VideoKeyOutcome::CopyFrame;
    case VideoKeyCode::SaveFrame: return VideoKeyOutcome::SaveFrame;
    case VideoKeyCode::PreviousFile: step_queue(-1); break;
    case VideoKeyCode::NextFile: step_queue(1); break;
    case VideoKeyCode::LoadSubtitles: return ask_for_subtitles();
    case VideoKeyCode::SubtitleDelay: (void)shift_subtitle_delay(command.argument); break;
    default: return pass;  // full screen and the hand-overs are not offered here
    }
    return VideoKeyOutcome::Handled;
}

VideoKeyOutcome VideoView::ask_for_subtitles() {
    if (exports_.dialog_open || subtitles_.loader) return VideoKeyOutcome::Handled;
    if (!current_path()) {
        error_ = core::BilingualText{"请先打开视频，再载入本地字幕", "Open a video before loading subtitles"};
        return VideoKeyOutcome::Handled;
    }
    return VideoKeyOutcome::LoadSubtitles;
}

std::shared_ptr<std::atomic<bool>> VideoView::begin_subtitle_load() {
    // One load at a time, and only for an open file; null means refused. The caller hands the same
    // pointer back to `finish_subtitle_load`.
    if (subtitles_.loader || !current_path()) return nullptr;
    subtitles_.loader = std::make_shared<std::atomic<bool>>(false);
    subtitles_.message.reset();
    return subtitles_.loader;
}

void VideoView::finish_subtitle_load(const std::shared_ptr<std::atomic<bool>>& loader, std::filesystem::path file,
                                     video::SubtitleResult<video::SubtitleTrack> loaded) {
    // The pointer itself identifies the load, so it must be the one `begin_subtitle_load` gave out
    // and not null.
    if (loader != subtitles_.loader) return;  // a load of an entry left meanwhile
    subtitles_.loader.reset();
    // A cancelled load is dropped without a message. Here, as after a failure, the track shown
    // before stays.
    if (loader->load()) return;
    if (!loaded) {
        subtitles_.message = loaded.error().text;
        return;
    }
    subtitles_.track = std::move(*loaded);
    // A delay was set to suit the former track, so a new one starts without it.
    subtitles_.delay_ms = 0;
    subtitles_.file = std::move(file);
    subtitles_.message.reset();
}

bool VideoView::shift_subtitle_delay(std::int32_t ms) {
    if (!subtitles_.track) return false;
    return video::adjust_subtitle_delay(subtitles_.delay_ms, ms);
}

std::string VideoView::subtitle_text() const {
    // The time comes from the newest frame and not from the player's position, so the text goes
    // with the picture on screen.
    if (!subtitles_.track || !frames_.newest) return {};
    const auto at = video::subtitle_lookup_time(subtitles_.delay_ms,
                                                std::chrono::duration_cast<video::SubtitleTime>(frames_.newest->time));
    // There may be no lookup time for this delay, and then no text is shown.
    if (!at) return {};
    // At most 4 lines and 1000 characters of cue text; a cut ends in "…".
    constexpr int kLines = 4;
    constexpr std::size_t kCharacters = 1000;
    std::string text;
    int lines = 0;
    std::size_t copied = 0;
    bool first = true;
    for (const video::SubtitleCue& cue : video::active_subtitle_cues(*subtitles_.track, *at)) {
        // A cue's end is exclusive: one that ends at 5.0 s is no longer shown at 5.0 s.
        if (cue.end <= *at) continue;
        if (!first) {
            // `lines` counts line breaks, so three of them already make four lines, and a further
            // cue is replaced by the "…".
            if (lines + 1 >= kLines) return text + "…";
            text += '\n';
            ++lines;
        }
        first = false;
        for (std::size_t i = 0; i < cue.text.size();) {
            std::size_t length = 1;
            while (i + length < cue.text.size() && core::is_utf8_continuation(cue.text[i + length])) ++length;
            // Tested before a character is added, so a text of exactly 1000 characters stays
            // whole. Characters are taken with all their bytes, so a cut does not split one.
            if (copied == kCharacters || (cue.text[i] == '\n' && lines + 1 >= kLines)) return text + "…";
            if (cue.text[i] == '\n') ++lines;
            text.append(cue.text, i, length);
            ++copied;
            i += length;
        }
    }
    return text;
}

core::Result<video::ValidatedVideoFrame> VideoView::begin_frame_job(FrameJobKind kind) {
    if (exports_.dialog_open || exports_.frame_job) return core::Error::busy({"当前帧正在输出", "A frame export is running"});
    // Only a painted frame is exported, never one that was fetched but not yet drawn.
    if (!frames_.painted) return core::Error::bad_input({"当前没有可输出的视频帧", "No video frame is ready to export"});
    const auto path = current_path();
    if (!path) return core::Error::bad_input({"请先打开视频文件", "Open a video file first"});
    // The frame is validated before the job is stored, so a refused frame does not leave the view
    // busy.
    BRIVANTA_TRY(auto frame, video::validate_video_frame(frames_.painted->image, *path, frames_.painted->time));
    exports_.frame_job = FrameJob{kind, core::CancelSource(video::video_frame_export_cancel_messages())};
    error_.reset();
    notice_.reset();
    return frame;
}

bool VideoView::finish_frame_job(const core::CancelSource& cancel) {
    // Several jobs may come and go, so only the one with the same cancel identity is ended.
    if (!exports_.frame_job || exports_.frame_job->cancel.identity() != cancel.identity()) return false;
    const bool cancelled = exports_.frame_job->cancel.is_cancelled();
    exports_.frame_job.reset();
    // False tells the caller to drop the result, either because the job was cancelled or because
    // it is not the current one.
    return !cancelled;
}

std::uint64_t VideoView::visible_bytes() const {
    // The newest and the painted frame may be one and the same image; a null entry stands for a
    // frame not there yet.
    const std::shared_ptr<const image::BgraImage> images[] = {frames_.newest ? frames_.newest->image : nullptr,
                                                              frames_.painted ? frames_.painted->image : nullptr};
    return video::visible_image_bytes(images);
}

std::optional<core::BilingualText> VideoView::player_message() const {
    // A file that failed to open has no player, so its message comes from the mode; otherwise the
    // player's last text is used.
    if (const auto* failed = std::get_if<VideoOpenFailed>(&mode_)) return failed->message;
    return shown_player_text_;
}

void VideoView::clear_subtitles() {
    // The load sees the flag, and its later finish no longer matches the cleared loader and is
    // ignored.
    if (subtitles_.loader) subtitles_.loader->store(true);
    subtitles_ = {};
}

void VideoView::cancel_frame_job() {
    if (!exports_.frame_job) return;
    // The job stays in place until `finish_frame_job`, so a new export is refused as busy until
    // then.
    exports_.frame_job->cancel.cancel_and_drop();
    notice_ = core::BilingualText{"已取消当前帧输出", "Frame export canceled"};
}

void VideoView::apply_gif_choice(const video::GifChoice& choice) {
    if (exports_.dialog_open || exports_.gif_job) return;
    // The time of the picture on screen, which a choice may take as start or end; unset before the
    // first paint.
    const std::optional<MediaTime> picture =
        frames_.painted ? std::optional<MediaTime>(frames_.painted->time) : std::nullopt;
    const auto outcome = video::apply_gif_choice(exports_.gif_options, choice, picture, position().duration);
    if (outcome.message) {
        exports_.gif_message = outcome.message;
    } else if (outcome.changed) {
        // Changed options no longer match the GIF made before, so its result and message are
        // removed.
        exports_.gif_result.reset();
        exports_.gif_message.reset();
    }
}

std::optional<VideoGifJob> VideoView::begin_gif_export() {
    if (exports_.dialog_open || exports_.gif_job) return std::nullopt;
    const auto path = current_path();
    if (!path || !frames_.painted) {
        exports_.gif_message = core::BilingualText{"请先打开视频并等待画面显示", "Open a video and wait for its picture first"};
        return std::nullopt;
    }
    // Checked before the job is created, so a bad range leaves only a message behind.
    if (auto refused = video::check_gif_range(exports_.gif_options, position().duration)) {
        exports_.gif_message = std::move(refused);
        return std::nullopt;
    }
    // Keeps its own copy of the options and the generation, so `claim_gif_job` can later see
    // whether anything changed. The returned copy shares the cancel flag with this one.
    exports_.gif_job = VideoGifJob{*path, exports_.gif_options, std::make_shared<video::GifExportShared>(), generation_};
    exports_.gif_result.reset();
    exports_.gif_message.reset();
    return exports_.gif_job;
}

bool VideoView::claim_gif_job(const std::shared_ptr<video::GifExportShared>& shared) {
    if (!exports_.gif_job || exports_.gif_job->shared != shared) return false;
    const VideoGifJob& job = *exports_.gif_job;
    const auto& now = exports_.gif_options;
    // The job counts only while the same opening, file, range, rate, size and colours are still
    // current. Changing the end from 5 s to 6 s during the export is enough to refuse it.
    const bool valid = job.generation == generation_ && current_path() == job.source && job.options.start == now.start &&
                       job.options.end == now.end && job.options.fps == now.fps &&
                       job.options.max_side == now.max_side && job.options.colors == now.colors;
    // A successful claim leaves the job in place; `end_gif_job` removes it.
    if (valid && !shared->cancelled.load()) return true;
    // The message is for a cancel by the user only; a job made outdated by another file or option
    // ends silently. `job` refers to the stored job, so this comes before the reset.
    if (valid && job.cancel_requested) exports_.gif_message = core::BilingualText{"已取消 GIF 导出", "GIF export canceled"};
    shared->cancelled.store(true);
    exports_.gif_job.reset();
    return false;
}

void VideoView::end_gif_job(std::optional<core::BilingualText> message, std::optional<std::filesystem::path> saved) {
    // Raised on success as well, so whatever still watches the flag stops.
    if (exports_.gif_job) exports_.gif_job->shared->cancelled.store(true);
    exports_.gif_job.reset();
    exports_.gif_message = std::move(message);
    if (saved) exports_.gif_result = VideoGifResult{std::move(*saved)};
}

void VideoView::cancel_gif_export() {
    if (!exports_.gif_job) return;
    // The job stays until it is next claimed, which removes it and shows the message for the
    // request noted below.
    exports_.gif_job->shared->cancelled.store(true);
    exports_.gif_job->cancel_requested = true;
}

void VideoView::open_gif_result() {
    if (!exports_.gif_result || exports_.dialog_open || exports_.gif_job) return;
    // The file may have been moved or deleted since the export, so it is checked before the
    // launch; a failure of either step ends in the same message.
    auto opened = settings::check_launch_input_file(exports_.gif_result->target);
    if (opened) opened = settings::launch_studio_for_file(settings::ViewImage{exports_.gif_result->target});
    if (!opened)
        exports_.gif_message = core::BilingualText{"无法打开 GIF 成品：" + opened.error().message().zh,
                                                   "Cannot open the exported GIF: " + opened.error().message().en};
}

// Builds one line from what applies, for example "[2/5] clip.mp4 · 0:05 / 1:30 · Playing".
std::string VideoView::status_text() const {
    std::string line;
    if (queue_.entries.size() > 1 && queue_.current)
        line = fmt::format("[{}/{}] ", *queue_.current + 1, queue_.entries.size());
    if (const auto path = current_path()) line += path->filename().string();
    if (const auto* failed = std::get_if<VideoOpenFailed>(&mode_)) {
        line += " · " + std::string(settings::pick_ui_text_pair(failed->message));
    } else if (std::holds_alternative<VideoChecking>(mode_)) {
        line += " · " + std::string(settings::pick_ui_text("正在打开…", "Opening…"));
    } else if (const auto* shown = player()) {
        const video::PlayerPosition at = shown->position();
        line += fmt::format(" · {} / {} · {}", media_time_text(at.position), media_time_text(at.duration),
                            shown->playing() ? settings::pick_ui_text("播放", "Playing")
                                             : settings::pick_ui_text("暂停", "Paused"));
        // The player's own text takes the place of the audio text; the two are not shown together.
        if (shown_player_text_) {
            line += " · " + std::string(settings::pick_ui_text_pair(*shown_player_text_));
        } else if (const auto audio = shown->audio_text()) {
            line += " · " + std::string(settings::pick_ui_text_pair(*audio));
        }
    }
    if (subtitles_.message) line += " · " + std::string(settings::pick_ui_text_pair(*subtitles_.message));
    // An error hides a notice, which shows again once the error is cleared, if it is still set.
    if (error_) {
        line += " · " + std::string(settings::pick_ui_text_pair(*error_));
    } else if (notice_) {
        line += " · " + std::string(settings::pick_ui_text_pair(*notice_));
    }
    return line;
}

std::string VideoView::title() const {
    const std::string app(settings::pick_ui_text("Lumetra · 视频查看", "Lumetra · Video viewer"));
    const auto path = current_path();
    // Without a file name the application's name stands alone, with no dash before it.
    if (!path || !path->has_filename()) return app;
    return path->filename().string() + " - " + app;
}

}  // namespace brivanta::viewer
