/*
 * Runs a background thread that decodes a video and paces its frames against a clock, while
 * callers steer it by changing state behind one mutex and waking it. Commands record a wish (a
 * target, a step, a running clock) and return; the thread serves seeks first, then steps, then
 * timed playback. Decoding runs with the mutex released, so a seek counter tells afterwards
 * whether the result is still wanted. Sound is driven separately, outside that mutex, and tagged
 * with the same counter so frames and sound can be compared.
 */
#include "video/video_player.hpp"

#include <cmath>
#include <condition_variable>
#include <mutex>

#include "core/time.hpp"


namespace brivanta::video {

namespace {

using Clock = std::chrono::steady_clock;
constexpr MediaTime kNearEnd = std::chrono::milliseconds(80);

}  // namespace

// What the thread and the callers both touch. Apart from notifying `wake`, access needs `mutex`
// held, and so do the two methods below. The reader and the frame decoded ahead stay out of it
// because the thread alone uses them.
struct VideoPlayer::Shared {
    mutable std::mutex mutex;
    std::condition_variable wake;
    PlaybackClock clock;
    MediaTime duration{0};
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Holds just the newest target: a second seek overwrites one the thread has not served yet.
    std::optional<MediaTime> seek_target;
    std::uint64_t seek_generation = 0;  // counts seeks, so a frame decoded across one is dropped
    // A flag, not a count: steps asked before the thread gets to the first collapse into one.
    bool stepping = false;
    bool ended = false;
    bool stop = false;
    std::optional<core::BilingualText> text;
    std::optional<recording::VideoSourceInfo> source;
    std::optional<PlayerFrame> slot;
    std::uint64_t serial = 0;

    // The clock knows nothing of the file's length, so a known duration caps it; while the
    // duration is 0 the raw clock value is returned.
    MediaTime position_now() const {
        const MediaTime at = clock.position(Clock::now());
        return duration > MediaTime(0) ? std::min(at, duration) : at;
    }

