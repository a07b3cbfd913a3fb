#pragma once
// The sound of the video the viewer plays, through PulseAudio: a thread of its own decodes the
// file's first audio stream from the position playback starts at and writes it to the sound
// server in pieces of 20 ms, so that a pause or a seek is heard within about one piece plus the
// server's 100 ms buffer. Volume and mute scale the samples; at 0.5, 0.75, 1.25, 1.5 and 2 the
// sound is time-stretched and keeps its pitch, at any other rate but 1 it is silent.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/named_thread.hpp"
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
    explicit VideoAudio(std::filesystem::path path);
    ~VideoAudio();  // stops and waits for the thread
    VideoAudio(const VideoAudio&) = delete;
    VideoAudio& operator=(const VideoAudio&) = delete;

    // `epoch` is the player's seek count the sound plays for; its clock re-anchors at `from`.
    void play(MediaTime from, std::uint64_t epoch);
    void pause();
    void set_rate(float rate);
    void set_volume(float volume);  // clamped to 0 … 1
    void set_muted(bool muted);

    // The track choice plays from `position` on once the thread has switched.
    void choose(AudioTrackChoice choice, MediaTime position);
    AudioTrackChoice selection() const;
    bool switching() const;
    // The numbers of the source's audio streams; none until the file has been read.
    std::optional<std::vector<int>> audio_streams() const;

    // Why there is no sound ("the file has none" is no failure: none).
    std::optional<core::BilingualText> text() const;
    // The output playing to the sound server: none while the thread has not looked yet, false for
    // a file without sound or a server that refused it, else true (48 kHz, 2 channels).
    std::optional<bool> has_output() const;
    // Where the sound heard at `instant` is: the last written piece's position less the server's
    // latency, advanced since then and held at the end of what was written; no position before
    // the first piece after a play. Runs (state 1) while playing, else state 2.
    AudioClockSnapshot clock_snapshot(QpcInstant instant) const;

    // Samples written to the sound server so far (for the tests).
    std::uint64_t written_frames() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    core::NamedThread thread_;
};

}  // namespace brivanta::video
