/*
 * Plays preview sound through the sound server's default output and converts stereo float frames
 * into a device's sample layout. Opening loads the library, resolves the endpoint, then creates a
 * 48 kHz stereo float stream that the output object owns. Writes add to a frame count, and the
 * clock subtracts what the server still holds from it, so writing, flushing and reading the
 * position depend on the same counters. The format check and the frame conversion keep no state.
 */
#include "recording/preview_audio_output.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/time.hpp"
#include "recording/audio_devices.hpp"
#include "recording/pulse_library.hpp"

namespace brivanta::recording {

namespace {

core::Error unsupported() { return core::Error::unavailable({"不支持的输出设备格式", "Unsupported audio output format"}); }

// A non-finite sample becomes silence before any scaling. Volume is limited to 0 to 1 and the
// product to -1 to 1, so volume 0.5 with sample 3.0 gives 1.0 rather than 1.5.
float device_sample(float value, float volume) {
    if (!std::isfinite(value)) return 0.0f;
    return std::clamp(std::clamp(volume, 0.0f, 1.0f) * value, -1.0f, 1.0f);
}

// Samples are copied bytewise because `at` need not be aligned for the sample type.
void store(PreviewSampleKind kind, float sample, std::byte* at) {
    switch (kind) {
    case PreviewSampleKind::float32: std::memcpy(at, &sample, sizeof sample); return;
    case PreviewSampleKind::int16: {
        // Scaling by 32767 sends 1.0 to 32767 and -1.0 to -32767. The cast cuts toward zero, so
        // 0.5 (16383.5) is stored as 16383.
        const auto value = static_cast<std::int16_t>(std::clamp(static_cast<double>(sample) * 32767.0, -32768.0, 32767.0));
        std::memcpy(at, &value, sizeof value);
        return;
    }
    case PreviewSampleKind::int32: {
        // 2,147,483,520 is the largest float below 2^31: anything above stands for full scale.
        const double scaled = static_cast<double>(sample) * 2147483648.0;
        // Casting NaN or 2147483648.0 to a 32-bit integer is undefined, so both are caught before
        // the cast. A sample of -1.0 scales to exactly -2147483648, which fits; 1.0 is pinned to
        // 2147483647.
        const std::int32_t value = std::isnan(scaled)          ? 0
                                   : scaled > 2147483520.0    ? 2147483647
                                                              : static_cast<std::int32_t>(scaled);
        std::memcpy(at, &value, sizeof value);
        return;
    }
    }
}

core::Error pulse_failed(int error) {
    const std::string why = pulse().pa_strerror(error);
    return core::Error::io({"声音服务器拒绝播放：" + why, "The sound server refused playback: " + why});
}

// Frees the stream through the loaded library's own function; unique_ptr skips the call when it
// holds null.
struct SimpleDeleter {
    void operator()(pa_simple* s) const { pulse().pa_simple_free(s); }
};

constexpr std::uint32_t kPulseRate = 48'000;
constexpr std::uint32_t kPulseChannels = 2;

// A playback stream of the sound server. It plays from the first write on (no prebuffering),
// so its clock is what was written less what the server still holds.
class PulsePreviewOutput final : public PreviewAudioOutput {
public:
    PulsePreviewOutput(std::unique_ptr<pa_simple, SimpleDeleter> stream, PreviewOutputFormat format, std::string id, std::string name)
        : stream_(std::move(stream)), format_(format), id_(std::move(id)), name_(std::move(name)) {}

    PreviewOutputFormat format() const override { return format_; }
    std::uint32_t buffer_frames() const override { return format_.rate / 10; }
    const std::string& endpoint_id() const override { return id_; }
    const std::string& endpoint_name() const override { return name_; }

    core::Result<std::uint32_t> queued_frames() override {
        BRIVANTA_TRY(const std::uint64_t held, held_frames());
        // Capped at the buffer size (4,800 frames at 48 kHz), so a caller may subtract this from
        // buffer_frames() without wrapping below zero.
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(held, buffer_frames()));
    }

    core::Result<void> write(std::span<const std::byte> samples) override {
        int error = 0;
        if (pulse().pa_simple_write(stream_.get(), samples.data(), samples.size(), &error) != 0) return pulse_failed(error);
        // Counted only once the write has succeeded. A float stereo frame takes 4 × 2 = 8 bytes,
        // so 3,840 bytes add 480 frames; pass whole frames, as a remainder is not counted.
        written_ += samples.size() / (preview_sample_bytes(format_.kind) * format_.channels);
        return core::ok();
    }

    core::Result<void> start() override {
        stopped_ = false;
        return core::ok();
    }
    core::Result<void> stop() override {
        // The reading has to come before stopped_ is set, because position() answers from frozen_
        // afterwards. If it fails, the output stays in its former state.
        BRIVANTA_TRY(const DeviceReading now, position());
        frozen_ = now.position;
        stopped_ = true;
        return core::ok();
    }
    core::Result<void> reset() override {
        int error = 0;
        if (pulse().pa_simple_flush(stream_.get(), &error) != 0) return pulse_failed(error);
        // The clock goes on from where it was instead of returning to zero: flushed frames never
        // count as played, and later writes are measured from this base.
        base_ = played_;
        written_ = 0;
        return core::ok();
    }

    std::uint64_t frequency() const override { return format_.rate; }

