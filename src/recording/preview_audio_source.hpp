#pragma once
// One opened source of the preview's sound: the file's reader, its decoded blocks, and how it is
// sampled (directly at its own rate, or converted to the mixing grid).
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/error.hpp"
#include "recording/audio_reader.hpp"
#include "recording/preview_audio_source_resample.hpp"
#include "recording/preview_track_decoder.hpp"
#include "recording/pulse_audio_capture.hpp"

namespace brivanta::recording {

class PreviewSource {
public:
    // A reader in the native form (`open_native_audio_reader`).
    static core::Result<std::unique_ptr<PreviewSource>> open(std::optional<AudioSourceKind> kind, std::unique_ptr<AudioReader> reader);

    std::optional<AudioSourceKind> kind() const { return kind_; }
    std::uint32_t native_rate() const { return decoder_->native_rate(); }
    // Ready to be sampled from `start`: converted to `grid` when one is given, else directly.
    core::Result<void> prepare(std::chrono::nanoseconds start, std::optional<std::uint32_t> grid);
    // The stereo frame at `seconds`; none when the work was superseded.
    core::Result<std::optional<StereoFrame>> sample(double seconds, const Superseded& superseded);

    std::chrono::nanoseconds decoded_end() const { return decoder_->decoded_end(); }
    bool end_of_stream() const { return decoder_->end_of_stream(); }

private:
    PreviewSource(std::optional<AudioSourceKind> kind, std::unique_ptr<AudioReader> reader) : kind_(kind), reader_(std::move(reader)) {}

    std::optional<AudioSourceKind> kind_;
    std::unique_ptr<AudioReader> reader_;
    std::optional<PreviewTrackDecoder> decoder_;
    std::optional<SourceResampler> converter_;
};

}  // namespace brivanta::recording
