#pragma once
// What the preview's sound engine and its caller share: one playback record under one lock that
// the caller's commands change and the engine copies, plus the stop flag and two cells with their
// own locks (the status text and the formats of the opened sources). Commands carry the caller's
// own serial; a record published for another serial is never read back.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "core/bilingual_text.hpp"
#include "recording/audio_mix.hpp"
#include "recording/preview_clock.hpp"
#include "recording/pulse_audio_capture.hpp"

namespace brivanta::recording {

// One source: a recording's system-sound or microphone track, or (no kind) a media file's own sound.
struct PreviewTrackSpec {
    std::optional<AudioSourceKind> kind;
    std::filesystem::path path;
};

enum class PreviewAudioSelectionKind : std::uint32_t { first_audio_stream = 0, indexed_audio_stream = 1, audio_off = 2, fixed_tracks = 3 };

struct PreviewAudioSelection {
    PreviewAudioSelectionKind kind = PreviewAudioSelectionKind::first_audio_stream;
    std::uint32_t stream = 0;
    friend bool operator==(const PreviewAudioSelection&, const PreviewAudioSelection&) = default;
};

struct TrackFormat {
    std::uint32_t rate = 0;
    std::uint64_t channels = 0;
    friend bool operator==(const TrackFormat&, const TrackFormat&) = default;
};

// A published position and the command serial it belongs to.
struct PreviewAudioPosition {
    PreviewPosition position;
    std::uint64_t serial = 0;
};

struct PreviewAudioState {
    PreviewAudioSelection selection;
    std::optional<std::chrono::nanoseconds> pending_seek;
    std::uint64_t selection_serial = 0;
    std::uint64_t selection_generation = 0;
    bool opening = false;
    std::optional<std::chrono::nanoseconds> command_position;  // none: keep the audible position
    std::optional<PreviewAudioPosition> latest;
    std::optional<PreviewAudioPosition> ended;
    std::optional<PreviewClock> clock;  // the engine's model, for extrapolation on other threads
    double rate = 1.0;
    MixLevels mix;
    std::uint64_t changes = 0;
    std::uint64_t serial = 0;
    float volume = 1.0f;
    bool pitch_preserving = false;
    bool rate_processing = false;
    bool playing = false;
    bool muted = false;
};

// What the player's clock takes from the sound once per loop.
enum class PreviewAudioClockKind : std::uint8_t { starting, playing, ended };
struct PreviewAudioClock {
    PreviewAudioClockKind kind = PreviewAudioClockKind::starting;
    std::chrono::nanoseconds position{0};
    friend bool operator==(const PreviewAudioClock&, const PreviewAudioClock&) = default;
};

inline constexpr double kPreviewMinRate = 0.1;
inline constexpr double kPreviewMaxRate = 4.0;

// The shared records of one engine.
class PreviewAudioShared {
public:
    // A fixed track set cannot change its selection; other sources start on their first stream.
    PreviewAudioShared(bool fixed_tracks, MixLevels mix);

    // ---- commands (each wakes the engine)
    void sync(std::uint64_t serial, std::optional<std::chrono::nanoseconds> position, bool playing, double rate);
    void select(std::uint64_t serial, PreviewAudioSelection selection, std::optional<std::chrono::nanoseconds> position,
                bool playing, double rate);
    void set_mix(MixLevels mix);
    void set_volume(float volume);
    void set_muted(bool muted);
    // Refuses rates the modes cannot play, with the message, and changes nothing then.
    std::optional<core::BilingualText> set_modes(bool pitch_preserving, bool rate_processing);
    void stop();

    // ---- queries
    PreviewAudioSelection selection() const;
    bool opening() const;
    std::pair<bool, bool> modes() const;
    std::optional<PreviewPosition> position() const;
    std::optional<PreviewPosition> position_at(std::uint64_t observed_at) const;
    std::optional<core::BilingualText> text() const;
    std::optional<std::vector<TrackFormat>> track_formats() const;
    // The numbers of the first source's audio streams, once it was opened (for a stream menu).
    std::optional<std::vector<int>> audio_streams() const;
    void publish_audio_streams(std::vector<int> streams);
    bool stopped() const { return stop_.load(); }
    // The engine's thread has ended.
    bool finished() const { return finished_.load(); }
    void mark_finished() { finished_.store(true); }

    // ---- the engine's side
    PreviewAudioState copy() const;
    // Waits up to `limit` or until a command arrives.
    void park(std::chrono::milliseconds limit);
    // The ready state once a command is applied: only while it is still the current one.
    bool publish_ready(std::uint64_t changes, std::uint64_t generation, std::vector<TrackFormat> formats);
    // A position record (with the model's copy) for the command the engine works for.
    void publish_position(std::uint64_t changes, const PreviewAudioPosition& record, const PreviewClock& clock);
    // A run's end: no audio (empty formats, no text) or a failure (its text, formats unknown), only
    // while the selection and the command are still current.
    void publish_outcome(std::uint64_t changes, std::uint64_t generation, const std::optional<core::BilingualText>& failure);
    // A failure of the engine itself, published unless the engine was stopped.
    void publish_engine_failure(const core::BilingualText& failure);
    // Locks the state for writing one block, which is dropped when a command came meanwhile.
    std::unique_lock<std::mutex> lock_for_block() const { return std::unique_lock(mutex_); }
    const PreviewAudioState& locked_state() const { return state_; }

private:
    void changed();
    bool fixed() const { return state_.selection.kind == PreviewAudioSelectionKind::fixed_tracks; }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
    PreviewAudioState state_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    mutable std::mutex text_mutex_;
    std::optional<core::BilingualText> text_;
    mutable std::mutex formats_mutex_;
    std::optional<std::vector<TrackFormat>> formats_;
    std::optional<std::vector<int>> streams_;
};

// The player's reading for its current serial: none without an engine, with audio off, a status
// text or no audio stream; playing or ended at the published position; starting before one.
std::optional<PreviewAudioClock> preview_audio_clock(const PreviewAudioShared* engine, std::uint64_t serial);

}  // namespace brivanta::recording
