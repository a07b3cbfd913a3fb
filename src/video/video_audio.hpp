#pragma once
// The sound of the video the viewer plays: the preview audio engine playing the file's own audio
// (its first or a chosen stream), driven by the player's play, pause, seek and rate, with the
// viewer's volume and mute. At 0.5, 0.75, 1.25, 1.5 and 2 the sound is time-stretched and keeps
// its pitch; at other rates its pitch follows the rate. The engine's clock tells where the sound heard at an instant is.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/bilingual_text.hpp"
#include "recording/preview_audio.hpp"
#include "video/media_playback_sync.hpp"
#include "video/playback_clock.hpp"

namespace brivanta::video {

// Which sound plays: the source's default audio, one audio stream of the source, none; or none
// can be chosen (no sound output for this file).
enum class AudioChoiceKind : std::uint8_t { Default = 0, Stream = 1, Off = 2, Unavailable = 3 };
struct AudioTrackChoice {
    AudioChoiceKind kind = AudioChoiceKind::Default;
    int stream = -1;  // the stream's number, for a stream choice
    friend bool operator==(const AudioTrackChoice&, const AudioTrackChoice&) = default;
};

class VideoAudio {
public:
    explicit VideoAudio(const std::filesystem::path& path, recording::PreviewAudioDevice device = recording::pulse_preview_device());

    // `epoch` is the player's seek count the sound plays for; its clock re-anchors at `from`.
    void play(MediaTime from, std::uint64_t epoch);
    void pause();
    void set_rate(float rate);
    void set_volume(float volume);  // clamped to 0 … 1
    void set_muted(bool muted);

    // The track choice plays from `position` on once the engine has switched.
    void choose(AudioTrackChoice choice, MediaTime position);
    AudioTrackChoice selection() const;
    bool switching() const;
    // The numbers of the source's audio streams; none until the file has been read.
    std::optional<std::vector<int>> audio_streams() const;

    // Why there is no sound ("the file has none" is no failure: none).
    std::optional<core::BilingualText> text() const;
    // Whether sound plays: none while the engine has not looked yet, false for a file without
    // sound or an output that failed, else true.
    std::optional<bool> has_output() const;
    // Where the sound heard at `instant` is, extrapolated from the engine's clock; no position
    // before the engine has played anything of the current command.
    AudioClockSnapshot clock_snapshot(QpcInstant instant) const;

private:
    // Sends the current command to the engine with a new serial.
    void sync(std::optional<MediaTime> position);

    std::unique_ptr<recording::PreviewAudioEngine> engine_;
    std::optional<core::BilingualText> start_failure_;
    mutable std::mutex mutex_;
    std::uint64_t serial_ = 0;
    std::uint64_t epoch_ = 0;
    bool playing_ = false;
    double rate_ = 1.0;
};

}  // namespace brivanta::video
