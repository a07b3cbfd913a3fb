#pragma once
// The sound of a preview: a recording's tracks mixed at their levels, or a media file's own audio.
// A thread of its own ("brivanta-preview-audio") decodes and mixes the sources and writes them to
// the default output a little ahead of the device; the caller only sends commands and reads the
// shared records (see preview_audio_state). The sound is the master clock of playback: the
// position it publishes is what the device has really played.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/error.hpp"
#include "recording/audio_mix.hpp"
#include "recording/preview_audio_output.hpp"
#include "recording/preview_audio_state.hpp"

namespace brivanta::recording {

class PreviewAudioEngine {
public:
    // Sources played together; non-empty `fixed_tracks` mark a recording's fixed track set.
    static core::Result<std::unique_ptr<PreviewAudioEngine>> start(std::vector<PreviewTrackSpec> sources,
                                                                   std::vector<std::filesystem::path> fixed_tracks, MixLevels mix,
                                                                   PreviewAudioDevice device);
    // Stops the engine and lets its thread end on its own at its next look at the stop flag.
    ~PreviewAudioEngine();
    PreviewAudioEngine(const PreviewAudioEngine&) = delete;
    PreviewAudioEngine& operator=(const PreviewAudioEngine&) = delete;

    PreviewAudioShared& shared() { return *shared_; }
    const PreviewAudioShared& shared() const { return *shared_; }
    const std::vector<std::filesystem::path>& fixed_tracks() const { return fixed_; }

private:
    PreviewAudioEngine(std::shared_ptr<PreviewAudioShared> shared, std::vector<std::filesystem::path> fixed)
        : shared_(std::move(shared)), fixed_(std::move(fixed)) {}

    std::shared_ptr<PreviewAudioShared> shared_;
    std::vector<std::filesystem::path> fixed_;
};

// A recording's tracks at their levels; none without tracks.
core::Result<std::unique_ptr<PreviewAudioEngine>> start_recording_preview_audio(const std::vector<PreviewTrackSpec>& tracks,
                                                                                MixLevels mix,
                                                                                PreviewAudioDevice device = pulse_preview_device());
// A media file's own sound, its stream selectable.
core::Result<std::unique_ptr<PreviewAudioEngine>> start_media_preview_audio(const std::filesystem::path& path,
                                                                            PreviewAudioDevice device = pulse_preview_device());

}  // namespace brivanta::recording