    // Forces each pixel's fourth byte (offsets 3, 7, 11 and so on) to 255, so what the decoder
    // left there cannot make the picture transparent. The frame is stamped with the current seek
    // count, so a caller must first check that no seek came during decoding.
    void publish(recording::VideoFrame frame) {
        auto image = std::make_shared<image::BgraImage>();
        image->width = width;
        image->height = height;
        image->pixels = std::move(frame.pixels);
        for (std::size_t i = 3; i < image->pixels.size(); i += 4) image->pixels[i] = 255;
        slot = PlayerFrame{std::move(image), frame.time, ++serial, seek_generation};
    }
};

namespace {

// The frame a seek shows: the one that covers `target` (the last starting no later than it, with
// 1 ms of slack for a rounded fraction), or the first when the stream starts after it. The frame
// read past it goes to `next`, the one a step or playing shows after it.
core::Result<std::optional<recording::VideoFrame>> read_frame_covering(recording::VideoReader& reader, MediaTime target,
                                                                      std::optional<recording::VideoFrame>& next) {
    // With frames at 0, 40 and 80 ms and a target of 50 ms, the first two land here in turn, 80
    // goes to `next` and 40 is returned. If the stream ends first, the last frame held here is the
    // answer.
    std::optional<recording::VideoFrame> covering;
    for (;;) {
        BRIVANTA_TRY(auto frame, recording::read_video_frame(reader));
        if (!frame) return covering;
        if (frame->time <= target + std::chrono::milliseconds(1)) {
            covering = std::move(frame);
            continue;
        }
        if (!covering) return frame;
        next = std::move(frame);
        return covering;
    }
}

// The player thread: decodes ahead of the clock by one frame and hands each frame over when the
// clock reaches its time; seeks and steps are served first.
void run_player(VideoPlayer::Shared& s, const std::filesystem::path& path) {
    // Opened before the lock is taken, so commands sent meanwhile do not wait for it.
    auto opened = recording::open_video_reader_with_fallback(path);
    std::unique_lock lock(s.mutex);
    if (!opened) {
        s.text = opened.error().message();
        s.clock.pause(Clock::now());
        return;
    }
    recording::VideoReader& reader = **opened;
    s.width = reader.width();
    s.height = reader.height();
    s.duration = reader.duration();
    s.source = reader.source_info();
    // A seek sent while the file was opening is kept instead.
    if (!s.seek_target) s.seek_target = MediaTime(0);  // the first frame is shown at once
    std::optional<recording::VideoFrame> ahead;
    // Clears the pending work along with setting the message; otherwise the loop would retry the
    // same seek or step instead of reaching the wait at its end.
    const auto fail = [&](const core::Error& error) {
        s.text = error.message();
        s.clock.pause(Clock::now());
        s.seek_target.reset();
        s.stepping = false;
    };
    while (!s.stop) {
        if (s.seek_target) {
            const MediaTime target = *s.seek_target;
            // Remembered across the unlocked decoding: `seek` raises the count under the mutex, so
            // a difference afterwards means this target is out of date. `seek_target` is still set
            // then, and the next pass serves the newer one.
            const std::uint64_t generation = s.seek_generation;
            lock.unlock();
            auto sought = seek_source_reader(reader, target);
            std::optional<recording::VideoFrame> next;
            core::Result<std::optional<recording::VideoFrame>> frame =
                sought ? read_frame_covering(reader, target, next)
                       : core::Result<std::optional<recording::VideoFrame>>(std::unexpected(sought.error()));
            lock.lock();
            if (generation != s.seek_generation) continue;  // a newer seek came meanwhile
            // Replaced even when the read failed, since a frame decoded before the jump must not
            // follow it.
            ahead = std::move(next);
            if (!frame) {
                fail(frame.error());
                continue;
            }
            s.seek_target.reset();
            s.ended = !frame->has_value();
            // A covering frame at 40 ms leaves the clock at a target of 50 ms. When the frame
            // starts after the target, the clock moves up to the frame.
            s.clock.set_position(frame->has_value() ? std::max(target, (*frame)->time) : target, Clock::now());
            if (frame->has_value()) s.publish(std::move(**frame));
            continue;
        }
        // A step reads even after the end was reached; playing reads just when no frame is in
        // hand. While paused nothing more is decoded.
        if (s.stepping || (s.clock.playing() && !ahead && !s.ended)) {
            if (!ahead) {
                const std::uint64_t generation = s.seek_generation;
                lock.unlock();
                auto frame = read_video_frame(reader);
                lock.lock();
                if (generation != s.seek_generation) continue;
                if (!frame) {
                    fail(frame.error());
                    continue;
                }
                if (frame->has_value()) {
                    ahead = std::move(**frame);
                } else {
                    s.ended = true;
                }
            }
            if (s.stepping) {
                s.stepping = false;
                if (ahead) {
                    // The clock moves to the stepped frame, so a later play goes on from there and
                    // not from where the pause fell.
                    s.clock.set_position(ahead->time, Clock::now());
                    s.publish(std::move(*ahead));
                    ahead.reset();
                }
            }
            continue;
        }
        if (s.clock.playing() && s.ended && !ahead) {
            // The end: paused on the last frame, the position at the duration.
            const WallInstant now = Clock::now();
            s.clock.pause(now);
            if (s.duration > MediaTime(0)) s.clock.set_position(s.duration, now);
            continue;
        }
        // A frame whose time has passed is published at once, so after a delay the loop works
        // through the late ones until it catches up with the clock.
        if (s.clock.playing() && ahead) {
            const WallInstant due = s.clock.instant_of(ahead->time);
            if (Clock::now() >= due) {
                s.publish(std::move(*ahead));
                ahead.reset();
                continue;
            }
            // A command ends this wait early, and the next pass works out the due time anew, as a
            // changed rate or a pause requires.
            s.wake.wait_until(lock, due);
            continue;
        }
        s.wake.wait(lock);
    }
}

}  // namespace

// With `autoplay` the clock already runs while the file opens; serving the first seek then sets it
// to the first frame. The thread holds its own reference to the shared state, and `path` is moved
// into it only after `audio_` was built from it.
VideoPlayer::VideoPlayer(std::filesystem::path path, bool autoplay) : shared_(std::make_shared<Shared>()), audio_(path) {
    if (autoplay) {
        shared_->clock.play(Clock::now());
        audio_.play(MediaTime(0), 0);
    }
    try {
        thread_ = core::NamedThread("brivanta-recording-preview",
                                    [shared = shared_, path = std::move(path)](core::CancelToken) -> core::Result<void> {
                                        run_player(*shared, path);
                                        return {};
                                    });
    } catch (const std::system_error& failed) {
        std::lock_guard lock(shared_->mutex);
        shared_->text = core::BilingualText{std::string("无法启动视频解码：") + failed.what(),
                                            std::string("Cannot start video decoder: ") + failed.what()};
        shared_->clock.pause(Clock::now());
    }
}

// The flag is set under the mutex so the thread cannot miss it between testing `stop` and going to
// sleep.
VideoPlayer::~VideoPlayer() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
    }
    shared_->wake.notify_all();
    thread_.join();
}

// The start position and seek count are read in the same locked section that starts the clock, so
// the sound is given values that belong together. Returning early while playing keeps the sound
// from being started twice.
void VideoPlayer::play() {
    MediaTime from{0};
    std::uint64_t epoch = 0;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->text || shared_->clock.playing()) return;
        shared_->clock.play(Clock::now());
        from = shared_->position_now();
        epoch = shared_->seek_generation;
        shared_->wake.notify_all();
    }
    audio_.play(from, epoch);
}

void VideoPlayer::pause() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->clock.pause(Clock::now());
        shared_->wake.notify_all();
    }
    audio_.pause();
}

void VideoPlayer::step_frame() {
    audio_.pause();
    std::lock_guard lock(shared_->mutex);
    shared_->clock.pause(Clock::now());
    if (shared_->text) return;
    shared_->stepping = true;
    shared_->wake.notify_all();
}

