/*
 * Commands edit one record under `mutex_`; those that alter what is played end in changed(), which
 * raises the `changes` counter, drops the published position and wakes a parked engine. The engine
 * works from copy() and hands the counter back with a ready state, position or outcome. If the
 * counter no longer matches, the result is dropped, so late work cannot overwrite a newer command.
 * The formats and text cells have their own locks, taken after `mutex_` where both are needed and
 * never held together.
 */
#include "recording/preview_audio_state.hpp"

#include <algorithm>
#include <cmath>

#include "recording/preview_audio_processing.hpp"

namespace brivanta::recording {

using std::chrono::nanoseconds;

namespace {

bool usable_rate(double rate) { return std::isfinite(rate) && rate > 0; }

// An older serial than the stored one (the difference read as signed, so the counter may wrap).
bool older(std::uint64_t serial, std::uint64_t stored) { return static_cast<std::int64_t>(serial - stored) < 0; }

}  // namespace

// Both positions start at 0 rather than none, because none means "keep the audible position" and
// nothing is audible yet.
PreviewAudioShared::PreviewAudioShared(bool fixed_tracks, MixLevels mix) {
    state_.selection.kind = fixed_tracks ? PreviewAudioSelectionKind::fixed_tracks : PreviewAudioSelectionKind::first_audio_stream;
    state_.pending_seek = nanoseconds(0);
    state_.command_position = nanoseconds(0);
    state_.opening = true;
    state_.mix = mix;
}

// Needs `mutex_` held, and must come after any step that reads `latest`, since that is cleared
// here.
void PreviewAudioShared::changed() {
    ++state_.changes;
    state_.latest.reset();
    state_.clock.reset();
    woken_ = true;
    wake_.notify_all();
}

void PreviewAudioShared::sync(std::uint64_t serial, std::optional<nanoseconds> position, bool playing, double rate) {
    if (!usable_rate(rate)) return;
    // Clamped before the comparison below, so a repeated request for rate 5.0 matches the stored
    // 4.0 and counts as a repeat.
    rate = std::clamp(rate, kPreviewMinRate, kPreviewMaxRate);
    std::lock_guard lock(mutex_);
    if (older(serial, state_.serial)) return;
    // An exact repeat must not reach changed(), which would drop the published position and make
    // work in progress stale. The same serial with other values is still applied.
    if (serial == state_.serial && position == state_.command_position && playing == state_.playing && rate == state_.rate) return;
    state_.serial = serial;
    state_.command_position = position;
    state_.playing = playing;
    state_.rate = rate;
    // A seek still waiting for its source to open moves to the newest position; a command without
    // a position leaves it as it is.
    if (state_.pending_seek && !fixed() && position) state_.pending_seek = position;
    changed();
}

void PreviewAudioShared::select(std::uint64_t serial, PreviewAudioSelection selection, std::optional<nanoseconds> position,
                                bool playing, double rate) {
    if (!usable_rate(rate)) return;
    rate = std::clamp(rate, kPreviewMinRate, kPreviewMaxRate);
    std::lock_guard lock(mutex_);
    if (fixed() || older(serial, state_.serial)) return;
    // A new serial reopens the source even for the same kind and stream. `selection_serial` starts
    // at 0, so a first call with serial 0 takes the other branch and passes only if it asks for
    // the first audio stream.
    if (serial != state_.selection_serial) {
        {
            std::lock_guard formats(formats_mutex_);
            formats_.reset();
        }
        {
            std::lock_guard text(text_mutex_);
            text_.reset();
        }
        // Results for the previous selection carry the old generation, so publish_ready() and
        // publish_outcome() refuse them.
        ++state_.selection_generation;
        state_.opening = true;
        state_.pending_seek = position;
        state_.selection_serial = serial;
        state_.selection = selection;
    } else {
        // The stream number counts only for an indexed stream and is ignored for the other kinds.
        // A different selection under an already used serial is dropped.
        const bool same = selection.kind == state_.selection.kind &&
                          (selection.kind != PreviewAudioSelectionKind::indexed_audio_stream || selection.stream == state_.selection.stream);
        if (!same) return;
        if (serial == state_.serial && position == state_.command_position && playing == state_.playing && rate == state_.rate) return;
        if (state_.pending_seek) state_.pending_seek = position;
    }
    state_.serial = serial;
    state_.command_position = position;
    state_.playing = playing;
    state_.rate = rate;
    changed();
}

// Like volume and mute, the mix leaves `changes` alone, so the published position stays readable
// and work in progress stays current.
void PreviewAudioShared::set_mix(MixLevels mix) {
    std::lock_guard lock(mutex_);
    state_.mix = mix;
}

void PreviewAudioShared::set_volume(float volume) {
    std::lock_guard lock(mutex_);
    // NaN would pass through std::clamp unchanged, so non-finite values become silence; that
    // includes positive infinity.
    state_.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

void PreviewAudioShared::set_muted(bool muted) {
    std::lock_guard lock(mutex_);
    state_.muted = muted;
}

std::optional<core::BilingualText> PreviewAudioShared::set_modes(bool pitch_preserving, bool rate_processing) {
    std::lock_guard lock(mutex_);
    // Checked against the current rate before anything is written, so a refusal leaves the modes,
    // position and counter as they were.
    if (auto refused = processing_rate_refusal(pitch_preserving, rate_processing, state_.rate)) return refused;
    if (pitch_preserving == state_.pitch_preserving && rate_processing == state_.rate_processing) return std::nullopt;
    state_.pitch_preserving = pitch_preserving;
    state_.rate_processing = rate_processing;
    // Playback goes on from what is heard now.
    if (state_.latest) state_.command_position.reset();
    // After the reset above there is no command position, so a waiting seek keeps its target.
    if (state_.pending_seek && !fixed() && state_.command_position) state_.pending_seek = state_.command_position;
    changed();
    return std::nullopt;
}

void PreviewAudioShared::stop() {
    // Set before waiting for the lock, so stopped() reports it even while another thread holds
    // `mutex_`.
    stop_.store(true);
    std::lock_guard lock(mutex_);
    state_.playing = false;
    if (!fixed()) state_.opening = false;
    changed();
}

PreviewAudioSelection PreviewAudioShared::selection() const {
    std::lock_guard lock(mutex_);
    if (fixed()) return {PreviewAudioSelectionKind::fixed_tracks, 0};
    return state_.selection;
}

bool PreviewAudioShared::opening() const {
    std::lock_guard lock(mutex_);
    return state_.opening && !stop_.load() && !fixed();
}

std::pair<bool, bool> PreviewAudioShared::modes() const {
    std::lock_guard lock(mutex_);
    return {state_.pitch_preserving, state_.rate_processing};
}

std::optional<PreviewPosition> PreviewAudioShared::position() const {
    std::lock_guard lock(mutex_);
    if (stop_.load() || !state_.latest || state_.latest->serial != state_.serial) return std::nullopt;
    return state_.latest->position;
}

std::optional<PreviewPosition> PreviewAudioShared::position_at(std::uint64_t observed_at) const {
    std::lock_guard lock(mutex_);
    if (stop_.load() || !state_.latest || state_.latest->serial != state_.serial || !state_.clock) return std::nullopt;
    // The clock is asked with its own generation, so the remaining failure is a time before its
    // last device reading, which gives none.
    auto at = state_.clock->position_at(state_.clock->generation(), observed_at);
    if (!at) return std::nullopt;
    return *at;
}

std::optional<core::BilingualText> PreviewAudioShared::text() const {
    std::lock_guard lock(text_mutex_);
    return text_;
}

std::optional<std::vector<TrackFormat>> PreviewAudioShared::track_formats() const {
    std::lock_guard lock(formats_mutex_);
    return formats_;
}

std::optional<std::vector<int>> PreviewAudioShared::audio_streams() const {
    std::lock_guard lock(formats_mutex_);
    return streams_;
}

void PreviewAudioShared::publish_audio_streams(std::vector<int> streams) {
    std::lock_guard lock(formats_mutex_);
    // The first list published is kept; select() does not clear it, so it outlives a change of
    // stream.
    if (!streams_) streams_ = std::move(streams);
}

PreviewAudioState PreviewAudioShared::copy() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void PreviewAudioShared::park(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // `woken_` latches a command that came before the wait, so the call then returns at once
    // instead of missing it. Clearing it afterwards uses up all wakes so far.
    wake_.wait_for(lock, limit, [this] { return woken_; });
    woken_ = false;
}

bool PreviewAudioShared::publish_ready(std::uint64_t changes, std::uint64_t generation, std::vector<TrackFormat> formats) {
    std::lock_guard lock(mutex_);
    // False tells the engine that a newer command or a stop overtook the opening; nothing has been
    // written then.
    if (stop_.load() || state_.changes != changes || state_.selection_generation != generation) return false;
    if (!fixed()) {
        state_.pending_seek.reset();
        state_.opening = false;
    }
    {
        std::lock_guard cell(formats_mutex_);
        formats_ = std::move(formats);
    }
    std::lock_guard cell(text_mutex_);
    text_.reset();
    return true;
}

void PreviewAudioShared::publish_position(std::uint64_t changes, const PreviewAudioPosition& record, const PreviewClock& clock) {
    std::lock_guard lock(mutex_);
    if (stop_.load() || state_.changes != changes || record.serial != state_.serial) return;
    state_.latest = record;
    // Kept apart from `latest` because changed() clears that one but not this record, which
    // carries the serial it belongs to.
    if (record.position.state == PreviewClockState::ended && !record.position.more_queued && record.position.remaining == nanoseconds(0))
        state_.ended = record;
    state_.clock = clock;
}

void PreviewAudioShared::publish_outcome(std::uint64_t changes, std::uint64_t generation, const std::optional<core::BilingualText>& failure) {
    std::lock_guard lock(mutex_);
    if (stop_.load() || state_.changes != changes || state_.selection_generation != generation) return;
    if (failure) {
        // Playback starts again from what was heard, when anything was.
        if (state_.latest) state_.command_position.reset();
        state_.latest.reset();
        state_.clock.reset();
    }
    if (!fixed()) state_.opening = false;
    {
        std::lock_guard cell(formats_mutex_);
        // No formats means unknown, while an empty list means the source has no audio;
        // preview_audio_clock() tells the two apart.
        if (failure) formats_.reset();
        else formats_.emplace();
    }
    std::lock_guard cell(text_mutex_);
    text_ = failure;
}

// Takes no counter, so it applies whichever command is current, and it leaves the command position
// alone.
void PreviewAudioShared::publish_engine_failure(const core::BilingualText& failure) {
    std::lock_guard lock(mutex_);
    if (stop_.load()) return;
    state_.latest.reset();
    state_.clock.reset();
    if (!fixed()) state_.opening = false;
    {
        std::lock_guard cell(formats_mutex_);
        formats_.reset();
    }
    std::lock_guard cell(text_mutex_);
    text_ = failure;
}

std::optional<PreviewAudioClock> preview_audio_clock(const PreviewAudioShared* engine, std::uint64_t serial) {
    if (engine == nullptr || engine->selection().kind == PreviewAudioSelectionKind::audio_off || engine->text()) return std::nullopt;
    // Formats not yet known pass this test, so a source still opening reads as starting, not as
    // silent.
    if (const auto formats = engine->track_formats(); formats && formats->empty()) return std::nullopt;
    const auto position = engine->position();
    if (!position || engine->copy().serial != serial) return PreviewAudioClock{};
    // Every state but ended maps to playing, paused and stalled included.
    return PreviewAudioClock{position->state == PreviewClockState::ended ? PreviewAudioClockKind::ended : PreviewAudioClockKind::playing,
                             position->position};
}

}  // namespace brivanta::recording
