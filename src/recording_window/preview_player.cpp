/*
 * Plays a recording's picture on a worker thread in step with its sound, while the UI thread
 * leaves commands and picks up results. Both meet in one State under its lock: a play, seek or
 * rate command changes a field, raises the serial, tells the sound and wakes the worker. The
 * worker decodes one frame ahead outside the lock, waits until it is due and publishes it with its
 * position. The audio engine's clock times the picture when it gives one, the steady clock
 * otherwise. State is filled before the thread starts, and the destructor joins the thread before
 * releasing it.
 */
#include "recording_window/preview_player.hpp"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "core/named_thread.hpp"
#include "recording/video_reader.hpp"

namespace brivanta::recording_window {

using Clock = std::chrono::steady_clock;
using std::chrono::nanoseconds;

struct PreviewPlayer::State {
    std::mutex lock;
    std::condition_variable wake;
    // Commands (UI thread), read by the decoder.
    bool playing = true;
    // Holds only the newest request: a second seek made before the decoder wakes replaces the
    // first.
    std::optional<nanoseconds> seek;
    double rate = 1.0;
    bool stop = false;
    // Goes up with each command that affects timing. The decoder compares it with the last value
    // it saw, so it notices even a change that leaves it nothing to seek to, such as a new rate.
    std::uint64_t command_serial = 0;
    // What the decoder published.
    std::shared_ptr<const image::BgraImage> frame;
    // Its own playing flag is not kept current here; snapshot() fills it from the field above.
    PreviewSnapshot shown;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::optional<core::BilingualText> audio_note;  // the engine could not be made
    // Declared before the thread, so that it outlives the thread's last look at it.
    std::unique_ptr<recording::PreviewAudioEngine> audio;
    core::NamedThread thread;

