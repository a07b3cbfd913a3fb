#pragma once
// One recording of a desktop region to MP4: a thread of its own captures the region at the chosen
// rate in active time (pauses left out), mixes the sound sources into one track, writes the take
// into its staging folder and publishes it at the destination. The caller only sends commands
// and polls what the session publishes; nothing calls back.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "core/geometry.hpp"
#include "recording/audio_devices.hpp"
#include "recording/audio_mix.hpp"
#include "recording/encoder_policy.hpp"
#include "recording/recording_report.hpp"

namespace brivanta::recording {

// 0 preparing, 1 recording, 2 paused, 3 stopping, 4 finished, 5 failed.
enum class RecordingPhase : std::uint8_t { preparing, recording, paused, stopping, finished, failed };

struct RecordingRequest {
    core::DesktopRect region;  // odd sizes lose their last column or row
    std::uint32_t fps = 30;
    bool system_audio = false;
    bool microphone = false;
    MixLevels levels;
    bool compact = false;
    EncoderPolicy policy = EncoderPolicy::automatic;
    std::filesystem::path destination;  // the MP4 to publish
    // The pinned devices (absent: the defaults); a pinned one that is gone gives way to the
    // default with a notice.
    EndpointSelection system_output = {};
    EndpointSelection microphone_input = {};
    // The quality candidate chosen for the take (none: the plain settings of `compact`), and the
    // advanced request prepared for it, which must still match the region and rate.
    std::optional<QualityProfile> profile = std::nullopt;
    std::optional<PreparedQualityRequest> quality = std::nullopt;
    // A smaller video than the region's even size (experimental).
    std::optional<core::Size<std::uint32_t>> resize = std::nullopt;
};

struct RecordingOutcome {
    std::filesystem::path output;  // where the take was published (a taken name gets a number)
    std::uint64_t frames = 0;
    std::chrono::nanoseconds duration{0};  // active time
    std::uint64_t output_bytes = 0;
    bool audio = false;
};

// Pictures of the region, BGRA rows of width × 4 bytes. `bgra` may come in holding an earlier
// picture's buffer, for a source to fill in place.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual core::Result<void> read(std::vector<std::uint8_t>& bgra) = 0;
};
using FrameSourceFactory =
    std::function<core::Result<std::unique_ptr<FrameSource>>(const core::DesktopRect& region, std::uint32_t width, std::uint32_t height)>;

// The desktop as the display shows it.
FrameSourceFactory live_region_frames();

class RecordingSession {
public:
    ~RecordingSession();  // stops the recording and waits for its end
    RecordingSession(const RecordingSession&) = delete;
    RecordingSession& operator=(const RecordingSession&) = delete;

    RecordingPhase phase() const;
    std::uint64_t frames_captured() const;
    std::uint64_t elapsed_ms() const;  // active time

    void set_paused(bool paused);
    void request_stop();

    // The end, once there is one.
    std::optional<core::Result<RecordingOutcome>> outcome() const;
    core::Result<RecordingOutcome> wait();
    // Each notice once, in order (an encoder passed over, a sound source that stopped).
    std::vector<core::BilingualText> notices() const;
    // A copy of the report of the take's writer, once the writer was finished (also when the
    // take failed after it was opened); none before that or without a writer.
    std::optional<RecordingReport> report() const;

    struct State;

private:
    friend core::Result<std::unique_ptr<RecordingSession>> create_recording_session(RecordingRequest, FrameSourceFactory);
    explicit RecordingSession(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

// Starts recording at once (a countdown, when wanted, is the caller's). Takes that a crash
// interrupted in the destination's folder are saved first, each with a notice.
core::Result<std::unique_ptr<RecordingSession>> create_recording_session(RecordingRequest request,
                                                                         FrameSourceFactory frames = live_region_frames());

}  // namespace brivanta::recording
