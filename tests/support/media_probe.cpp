/*
 * Runs ffprobe and ffmpeg through the shell and turns their output into stream records, packet
 * records or float samples. Paths are quoted first, and a command's whole output is collected
 * before it is parsed. A tool that prints nothing gives the caller an empty result. The frequency
 * search works on samples alone.
 */
#include "support/media_probe.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>

#include <nlohmann/json.hpp>

namespace brivanta::testing {
namespace {

// Single quotes keep everything literal except the quote itself, so each one closes the string,
// adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string quoted(const std::filesystem::path& path) {
    std::string out = "'";
    for (const char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Bytes stay raw because the output may be binary audio. The exit status is dropped, so a failed
// command shows only as empty or short output.
std::vector<char> run(const std::string& command) {
    std::vector<char> out;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return out;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.insert(out.end(), buffer, buffer + n);
    return out;
}

}  // namespace

std::vector<ProbedStream> probe_streams(const std::filesystem::path& path) {
    const auto text = run("ffprobe -v error -count_packets -show_streams -of json " + quoted(path) + " 2>/dev/null");
    // With exceptions off, unreadable text parses to a discarded value, which fails the object
    // check below.
    const auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    std::vector<ProbedStream> streams;
    if (!json.is_object() || !json.contains("streams")) return streams;
    for (const auto& s : json["streams"]) {
        ProbedStream p;
        p.codec_type = s.value("codec_type", "");
        p.codec_name = s.value("codec_name", "");
        p.width = s.value("width", 0);
        p.height = s.value("height", 0);
        // ffprobe prints this and the packet count as JSON strings, unlike width, hence the
        // conversion from text.
        p.sample_rate = std::atoi(s.value("sample_rate", "0").c_str());
        p.channels = s.value("channels", 0);
        p.frames = std::atoll(s.value("nb_read_packets", "0").c_str());
        p.profile = s.value("profile", "");
        p.level = s.value("level", 0);
        p.color_range = s.value("color_range", "");
        p.color_space = s.value("color_space", "");
        p.color_transfer = s.value("color_transfer", "");
        p.color_primaries = s.value("color_primaries", "");
        p.chroma_location = s.value("chroma_location", "");
        streams.push_back(p);
    }
    return streams;
}

std::vector<ProbedPacket> probe_video_packets(const std::filesystem::path& path) {
    const auto text = run("ffprobe -v error -select_streams v:0 -show_entries packet=flags,size -of json " + quoted(path) +
                          " 2>/dev/null");
    const auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    std::vector<ProbedPacket> packets;
    if (!json.is_object() || !json.contains("packets")) return packets;
    for (const auto& p : json["packets"])
        packets.push_back({p.value("flags", "").starts_with('K'), std::atoll(p.value("size", "0").c_str())});
    return packets;
}

std::vector<float> decode_mono_audio(const std::filesystem::path& path, int rate) {
    const auto bytes = run("ffmpeg -v error -i " + quoted(path) + " -vn -ac 1 -ar " + std::to_string(rate) +
                           " -f f32le - 2>/dev/null");
    // Trailing bytes short of a whole float are dropped: 10 bytes give 2 samples.
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// Correlates the samples with a cosine and a sine at each step and compares the squared
// magnitudes, so phase does not matter. The cost is steps times samples: 400 to 500 Hz takes 51
// passes.
double dominant_frequency(const std::vector<float>& samples, int rate, double low, double high) {
    double best = 0, best_power = -1;
    for (double f = low; f <= high; f += 2.0) {
        double re = 0, im = 0;
        const double step = 2.0 * std::numbers::pi * f / rate;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            re += samples[i] * std::cos(step * static_cast<double>(i));
            im += samples[i] * std::sin(step * static_cast<double>(i));
        }
        // Starting below zero lets silence, whose power is 0, still return `low`; a tie keeps the
        // lower frequency.
        if (const double power = re * re + im * im; power > best_power) best_power = power, best = f;
    }
    return best;
}

}  // namespace brivanta::testing
