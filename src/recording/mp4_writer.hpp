#pragma once
// Writes a recording as H.264 video with an optional AAC track (48 kHz stereo) into an MP4 file
// cut into short fragments, so that a process killed mid-take still leaves every fragment it had
// flushed readable for recovery.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/error.hpp"
#include "core/json/tree.hpp"
#include "recording/quality_plan.hpp"

namespace brivanta::recording {

inline constexpr std::uint32_t kAudioSampleRate = 48000;
inline constexpr std::uint32_t kAudioChannels = 2;

struct Mp4WriterParams {
    std::filesystem::path path;
    std::uint32_t width = 0;   // even, at least 2
    std::uint32_t height = 0;  // even, at least 2
    std::uint32_t fps = 30;
    std::uint32_t bitrate = 0;  // bits per second
    // The size of the pictures written, when it is larger than the encode size: each is scaled
    // down on the way to the encoder. 0: the encode size.
    std::uint32_t source_width = 0;
    std::uint32_t source_height = 0;
    // The quality plan the encoder is asked for (its mean bitrate takes the place of `bitrate`),
    // with the user's requests it was made from, which tell a withdrawn value from one never asked for. Without one the writer keeps its own choices: a one-second
    // key-frame distance, the encoder's rate control and its fastest real-time settings.
    std::optional<QualityPlan> plan = std::nullopt;
    std::optional<QualityRequest> requested = std::nullopt;
    bool audio = false;
    // The libavcodec encoder name ("libx264", "h264_vaapi").
    std::string video_encoder = "libx264";
};

class Mp4Writer {
public:
    static core::Result<std::unique_ptr<Mp4Writer>> open(const Mp4WriterParams& params);
    ~Mp4Writer();
    Mp4Writer(const Mp4Writer&) = delete;
    Mp4Writer& operator=(const Mp4Writer&) = delete;

    // One BGRA picture of the writer's size (rows `stride` bytes apart) shown from frame slot
    // `slot` (in 1/fps units) on. Slots only grow; a skipped slot keeps the previous picture.
    core::Result<void> write_video(std::span<const std::uint8_t> bgra, std::uint32_t stride, std::int64_t slot);
    // Interleaved stereo samples in [-1, 1] that follow the ones written before.
    core::Result<void> write_audio(std::span<const float> interleaved);
    // Drains the encoders and closes the file.
    core::Result<void> finish();

    std::uint64_t video_frames() const;
    std::uint64_t audio_samples() const;

    // The writer report: what the encoders were asked for and read back, and how far each step
    // of the writer's life got ("encoding_trial", current as of the last call).
    core::json::Tree report() const;
    // A key the writer's owner adds (the accepted encoder attempt); an existing key keeps its place.
    void add_report_value(const std::string& key, core::json::Tree value);

    struct State;

private:
    explicit Mp4Writer(std::unique_ptr<State> state);
    core::Result<void> write_video_sample(std::span<const std::uint8_t> bgra, std::uint32_t stride, std::int64_t slot);
    core::Result<void> finalize();
    std::unique_ptr<State> state_;
};

// The plain bitrate: fps × even(width) × even(height) × (0.07 compact, 0.16 otherwise), clamped to
// 1 to 80 Mbit/s.
std::uint32_t plain_bitrate(std::uint32_t fps, std::uint32_t width, std::uint32_t height, bool compact);

}  // namespace brivanta::recording
