#pragma once
// The playback player of the video viewer: a thread of its own decodes the file and times its
// frames on a playback clock; the window sends it commands and takes the newest frame. Commands
// take effect on the shared state before the sender returns, so a flag read right after a play
// or pause already shows it. At most one decoded frame waits for the window: frames it could not
// take in time are replaced by newer ones instead of queuing.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/bilingual_text.hpp"
#include "core/named_thread.hpp"
#include "image/bgra_image.hpp"
#include "recording/video_reader.hpp"
#include "video/media_playback_sync.hpp"
#include "video/playback_clock.hpp"
#include "video/video_audio.hpp"

namespace brivanta::video {

struct PlayerFrame {
    std::shared_ptr<const image::BgraImage> image;  // B, G, R, A, opaque
    MediaTime time{0};
    std::uint64_t serial = 0;
    std::uint64_t epoch = 0;  // the seek count it was decoded in
};

struct PlayerPosition {
    MediaTime position{0};
    MediaTime duration{0};  // 0 while unknown
};

class VideoPlayer {
public:
    // Starts the thread, which opens the file and shows its first frame, then plays when
    // `autoplay`. A file that cannot be opened or decoded becomes the player's text.
    VideoPlayer(std::filesystem::path path, bool autoplay);
    ~VideoPlayer();  // stops the thread and waits for its current frame
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    void play();
    void pause();
    // Pauses and shows the frame after the one shown.
    void step_frame();
    void seek(MediaTime target);
    // A non-finite fraction is ignored; the fraction is clamped to 0 … 1 of the duration.
    void seek_fraction(float fraction);
    // Clamped to 0.1 … 4; a non-finite rate is ignored.
    void set_rate(float rate);
    // Play or pause; play from the start when paused within 80 ms of the end.
    void toggle_near_end();
    void set_volume(float volume);
    void set_muted(bool muted);

    bool playing() const;
    // A seek or a one-frame step has not completed.
    bool seek_pending() const;
    float rate() const;
    PlayerPosition position() const;
    std::optional<core::BilingualText> text() const;
    // Why the video plays without sound, when it does.
    std::optional<core::BilingualText> audio_text() const { return audio_.text(); }
    std::optional<bool> audio_output() const { return audio_.has_output(); }
    AudioTrackChoice audio_selection() const { return audio_.selection(); }
    bool audio_switching() const { return audio_.switching(); }
    std::optional<std::vector<int>> audio_streams() const { return audio_.audio_streams(); }
    // The sound switches to `choice` at the position shown.
    void choose_audio_track(AudioTrackChoice choice) { audio_.choose(choice, position().position); }
    std::pair<std::uint32_t, std::uint32_t> frame_size() const;
    // The file's frame rate and streams, once the thread has opened it.
    std::optional<recording::VideoSourceInfo> source_info() const;
    // The newest decoded frame, taken out of the slot; measured against the sound as handed over.
    std::optional<PlayerFrame> take_frame();
    // The window painted that frame: measured against the sound again.
    void report_presented_frame(std::uint64_t serial);
    // How the frames shown agreed with the sound heard, so far.
    PlaybackSyncStats sync_stats() const;

    struct Shared;

private:
    std::uint64_t epoch() const;

    std::shared_ptr<Shared> shared_;
    VideoAudio audio_;
    mutable std::mutex sync_mutex_;
    PlaybackSyncStats sync_;
    core::NamedThread thread_;
};

}  // namespace brivanta::video
