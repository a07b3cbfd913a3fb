#pragma once
// Captures the recording's sound sources from PulseAudio: the system sound as the monitor of the
// default sink, the microphone as the default source, each as interleaved 48 kHz stereo floats
// collected until the recording takes them.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/error.hpp"

namespace brivanta::recording {

enum class AudioSourceKind : std::uint8_t { system, microphone };

class PulseAudioCapture {
public:
    // Connects to the sound server and starts one stream per source, in the order given.
    static core::Result<std::unique_ptr<PulseAudioCapture>> start(std::span<const AudioSourceKind> sources);
    ~PulseAudioCapture();
    PulseAudioCapture(const PulseAudioCapture&) = delete;
    PulseAudioCapture& operator=(const PulseAudioCapture&) = delete;

    // Up to `max_frames` sample pairs of source `index`, oldest first, removed from its buffer.
    std::vector<float> take(std::size_t index, std::size_t max_frames);
    // Sample pairs of source `index` waiting to be taken.
    std::size_t available(std::size_t index) const;
    std::size_t source_count() const;
    // Drops what every source captured so far (the time before the start, a pause).
    void discard();
    // A stream that failed or ended after the start, as a notice for the user; none when all run.
    std::optional<core::Error> fault() const;

    struct State;

private:
    explicit PulseAudioCapture(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace brivanta::recording