// Clears the slot and moves the clock before returning, so an older frame can no longer be taken
// and the position reads as the target while decoding still runs. Raising the count makes a decode
// in progress discard its result.
void VideoPlayer::seek(MediaTime target) {
    std::unique_lock lock(shared_->mutex);
    if (shared_->text) return;
    target = std::max(target, MediaTime(0));
    if (shared_->duration > MediaTime(0)) target = std::min(target, shared_->duration);
    shared_->seek_target = target;
    ++shared_->seek_generation;
    shared_->stepping = false;
    shared_->slot.reset();
    shared_->clock.set_position(target, Clock::now());
    shared_->wake.notify_all();
    const bool playing = shared_->clock.playing();
    const std::uint64_t epoch = shared_->seek_generation;
    lock.unlock();
    // The sound starts again at the target; while paused the next play starts it there.
    if (playing) audio_.play(target, epoch);
}

// A fraction of 0.25 in a video of 8 s seeks to 2 s. While the duration is unknown, every finite
// fraction leads to 0.
void VideoPlayer::seek_fraction(float fraction) {
    if (!std::isfinite(fraction)) return;
    const MediaTime duration = position().duration;
    const double share = std::clamp(static_cast<double>(fraction), 0.0, 1.0);
    seek(MediaTime(static_cast<MediaTime::rep>(std::llround(share * static_cast<double>(duration.count())))));
}

void VideoPlayer::set_rate(float rate) {
    float now = 1.0f;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->clock.set_rate(rate, Clock::now());
        // Read back because the clock may have clamped or ignored the value asked for; the sound
        // has to follow the rate in force.
        now = shared_->clock.rate();
        shared_->wake.notify_all();
    }
    audio_.set_rate(now);
}

void VideoPlayer::set_volume(float volume) { audio_.set_volume(volume); }
void VideoPlayer::set_muted(bool muted) { audio_.set_muted(muted); }

void VideoPlayer::toggle_near_end() {
    if (playing()) return pause();
    bool restart = false;
    {
        std::lock_guard lock(shared_->mutex);
        const MediaTime at = shared_->position_now();
        // With a duration of 10 s, a pause at 9.95 s restarts and one at 9.9 s goes on. A pending
        // seek or step rules the restart out, because the position is about to change.
        restart = shared_->duration > MediaTime(0) && !shared_->seek_target && !shared_->stepping &&
                  at + kNearEnd >= shared_->duration;
    }
    if (restart) seek(MediaTime(0));
    play();
}

bool VideoPlayer::playing() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->clock.playing();
}

bool VideoPlayer::seek_pending() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->seek_target.has_value() || shared_->stepping;
}

float VideoPlayer::rate() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->clock.rate();
}

PlayerPosition VideoPlayer::position() const {
    std::lock_guard lock(shared_->mutex);
    return {shared_->position_now(), shared_->duration};
}

std::optional<core::BilingualText> VideoPlayer::text() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->text;
}

std::optional<recording::VideoSourceInfo> VideoPlayer::source_info() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->source;
}

std::pair<std::uint32_t, std::uint32_t> VideoPlayer::frame_size() const {
    std::lock_guard lock(shared_->mutex);
    return {shared_->width, shared_->height};
}

std::uint64_t VideoPlayer::epoch() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->seek_generation;
}

std::optional<PlayerFrame> VideoPlayer::take_frame() {
    std::optional<PlayerFrame> taken;
    std::uint64_t epoch = 0;
    {
        std::lock_guard lock(shared_->mutex);
        taken = std::move(shared_->slot);
        shared_->slot.reset();
        // Read under the same lock as the slot, so the comparison below sees the count that held
        // when the frame was taken.
        epoch = shared_->seek_generation;
    }
    const std::optional<QpcInstant> now = core::monotonic_now_qpc();
    // Without a time stamp the frame is still handed over, just not measured.
    if (!taken || !now) return taken;
    const AudioClockSnapshot clock = audio_.clock_snapshot(*now);
    const auto ns = taken->time.count();
    // Split into whole seconds and remaining nanoseconds: 1.5 s becomes 1 and 500'000'000.
    const FrameSyncRecord record{.presentation = {ns / 1'000'000'000, static_cast<std::uint32_t>(ns % 1'000'000'000)},
                                 .frame_epoch = taken->epoch,
                                 .instant = *now};
    std::lock_guard lock(sync_mutex_);
    sync_.record_presented_frame(taken->serial, record, epoch, clock);
    return taken;
}

void VideoPlayer::report_presented_frame(std::uint64_t serial) {
    const std::optional<QpcInstant> now = core::monotonic_now_qpc();
    if (!now) return;
    // Fetched before `sync_mutex_` is taken, so the two mutexes are not nested.
    const std::uint64_t current = epoch();
    const AudioClockSnapshot clock = audio_.clock_snapshot(*now);
    std::lock_guard lock(sync_mutex_);
    sync_.record_painted_frame(serial, *now, current, clock);
}

PlaybackSyncStats VideoPlayer::sync_stats() const {
    std::lock_guard lock(sync_mutex_);
    return sync_;
}

}  // namespace brivanta::video
