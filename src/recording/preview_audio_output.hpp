#pragma once
// The sound device the preview plays to: its sample format, a buffer filled ahead of the device,
// and the device's own clock of what it has played. The sound server's stream is one device; the
// engine sees only this boundary, so it runs the same against any other.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/error.hpp"
#include "recording/audio_stream_block.hpp"
#include "recording/preview_clock.hpp"

namespace brivanta::recording {

enum class PreviewSampleKind : std::uint8_t { float32, int32, int16 };

struct PreviewOutputFormat {
    PreviewSampleKind kind = PreviewSampleKind::float32;
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
    friend bool operator==(const PreviewOutputFormat&, const PreviewOutputFormat&) = default;
};

// How a device describes its samples: integers or floats of some width.
struct DeviceSampleFormat {
    bool floating = false;
    std::uint32_t bits = 0;
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
};

// 16- and 32-bit integers and 32-bit floats, 1 to 384,000 Hz, 1 to 32 channels; anything else is
// refused with "Unsupported audio output format".
core::Result<PreviewOutputFormat> preview_output_format(const DeviceSampleFormat& device);

std::size_t preview_sample_bytes(PreviewSampleKind kind);

// Writes stereo frames in the device's layout: mono takes the average, channels past the second
// are silent; the volume (0 to 1) scales, muted or a non-finite volume is silence.
void convert_preview_frames(std::span<const StereoFrame> frames, const PreviewOutputFormat& format, float volume, bool muted,
                            std::span<std::byte> out);

class PreviewAudioOutput {
public:
    virtual ~PreviewAudioOutput() = default;
    virtual PreviewOutputFormat format() const = 0;
    virtual std::uint32_t buffer_frames() const = 0;
    // The endpoint's id and the name it is shown by.
    virtual const std::string& endpoint_id() const = 0;
    virtual const std::string& endpoint_name() const = 0;
    // Frames written and not yet played.
    virtual core::Result<std::uint32_t> queued_frames() = 0;
    virtual core::Result<void> write(std::span<const std::byte> samples) = 0;
    virtual core::Result<void> start() = 0;
    // Stops playing; what is queued stays until a reset.
    virtual core::Result<void> stop() = 0;
    virtual core::Result<void> reset() = 0;
    // The device clock: ticks a second, and how far it has played at which instant.
    virtual std::uint64_t frequency() const = 0;
    virtual core::Result<DeviceReading> position() = 0;
};

struct PreviewAudioDevice {
    // The default output endpoint, opened with a 100 ms buffer.
    std::function<core::Result<std::unique_ptr<PreviewAudioOutput>>()> open;
    // The id of the current default output endpoint, none when there is none.
    std::function<core::Result<std::optional<std::string>>()> default_endpoint;
};

// The sound server's default output.
PreviewAudioDevice pulse_preview_device();

}  // namespace brivanta::recording