    // Passes the command just made to the sound (under the lock).
    void sync_audio(std::optional<nanoseconds> position) {
        if (audio) audio->shared().sync(command_serial, position, playing, rate);
    }
};

namespace {

using State = PreviewPlayer::State;

std::shared_ptr<const image::BgraImage> to_image(recording::VideoFrame frame, std::uint32_t w, std::uint32_t h) {
    auto image = std::make_shared<image::BgraImage>();
    image->width = w;
    image->height = h;
    image->pixels = std::move(frame.pixels);
    // Every fourth byte is alpha, at offsets 3, 7, 11 and so on; setting it to 255 makes the
    // picture opaque whatever the decoder left there.
    for (std::size_t i = 3; i < image->pixels.size(); i += 4) image->pixels[i] = 255;
    return image;
}

// A seek at or past the last frame shows the last frame: read forward from a second before.
core::Result<std::optional<recording::VideoFrame>> last_frame_before(recording::VideoReader& reader, nanoseconds time) {
    // For a seek to 10 s reading starts at 9 s; for one to 0.4 s the start is held at 0. The loop
    // then reads to the end of the stream and keeps the last frame, or returns none if there was
    // none.
    BRIVANTA_TRY_VOID(recording::seek_source_reader(reader, std::max(nanoseconds(0), time - std::chrono::seconds(1))));
    std::optional<recording::VideoFrame> last;
    for (;;) {
        BRIVANTA_TRY(auto frame, recording::read_video_frame(reader));
        if (!frame) return last;
        last = std::move(*frame);
    }
}

// Decodes and paces until told to stop. The frame decoded ahead waits in `next` until its time.
core::Result<void> run_player(State& s, recording::VideoReader& reader) {
    std::optional<recording::VideoFrame> next;
    Clock::time_point anchor = Clock::now();
    nanoseconds anchor_position{0};
    // Differs from the initial serial of 0, so the first pass counts as a command and sets the
    // anchor.
    std::uint64_t seen_commands = ~std::uint64_t{0};
    bool shown_since_command = false;
    bool audio_finished = false;  // the sound ran out: the steady clock goes on from its end
    const auto publish = [&s, &shown_since_command](recording::VideoFrame frame) {
        shown_since_command = true;
        std::lock_guard guard(s.lock);
        // The time is taken before the frame is moved away below. Position, serial and picture
        // change under one lock.
        s.shown.position = frame.time;
        ++s.shown.frame_serial;
        s.frame = to_image(std::move(frame), s.width, s.height);
    };
    const auto fail = [&s](const core::Error& error) {
        std::lock_guard guard(s.lock);
        s.shown.error = error.message();
        // Stopping playback sends the loop back to its wait; if it stayed on, the failed read
        // would be retried without pause.
        s.playing = false;
    };
    for (;;) {
        std::optional<nanoseconds> seek;
        bool playing = false;
        double rate = 1.0;
        {
            std::unique_lock guard(s.lock);
            // While playing this passes at once; while paused the thread sleeps here until a
            // command or stop arrives.
            s.wake.wait(guard, [&] { return s.stop || s.playing || s.seek || s.command_serial != seen_commands; });
            if (s.stop) return core::ok();
            // Taking the request out makes it run once. The decoding it leads to happens after the
            // lock is released, so the UI thread is not held up by it.
            seek = std::exchange(s.seek, std::nullopt);
            playing = s.playing;
            rate = s.rate;
            if (s.command_serial != seen_commands) {
                // A command re-anchors the clock where the picture stands.
                seen_commands = s.command_serial;
                shown_since_command = false;
                audio_finished = false;
                anchor = Clock::now();
                anchor_position = s.shown.position;
            }
        }
        if (seek) {
            // The frame decoded ahead belongs to the old place and must not be shown after the
            // jump.
            next.reset();
            if (auto sought = recording::seek_source_reader(reader, *seek); !sought) {
                fail(sought.error());
                continue;
            }
            auto frame = recording::read_video_frame_after(reader, *seek);
            // A successful read without a frame means nothing lies at or after the target, so the
            // last frame is looked for instead. If that finds none either, the old picture stays.
            if (frame && !*frame) frame = last_frame_before(reader, *seek);
            if (!frame) {
                fail(frame.error());
                continue;
            }
            if (*frame) {
                anchor_position = (*frame)->time;
                anchor = Clock::now();
                publish(std::move(**frame));
            }
            continue;
        }
        if (!playing) continue;
        // The sound leads while it plays: the picture is timed by what the device has played.
        if (const auto heard = recording::preview_audio_clock(s.audio ? &s.audio->shared() : nullptr, seen_commands)) {
            // The picture holds until the sound starts, looking again every 10 ms, or sooner when
            // a command arrives. No frame is read meanwhile.
            if (heard->kind == recording::PreviewAudioClockKind::starting && !audio_finished) {
                std::unique_lock guard(s.lock);
                s.wake.wait_for(guard, std::chrono::milliseconds(10), [&] { return s.stop || s.seek || s.command_serial != seen_commands; });
                continue;
            }
            // A playing clock moves the anchor on each pass. An ended one does so only once,
            // because anchoring again to the same end position would keep pushing later frames
            // back.
            if (heard->kind == recording::PreviewAudioClockKind::playing || !audio_finished) {
                anchor = Clock::now();
                anchor_position = heard->position;
                audio_finished = heard->kind == recording::PreviewAudioClockKind::ended;
            }
        }
        if (!next) {
            auto frame = recording::read_video_frame(reader);
            if (!frame) {
                fail(frame.error());
                continue;
            }
            if (!*frame) {
                // Playing from the end starts over; otherwise the last picture stays.
                std::lock_guard guard(s.lock);
                // At the end, playback stops; a later play command clears the flag, the next read
                // is empty again, and this jumps to 0. Once that seek has shown a picture, another
                // empty read stops instead of restarting. The serial check keeps a file that never
                // gave a frame from looping.
                if (!shown_since_command && s.shown.frame_serial > 0) {
                    s.seek = nanoseconds(0);
                    ++s.command_serial;
                    s.sync_audio(nanoseconds(0));
                    continue;
                }
                s.playing = false;
                s.shown.position = s.shown.duration;
                continue;
            }
            next = std::move(**frame);
        }
        // A frame 40 ms past the anchor position is due 20 ms after the anchor at rate 2, or 80 ms
        // at rate 0.5. A late frame counts as 0 ahead, so it is shown at once rather than dropped.
        const auto ahead = std::max(nanoseconds(0), next->time - anchor_position);
        const auto due = anchor + std::chrono::duration_cast<nanoseconds>(
                                      std::chrono::duration<double, std::nano>(static_cast<double>(ahead.count()) / rate));
        {
            std::unique_lock guard(s.lock);
            // True means a command interrupted the wait. The waiting frame is kept, so a pause or
            // rate change does not lose it; only a seek discards it.
            if (s.wake.wait_until(guard, due, [&] { return s.stop || s.seek || s.command_serial != seen_commands; }))
                continue;
        }
        publish(std::move(*next));
        next.reset();
    }
}

}  // namespace

core::Result<std::unique_ptr<PreviewPlayer>> PreviewPlayer::open(const std::filesystem::path& file,
                                                                 const std::vector<recording::PreviewTrackSpec>& tracks,
                                                                 recording::MixLevels levels, recording::PreviewAudioDevice device) {
    BRIVANTA_TRY(auto reader, recording::open_video_reader_with_fallback(file));
    auto state = std::make_shared<State>();
    // Missing sound does not fail the opening: the picture plays on the steady clock and the
    // reason is kept as a note. A reader that cannot be opened does fail it.
    if (auto audio = recording::start_recording_preview_audio(tracks, levels, std::move(device))) {
        state->audio = std::move(*audio);
        state->sync_audio(nanoseconds(0));
    } else {
        const auto& why = audio.error().message();
        state->audio_note = core::BilingualText{"预览声音不可用：" + why.zh, "Preview audio unavailable: " + why.en};
    }
    state->width = reader->width();
    state->height = reader->height();
    state->shown.duration = reader->duration();
    state->shown.playing = true;
    // The thread owns the reader but holds only a plain pointer to the state, which stays valid
    // because the destructor joins first. The fields above must be set before this, as the thread
    // reads sizes and engine straight away.
    state->thread = core::NamedThread("brivanta-recording-preview",
                                      [state = state.get(), reader = std::shared_ptr<recording::VideoReader>(std::move(reader))](
                                          core::CancelToken) { return run_player(*state, *reader); });
    return std::unique_ptr<PreviewPlayer>(new PreviewPlayer(std::move(state)));
}

PreviewPlayer::PreviewPlayer(std::shared_ptr<State> state) : state_(std::move(state)) {}

PreviewPlayer::~PreviewPlayer() {
    {
        std::lock_guard guard(state_->lock);
        // Set under the lock, so that the worker cannot miss it between testing its condition and
        // falling asleep.
        state_->stop = true;
    }
    state_->wake.notify_all();
    state_->thread.join();
}

std::uint32_t PreviewPlayer::width() const { return state_->width; }
std::uint32_t PreviewPlayer::height() const { return state_->height; }

PreviewSnapshot PreviewPlayer::snapshot() const {
    std::lock_guard guard(state_->lock);
    PreviewSnapshot out = state_->shown;
    out.playing = state_->playing;
    out.audio_note = state_->audio_note;
    // A failure to make the engine takes precedence; otherwise the engine's own text, if it has
    // one, is shown.
    if (!out.audio_note && state_->audio) out.audio_note = state_->audio->shared().text();
    return out;
}

std::shared_ptr<const image::BgraImage> PreviewPlayer::frame() const {
    std::lock_guard guard(state_->lock);
    return state_->frame;
}

void PreviewPlayer::set_playing(bool playing) {
    {
        std::lock_guard guard(state_->lock);
        // Repeating the current state is not a command, so it does not re-anchor the clock or
        // restart the sound.
        if (state_->playing == playing) return;
        state_->playing = playing;
        ++state_->command_serial;
        // Sound and picture start again together where the picture stands.
        state_->sync_audio(playing ? std::optional(state_->shown.position) : std::nullopt);
    }
    state_->wake.notify_all();
}

void PreviewPlayer::toggle_playing() { set_playing(!snapshot().playing); }

void PreviewPlayer::seek_fraction(float fraction) {
    if (!std::isfinite(fraction)) return;
    {
        std::lock_guard guard(state_->lock);
        const double f = std::clamp(static_cast<double>(fraction), 0.0, 1.0);
        // A fraction of 0.25 in an 8 s recording seeks to 2 s. At 1.0 the target is the duration
        // itself, which the decoder answers with the last frame. The playing flag is untouched, so
        // a paused player shows the new picture and stays paused.
        state_->seek = nanoseconds(static_cast<std::int64_t>(f * static_cast<double>(state_->shown.duration.count())));
        ++state_->command_serial;
        state_->sync_audio(state_->seek);
    }
    state_->wake.notify_all();
}

void PreviewPlayer::set_rate(float rate) {
    if (!std::isfinite(rate)) return;
    {
        std::lock_guard guard(state_->lock);
        // The lower bound keeps the decoder's division by the rate away from zero: 0 becomes 0.1,
        // and 9 becomes 4.
        state_->rate = std::clamp(static_cast<double>(rate), 0.1, 4.0);
        ++state_->command_serial;
        state_->sync_audio(std::nullopt);
    }
    state_->wake.notify_all();
}

void PreviewPlayer::set_mix_levels(recording::MixLevels levels) {
    // Levels do not affect timing, so the serial stays and the picture is not re-anchored.
    if (state_->audio) state_->audio->shared().set_mix(levels);
}

std::optional<core::BilingualText> PreviewPlayer::set_audio_modes(bool pitch_preserving, bool rate_processing) {
    if (!state_->audio) return core::BilingualText{"此媒体没有可处理的音轨", "This media has no audio track to process"};
    {
        std::lock_guard guard(state_->lock);
        if (auto refused = state_->audio->shared().set_modes(pitch_preserving, rate_processing)) return refused;
        // The modes are already accepted here, but with an error or an engine message present
        // there is no restart. Otherwise a seek to the current position starts sound and picture
        // again together.
        if (state_->shown.error || state_->audio->shared().text()) return std::nullopt;
        state_->seek = state_->shown.position;
        ++state_->command_serial;
        state_->sync_audio(state_->seek);
    }
    state_->wake.notify_all();
    return std::nullopt;
}

std::pair<bool, bool> PreviewPlayer::audio_modes() const {
    if (!state_->audio) return {false, false};
    return state_->audio->shared().modes();
}

std::optional<std::vector<recording::TrackFormat>> PreviewPlayer::audio_formats() const {
    if (!state_->audio) return std::nullopt;
    return state_->audio->shared().track_formats();
}

}  // namespace brivanta::recording_window
