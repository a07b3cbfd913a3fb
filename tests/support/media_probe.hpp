#pragma once
// Reads recordings back with the system's ffprobe and ffmpeg, decoders independent of ours.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace brivanta::testing {

struct ProbedStream {
    std::string codec_type;  // "video", "audio"
    std::string codec_name;  // "h264", "aac"
    int width = 0;
    int height = 0;
    int sample_rate = 0;
    int channels = 0;
    std::int64_t frames = 0;  // counted packets (video)
    std::string profile;      // "High"
    int level = 0;            // H.264: level_idc
    std::string color_range;  // "tv", "pc"
    std::string color_space;  // "smpte170m", "bt709"
    std::string color_transfer;
    std::string color_primaries;
    std::string chroma_location;  // "left", "center"
};

// The streams of a file in stream order; empty when ffprobe cannot read it.
std::vector<ProbedStream> probe_streams(const std::filesystem::path& path);

// One packet of the first video stream, in decoding order.
struct ProbedPacket {
    bool key = false;
    std::int64_t bytes = 0;
};
std::vector<ProbedPacket> probe_video_packets(const std::filesystem::path& path);

// The first audio stream down-mixed to mono at `rate` Hz.
std::vector<float> decode_mono_audio(const std::filesystem::path& path, int rate);

// The frequency (Hz, 2 Hz steps) with the most energy between `low` and `high` over `samples`.
double dominant_frequency(const std::vector<float>& samples, int rate, double low, double high);

}  // namespace brivanta::testing