    core::Result<DeviceReading> position() override {
        const auto now = core::monotonic_now_qpc();
        if (!now) return core::Error::unavailable({"无法读取单调时钟", "Cannot read the monotonic clock"});
        if (stopped_) return DeviceReading{frozen_, *now};
        BRIVANTA_TRY(const std::uint64_t held, held_frames());
        // The server's estimate may jitter; the device never plays backwards.
        played_ = std::max(played_, base_ + (written_ > held ? written_ - held : 0));
        return DeviceReading{played_, *now};
    }

private:
    // Turns the server's latency in microseconds into frames: 50,000 µs at 48 kHz is 2,400. The
    // latency can cover more than this stream's data, so the result never exceeds what was written
    // since the last reset.
    core::Result<std::uint64_t> held_frames() {
        int error = 0;
        const pa_usec_t latency = pulse().pa_simple_get_latency(stream_.get(), &error);
        if (latency == static_cast<pa_usec_t>(-1)) return pulse_failed(error);
        return std::min<std::uint64_t>(latency * format_.rate / 1'000'000, written_);
    }

    std::unique_ptr<pa_simple, SimpleDeleter> stream_;
    PreviewOutputFormat format_;
    std::string id_;
    std::string name_;
    std::uint64_t written_ = 0;  // since the last reset
    std::uint64_t base_ = 0;     // played before the last reset
    std::uint64_t played_ = 0;
    std::uint64_t frozen_ = 0;
    bool stopped_ = true;
};

core::Result<std::unique_ptr<PreviewAudioOutput>> open_pulse_output() {
    // Has to come first: the calls through pulse() below need the library loaded.
    BRIVANTA_TRY_VOID(load_pulse());
    BRIVANTA_TRY(const ResolvedEndpoint endpoint, open_audio_endpoint(AudioDirection::output, EndpointSelection{}));
    BRIVANTA_TRY(const PreviewOutputFormat format, preview_output_format({true, 32, kPulseRate, kPulseChannels}));
    // Must describe the same layout as the format above, since convert_preview_frames fills the
    // buffers by that format and the server reads them by this one.
    static const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kPulseRate, kPulseChannels};
    const std::uint32_t frame_bytes = kPulseChannels * sizeof(float);
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    // 4,800 frames of 8 bytes make 38,400 bytes.
    buffer.tlength = kPulseRate / 10 * frame_bytes;  // 100 ms
    // Zero lets playback begin with the first write instead of waiting for the buffer to fill,
    // which the written-less-held clock relies on.
    buffer.prebuf = 0;
    buffer.minreq = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    int error = 0;
    std::unique_ptr<pa_simple, SimpleDeleter> stream(pulse().pa_simple_new(nullptr, "Lumetra", PA_STREAM_PLAYBACK, endpoint.device.id.c_str(),
                                                                           "preview", &spec, nullptr, &buffer, &error));
    if (!stream) return pulse_failed(error);
    return std::unique_ptr<PreviewAudioOutput>(
        std::make_unique<PulsePreviewOutput>(std::move(stream), format, endpoint.device.id, endpoint.device.name));
}

// Reads the endpoint inventory only, so the default can be compared with an open output's id
// without touching its stream.
core::Result<std::optional<std::string>> pulse_default_output() {
    BRIVANTA_TRY(const EndpointInventory inventory, read_endpoint_inventory());
    return inventory.default_output;
}

}  // namespace

core::Result<PreviewOutputFormat> preview_output_format(const DeviceSampleFormat& device) {
    PreviewSampleKind kind{};
    // Width and number type must match together: 32 bits may be float or integer, 16 bits integer
    // only, and a 24-bit or 64-bit format is refused.
    if (device.floating && device.bits == 32) kind = PreviewSampleKind::float32;
    else if (!device.floating && device.bits == 16) kind = PreviewSampleKind::int16;
    else if (!device.floating && device.bits == 32) kind = PreviewSampleKind::int32;
    else return unsupported();
    if (device.rate < 1 || device.rate > 384'000 || device.channels < 1 || device.channels > 32) return unsupported();
    return PreviewOutputFormat{kind, device.rate, device.channels};
}

std::size_t preview_sample_bytes(PreviewSampleKind kind) { return kind == PreviewSampleKind::int16 ? 2 : 4; }

void convert_preview_frames(std::span<const StereoFrame> frames, const PreviewOutputFormat& format, float volume, bool muted,
                            std::span<std::byte> out) {
    // `out` must have room for frames × channels × bytes; nothing here checks it. Ten stereo int16
    // frames need 40 bytes.
    const std::size_t bytes = preview_sample_bytes(format.kind);
    // Silence is written as zero samples rather than skipped, so `out` is filled in full and no
    // old bytes are left to play.
    const float gain = muted || !std::isfinite(volume) ? 0.0f : volume;
    std::byte* at = out.data();
    for (const StereoFrame& frame : frames) {
        for (std::uint32_t c = 0; c < format.channels; ++c, at += bytes) {
            // Mono averages the pair, so left 0.8 and right 0.4 give 0.6. From three channels on,
            // only the first two carry sound.
            const float value = format.channels == 1 ? (frame.left + frame.right) * 0.5f
                                : c == 0             ? frame.left
                                : c == 1             ? frame.right
                                                     : 0.0f;
            store(format.kind, device_sample(value, gain), at);
        }
    }
}

PreviewAudioDevice pulse_preview_device() { return {open_pulse_output, pulse_default_output}; }

}  // namespace brivanta::recording
