#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "recording/preview_audio.hpp"

// The finished take's player: a thread of its own decodes the file and paces its frames; the window
// only sends commands and takes the newest frame. The take's sound tracks play in the preview
// audio engine at their mix levels, and while the engine reports what it has played the picture
// follows that position; without sound (or before it starts) a steady clock at the chosen rate.
namespace brivanta::recording_window {

struct PreviewSnapshot {
    std::chrono::nanoseconds position{0};
    std::chrono::nanoseconds duration{0};
    bool playing = false;
    std::uint64_t frame_serial = 0;  // grows with every frame shown
    std::optional<core::BilingualText> error;
    // Why the take plays without sound, when it does.
    std::optional<core::BilingualText> audio_note;
};

class PreviewPlayer {
public:
    // Opens the file and starts playing from its start, with the take's sound tracks (none: silent).
    static core::Result<std::unique_ptr<PreviewPlayer>> open(const std::filesystem::path& file,
                                                             const std::vector<recording::PreviewTrackSpec>& tracks = {},
                                                             recording::MixLevels levels = {},
                                                             recording::PreviewAudioDevice device = recording::pulse_preview_device());
    ~PreviewPlayer();  // stops and joins the decoding thread
    PreviewPlayer(const PreviewPlayer&) = delete;
    PreviewPlayer& operator=(const PreviewPlayer&) = delete;

    std::uint32_t width() const;
    std::uint32_t height() const;
    PreviewSnapshot snapshot() const;
    // The frame due now (its serial as in the snapshot), none before the first.
    std::shared_ptr<const image::BgraImage> frame() const;

    void set_playing(bool playing);
    void toggle_playing();
    // A fraction of the duration, clamped to 0–1; not a number changes nothing. Playing or not,
    // the frame at that time is shown.
    void seek_fraction(float fraction);
    // 0.1–4.0; not a number changes nothing.
    void set_rate(float rate);
    void set_mix_levels(recording::MixLevels levels);
    // How the sound turns the rate into sound (pitch preserving, rate processing); refused without
    // sound or at a rate the mode cannot play. Accepted, picture and sound start again together
    // where the picture stands.
    std::optional<core::BilingualText> set_audio_modes(bool pitch_preserving, bool rate_processing);
    std::pair<bool, bool> audio_modes() const;
    // The formats of the sound tracks the engine opened; none while unknown or without sound.
    std::optional<std::vector<recording::TrackFormat>> audio_formats() const;

    struct State;

private:
    explicit PreviewPlayer(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace brivanta::recording_window
