/*
 * Writes small WAV files and builds a pretend sound device for preview tests. The device's
 * callbacks and the outputs they open share one log, which tests read for the samples written and
 * set up to steer later calls. Playback runs on no clock: an output's queue grows with writes and
 * shrinks when its position is asked for or it is reset.
 */
#include "support/preview_test_audio.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace brivanta::testing {

namespace {

// Low byte first, as WAV expects: 44100 in 4 bytes is 44 AC 00 00 in hex.
void put(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

class FakeOutput final : public recording::PreviewAudioOutput {
public:
    // `buffer` is only reported back; writes are not limited by it.
    FakeOutput(std::shared_ptr<FakeDeviceLog> log, recording::PreviewOutputFormat format, std::uint32_t buffer)
        : log_(std::move(log)), format_(format), buffer_(buffer) {}

    recording::PreviewOutputFormat format() const override { return format_; }
    std::uint32_t buffer_frames() const override { return buffer_; }
    const std::string& endpoint_id() const override { return id_; }
    const std::string& endpoint_name() const override { return id_; }
    core::Result<std::uint32_t> queued_frames() override { return static_cast<std::uint32_t>(written_ - played_); }
    // The span must hold whole floats, in whole frames: 960 floats on 2 channels add 480 frames to
    // the queue.
    core::Result<void> write(std::span<const std::byte> samples) override {
        std::vector<float> values(samples.size() / sizeof(float));
        std::memcpy(values.data(), samples.data(), samples.size());
        std::lock_guard lock(log_->mutex);
        log_->samples.insert(log_->samples.end(), values.begin(), values.end());
        written_ += values.size() / format_.channels;
        // Measured right after the write, when the queue is at its longest.
        log_->most_queued = std::max(log_->most_queued, written_ - played_);
        return core::ok();
    }
    core::Result<void> start() override { return core::ok(); }
    core::Result<void> stop() override { return core::ok(); }
    // Empties the queue by counting it as played; the samples already in the log stay there.
    core::Result<void> reset() override {
        played_ = written_;
        return core::ok();
    }
    // Equal to the rate because positions are counted in frames.
    std::uint64_t frequency() const override { return format_.rate; }
    // Each call moves playback on, even without start(): 4800 queued frames drop by 480, 5 drop by
    // 1, and a single frame stays. Time also advances by a fixed step per call, so readings do not
    // depend on the machine's speed.
    core::Result<recording::DeviceReading> position() override {
        // A tenth of the queue is played at every look, never the last frame.
        if (written_ > played_ + 1) played_ += std::max<std::uint64_t>((written_ - played_) / 10, 1);
        ticks_ += 100;
        return recording::DeviceReading{base_ + played_, ticks_};
    }

private:
    std::shared_ptr<FakeDeviceLog> log_;
    recording::PreviewOutputFormat format_;
    std::uint32_t buffer_;
    std::string id_ = "fake";
    std::uint64_t written_ = 0;
    std::uint64_t played_ = 0;
    std::uint64_t base_ = 0;
    std::uint64_t ticks_ = 0;
};

}  // namespace

void write_pcm_wav(const std::filesystem::path& path, std::uint32_t rate, std::uint16_t channels, const std::vector<std::int16_t>& samples) {
    std::ofstream out(path, std::ios::binary);
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. With 200 samples, data is 400 and this is 436.
    put(out, 36 + data, 4);
    out.write("WAVEfmt ", 8);
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, channels, 2);
    put(out, rate, 4);
    // Bytes per second, then bytes per frame: 48000 Hz stereo gives 192000 and 4.
    put(out, rate * channels * 2, 4);
    put(out, channels * 2u, 2);
    put(out, 16, 2);
    out.write("data", 4);
    put(out, data, 4);
    for (const std::int16_t s : samples) put(out, static_cast<std::uint16_t>(s), 2);
}

recording::PreviewAudioDevice fake_preview_device(std::shared_ptr<FakeDeviceLog> log, std::uint32_t rate, std::uint32_t channels) {
    recording::PreviewAudioDevice device;
    device.open = [log, rate, channels]() -> core::Result<std::unique_ptr<recording::PreviewAudioOutput>> {
        std::uint32_t buffer = 0;
        {
            // The buffer size is read at each open, so a change in the log reaches only outputs
            // opened later.
            std::lock_guard lock(log->mutex);
            ++log->opened;
            buffer = log->buffer_frames;
        }
        return std::unique_ptr<recording::PreviewAudioOutput>(
            std::make_unique<FakeOutput>(log, recording::PreviewOutputFormat{recording::PreviewSampleKind::float32, rate, channels}, buffer));
    };
    // Asked afresh each time, so a test can switch the default endpoint while an output is open.
    device.default_endpoint = [log]() -> core::Result<std::optional<std::string>> {
        std::lock_guard lock(log->mutex);
        return log->default_endpoint;
    };
    return device;
}

}  // namespace brivanta::testing
