/*
 * Forwards the player's commands to the preview audio engine and reports back what the engine
 * plays. Play, pause, rate and track choice are each sent with a fresh serial, under a mutex that
 * also guards the stored play state, rate and seek epoch. Volume and mute bypass both. When the
 * engine could not be started, the commands have no audible effect and the queries answer from the
 * stored failure or with fixed values.
 */
#include "video/video_audio.hpp"

#include "recording/preview_audio_processing.hpp"

namespace brivanta::video {

using recording::PreviewAudioSelection;
using recording::PreviewAudioSelectionKind;

// A failed start does not throw: the engine stays null, which every other method has to allow for,
// and the reason is kept for the viewer.
VideoAudio::VideoAudio(const std::filesystem::path& path, recording::PreviewAudioDevice device) {
    auto started = recording::start_media_preview_audio(path, std::move(device));
    if (started) engine_ = std::move(*started);
    else start_failure_ = started.error().message();
}

// The caller must hold the mutex, since the serial is raised and the play state and rate are read
// here.
void VideoAudio::sync(std::optional<MediaTime> position) {
    if (engine_) engine_->shared().sync(++serial_, position, playing_, rate_);
}

void VideoAudio::play(MediaTime from, std::uint64_t epoch) {
    std::lock_guard lock(mutex_);
    playing_ = true;
    // The epoch is not sent to the engine; it is kept so that clock snapshots can be matched to
    // the seek they belong to.
    epoch_ = epoch;
    sync(from);
}

void VideoAudio::pause() {
    std::lock_guard lock(mutex_);
    playing_ = false;
    sync(std::nullopt);
}

void VideoAudio::set_rate(float rate) {
    std::lock_guard lock(mutex_);
    rate_ = rate;
    if (!engine_) return;
    // At the rates the time stretch offers the sound keeps its pitch; at any other the pitch
    // follows the rate. The modes are checked against the stored rate: leave the stretch first,
    // enter it after.
    const bool keeps_pitch = !recording::processing_rate_refusal(true, false, rate_);
    if (!keeps_pitch) (void)engine_->shared().set_modes(false, false);
    sync(std::nullopt);
    // At 1.5 the new rate is sent first and the stretch switched on after it; at 1.3 the stretch
    // was already switched off above, before the rate went out.
    if (keeps_pitch && rate_ != 1.0) (void)engine_->shared().set_modes(true, false);
    // Normal speed needs no stretch. The comparison is exact because 1.0 converts from float to
    // double without rounding.
    if (rate_ == 1.0) (void)engine_->shared().set_modes(false, false);
}

void VideoAudio::set_volume(float volume) {
    if (engine_) engine_->shared().set_volume(volume);
}

void VideoAudio::set_muted(bool muted) {
    if (engine_) engine_->shared().set_muted(muted);
}

void VideoAudio::choose(AudioTrackChoice choice, MediaTime position) {
    if (!engine_ || choice.kind == AudioChoiceKind::Unavailable) return;
    // A default choice matches neither branch below and sends the selection as it is initialised.
    PreviewAudioSelection selection;
    if (choice.kind == AudioChoiceKind::Stream) selection = {PreviewAudioSelectionKind::indexed_audio_stream, static_cast<std::uint32_t>(choice.stream)};
    else if (choice.kind == AudioChoiceKind::Off) selection.kind = PreviewAudioSelectionKind::audio_off;
    std::lock_guard lock(mutex_);
    // Shares the serial counter with the other commands, so a track change takes its place in the
    // same order.
    engine_->shared().select(++serial_, selection, position, playing_, rate_);
}

AudioTrackChoice VideoAudio::selection() const {
    const auto streams = audio_streams();
    // A list that has not been read yet and an empty one both mean that nothing can be chosen for
    // now.
    if (!engine_ || !streams || streams->empty()) return {AudioChoiceKind::Unavailable, -1};
    const PreviewAudioSelection selection = engine_->shared().selection();
    switch (selection.kind) {
    case PreviewAudioSelectionKind::indexed_audio_stream: return {AudioChoiceKind::Stream, static_cast<int>(selection.stream)};
    case PreviewAudioSelectionKind::audio_off: return {AudioChoiceKind::Off, -1};
    case PreviewAudioSelectionKind::first_audio_stream:
    case PreviewAudioSelectionKind::fixed_tracks: break;
    }
    return {AudioChoiceKind::Default, -1};
}

bool VideoAudio::switching() const { return engine_ && engine_->shared().opening(); }

std::optional<std::vector<int>> VideoAudio::audio_streams() const {
    // Without an engine no list will ever arrive, so the answer is an empty list rather than the
    // none that means "not read yet".
    if (!engine_) return std::vector<int>{};
    return engine_->shared().audio_streams();
}

std::optional<core::BilingualText> VideoAudio::text() const {
    if (!engine_) return start_failure_;
    return engine_->shared().text();
}

std::optional<bool> VideoAudio::has_output() const {
    if (!engine_) return false;
    if (engine_->shared().text()) return false;
    const auto formats = engine_->shared().track_formats();
    // No formats yet is reported as unknown, so that a caller does not take a file still being
    // opened for a silent one.
    if (!formats) return std::nullopt;
    return !formats->empty();
}

AudioClockSnapshot VideoAudio::clock_snapshot(QpcInstant instant) const {
    AudioClockSnapshot snapshot;
    snapshot.instant = instant;
    {
        // Serial, epoch and play state are copied under one lock so that they describe the same
        // command; the engine is asked after the lock is released.
        std::lock_guard lock(mutex_);
        snapshot.serial = static_cast<std::int64_t>(serial_);
        snapshot.epoch = epoch_;
        snapshot.state = playing_ ? 1 : 2;
    }
    if (!engine_) return snapshot;
    const auto heard = engine_->shared().position_at(instant);
    if (!heard) return snapshot;
    // The engine's own state replaces the one guessed from the play flag, which stands only while
    // no position is available.
    snapshot.state = static_cast<std::uint8_t>(heard->state);
    snapshot.advancing = heard->more_queued;
    // Splits nanoseconds into whole seconds and a remainder: 2,500,000,000 becomes 2 s and
    // 500,000,000 ns.
    snapshot.position = MediaTimestamp{heard->position.count() / 1'000'000'000,
                                       static_cast<std::uint32_t>(heard->position.count() % 1'000'000'000)};
    return snapshot;
}

}  // namespace brivanta::video
