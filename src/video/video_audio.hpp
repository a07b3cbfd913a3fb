#pragma once
// The sound of the video the viewer plays, through PulseAudio: a thread of its own decodes the
// file's first audio stream from the position playback starts at and writes it to the sound
// server in pieces of 20 ms, so that a pause or a seek is heard within about one piece plus the
// server's 100 ms buffer. Volume and mute scale the samples; at a rate other than 1 the sound is
// silent (its pitch would be wrong).
#include <filesystem>
#include <memory>
#include <optional>

#include "core/bilingual_text.hpp"
#include "core/named_thread.hpp"
#include "video/playback_clock.hpp"

namespace brivanta::video {

class VideoAudio {
public:
    explicit VideoAudio(std::filesystem::path path);
    ~VideoAudio();  // stops and waits for the thread
    VideoAudio(const VideoAudio&) = delete;
    VideoAudio& operator=(const VideoAudio&) = delete;

    void play(MediaTime from);
    void pause();
    void set_rate(float rate);
    void set_volume(float volume);  // clamped to 0 … 1
    void set_muted(bool muted);

    // Why there is no sound ("the file has none" is no failure: none).
    std::optional<core::BilingualText> text() const;
    // The output playing to the sound server: none while the thread has not looked yet, false for
    // a file without sound or a server that refused it, else true (48 kHz, 2 channels).
    std::optional<bool> has_output() const;
    // Samples written to the sound server so far (for the tests).
    std::uint64_t written_frames() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    core::NamedThread thread_;
};

}  // namespace brivanta::video
