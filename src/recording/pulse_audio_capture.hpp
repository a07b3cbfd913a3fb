#pragma once
// Captures the recording's sound sources from PulseAudio: the system sound as the monitor of an
// output, the microphone as an input, each the default one unless a stored choice pins another,
// as interleaved 48 kHz stereo floats collected until the recording takes them. Each source also
// keeps a live status (its device, when it started, the level of its last packet) for the input
// check.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "recording/audio_devices.hpp"

namespace brivanta::recording {

enum class AudioSourceKind : std::uint8_t { system, microphone };

struct AudioSourceRequest {
    AudioSourceKind kind = AudioSourceKind::system;
    EndpointSelection endpoint;  // absent: the default output (system) or input (microphone)
};

// The last packet a source delivered.
struct AudioLevelObservation {
    std::chrono::nanoseconds age{0};  // since it arrived
    float peak_left = 0, peak_right = 0, rms_left = 0, rms_right = 0;  // linear; NaN when a sample was
    std::uint32_t frames = 0;
    bool silent = false;      // the server marked it as a hole of silence
    bool full_scale = false;  // its peak reached 1.0
};

enum class AudioSourceState : std::uint8_t { waiting = 0, running = 1, stopped = 2, capture_error = 3 };

// One source at one moment.
struct AudioSourceStatus {
    std::optional<std::string> requested_id;
    std::optional<AudioDevice> device;
    std::optional<core::BilingualText> notice;
    std::optional<core::BilingualText> failure;
    std::optional<std::chrono::nanoseconds> running;  // since its stream started, while it runs
    std::optional<AudioLevelObservation> level;
    std::optional<EndpointError> fallback;
    std::uint64_t packets = 0;  // saturating
    std::uint64_t frames = 0;   // saturating
    AudioSourceKind kind = AudioSourceKind::system;
    AudioSourceState state = AudioSourceState::waiting;
};

class PulseAudioCapture {
public:
    // Connects to the sound server and starts one stream per source, in the order given. With
    // `keep_failed` a source that cannot start stays in the capture with its failure instead of
    // failing the whole start.
    static core::Result<std::unique_ptr<PulseAudioCapture>> start(std::span<const AudioSourceRequest> sources,
                                                                  bool keep_failed = false);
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
    // Every source's status, as of `now` on the steady clock.
    std::vector<AudioSourceStatus> statuses(std::chrono::steady_clock::time_point now) const;

    struct State;

private:
    explicit PulseAudioCapture(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace brivanta::recording
