/*
 * Decodes a video file and measures it against the synthetic source it should show, returning
 * timings, timestamps, pixel errors and pass or fail checks as JSON. The main function reads frame
 * after frame, renders the reference for the same index and adds both to a running comparison; the
 * checks are worked out after the last read. Failures to open or read are put into the report
 * instead of being returned as errors. The percentile helpers turn the measured call times into
 * report fields.
 */
#include "cli_heavy/codec_decode_check.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "cli_heavy/video_decode_path.hpp"
#include "recording/video_reader.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::cli_heavy {
namespace {

using Clock = std::chrono::steady_clock;
// Two milliseconds is far less than the 33.3 ms between frames at 30 per second, so a frame that
// is off by one position does not pass.
constexpr std::int64_t kTimeToleranceNs = 2'000'000;
// Both limits are on the 0 to 255 scale of one colour channel: this one for the average over the
// sampled grid, the next for the worst single sample.
constexpr double kMeanLimit = 20.0;
constexpr int kMaxLimit = 90;

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Multiplies before dividing so that the rounding does not add up over the frames: frame 1 gives
// 33,333,333 ns and frame 30 exactly 1,000,000,000 ns.
std::int64_t expected_ns(std::uint64_t frame) { return static_cast<std::int64_t>(frame * 1'000'000'000ull / 30); }

bool near(std::int64_t a, std::int64_t b) { return std::llabs(a - b) <= kTimeToleranceNs; }

// Takes the byte offsets of two pixels, at and bt, and widens both bytes to int so that the
// difference can be negative before its absolute value is taken.
int channel_difference(std::span<const std::uint8_t> a, std::size_t at, std::span<const std::uint8_t> b, std::size_t bt, int channel) {
    return std::abs(int{a[at + static_cast<std::size_t>(channel)]} - int{b[bt + static_cast<std::size_t>(channel)]});
}

// Sums over all compared frames, kept for two sets of samples: a sparse grid for colour accuracy
// and four points near the corners for orientation.
struct Comparison {
    std::uint64_t sparse_samples = 0, sparse_sum = 0, corner_samples = 0, normal_sum = 0, flipped_sum = 0;
    int sparse_max = 0;

    // The decoded frame is the encoded size; the reference is the source size (never smaller).
    void add(std::span<const std::uint8_t> decoded, std::span<const std::uint8_t> reference, const SyntheticCodecCase& c) {
        // The same x and y are looked up with a different row width in each buffer, so source
        // columns and rows beyond the encoded size are left out.
        const std::uint64_t we = c.encoded_width, he = c.encoded_height, ws = c.source_width;
        const std::uint64_t rs = std::max<std::uint64_t>(he / 20, 1), cs = std::max<std::uint64_t>(we / 24, 1);
        // Rounding up takes in the last partial step while the last point stays inside the frame.
        // For 1280 by 720 the steps are 36 and 53, giving 20 rows and 24 columns; the last point
        // is x 1235, y 700. A side of 16 pixels or fewer gives no samples.
        const std::uint64_t rows = he > 16 ? (he - 16 + rs - 1) / rs : 0, columns = we > 16 ? (we - 16 + cs - 1) / cs : 0;
        for (std::uint64_t r = 0; r < rows; ++r) {
            const std::uint64_t y = 16 + r * rs;
            for (std::uint64_t k = 0; k < columns; ++k) {
                const std::uint64_t x = 16 + k * cs;
                // Three of the four bytes of a pixel are compared; the fourth is left out.
                for (int channel = 0; channel < 3; ++channel) {
                    const int d = channel_difference(decoded, (y * we + x) * 4, reference, (y * ws + x) * 4, channel);
                    sparse_sum += static_cast<std::uint64_t>(d);
                    sparse_max = std::max(sparse_max, d);
                }
                sparse_samples += 3;
            }
        }
        // The points lie 40 pixels in from the edges, so both sides of the frame have to be larger
        // than 40.
        const std::uint64_t points[4][2] = {{40, 40}, {we - 40, 40}, {40, he - 40}, {we - 40, he - 40}};
        for (const auto& [x, y] : points) {
            for (int channel = 0; channel < 3; ++channel) {
                normal_sum += static_cast<std::uint64_t>(channel_difference(decoded, (y * we + x) * 4, reference, (y * ws + x) * 4, channel));
                // Compares with the mirrored row of the reference: at a height of 720, row 40 is
                // set against row 679. An upside-down picture makes this sum small and the normal
                // one large.
                flipped_sum += static_cast<std::uint64_t>(
                    channel_difference(decoded, (y * we + x) * 4, reference, ((he - 1 - y) * ws + x) * 4, channel));
            }
        }
        corner_samples += 12;
    }
};

}  // namespace

std::optional<double> percentile_of(std::span<const double> values, double p) {
    if (values.empty()) return std::nullopt;
    std::vector<double> sorted(values.begin(), values.end());
    std::ranges::sort(sorted);
    // Picks the nearest existing value and does not interpolate. With five values, 0.95 gives 3.8,
    // rounded to index 4, the largest; with four values, 0.5 gives 1.5, rounded to index 2.
    const auto index = static_cast<std::size_t>(std::lround(p * static_cast<double>(sorted.size() - 1)));
    return sorted[std::min(index, sorted.size() - 1)];
}

// An empty list becomes a JSON null, so the field is present but has no number.
nlohmann::ordered_json percentile_json(std::span<const double> values, double p) {
    const auto value = percentile_of(values, p);
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

// Puts the name in front of each key, so "next" gives "next_call_ms" and "next_p95_ms", and
// returns the total so that the caller can work out a rate from it.
double report_call_times(nlohmann::ordered_json& result, std::string_view name, std::span<const double> call_ms) {
    const double total = std::accumulate(call_ms.begin(), call_ms.end(), 0.0);
    const std::string key(name);
    result[key + "_call_ms"] = std::vector<double>(call_ms.begin(), call_ms.end());
    result[key + "_total_ms"] = total;
    result[key + "_p50_ms"] = percentile_json(call_ms, 0.5);
    result[key + "_p95_ms"] = percentile_json(call_ms, 0.95);
    return total;
}

nlohmann::ordered_json verify_decoded_codec_file(const std::filesystem::path& path, bool auto_path, SyntheticCodecSource& source) {
    const auto& c = source.codec_case();
    const char* mode = auto_path ? "auto" : "legacy";
    const auto opening = Clock::now();
    auto reader = recording::open_video_reader_with_fallback(path);
    const double open_ms = ms_since(opening);
    // A file that cannot be opened gives just these three fields, so readers of the report cannot
    // count on "checks" being there.
    if (!reader) return {{"mode", mode}, {"open_ms", open_ms}, {"error", settings::pick_ui_text_pair(reader.error().message())}};

    std::vector<double> call_ms;
    std::vector<std::int64_t> times;
    double generation_ms = 0;
    Comparison compared;
    bool exact_length = true, end_of_stream = false;
    std::optional<std::string> read_error;
    const std::size_t frame_bytes = std::size_t{c.encoded_width} * c.encoded_height * 4;
    for (;;) {
        const auto call = Clock::now();
        auto frame = recording::read_video_frame(**reader);
        // Recorded before the outcome is looked at, so the call that meets the end of the stream
        // or an error also counts and the list can be one longer than the number of frames.
        call_ms.push_back(ms_since(call));
        if (!frame) {
            read_error = settings::pick_ui_text_pair(frame.error().message());
            break;
        }
        if (!*frame) {
            end_of_stream = true;
            break;
        }
        times.push_back((*frame)->time.count());
        const auto generating = Clock::now();
        // The time of this frame is already in the list, so its index is the size minus one.
        // Rendering is timed separately and stays out of the decode rate.
        const auto reference = source.render_frame(static_cast<std::uint32_t>(times.size() - 1));
        generation_ms += ms_since(generating);
        // A buffer of another length is not sampled, because the offsets are computed from the
        // encoded size; it only fails the length check.
        if ((*frame)->pixels.size() == frame_bytes) compared.add((*frame)->pixels, reference, c);
        else exact_length = false;
        // Ends a stream that runs on too long: with 60 expected frames the loop stops after the
        // 69th, and end_of_stream stays false.
        if (times.size() > std::size_t{c.frame_count} + 8) break;
    }

    const std::uint64_t k = times.size();
    nlohmann::ordered_json stamps = nlohmann::ordered_json::array();
    // Converts nanoseconds to units of 100 ns, so 33,333,333 becomes 333,333.
    for (const auto t : times) stamps.push_back(t / 100);
    bool all_times = true, increasing = true;
    for (std::size_t j = 0; j < times.size(); ++j) {
        // Without any frames both flags stay true, so they mean something only together with the
        // frame count check.
        all_times = all_times && near(times[j], expected_ns(j));
        if (j > 0) increasing = increasing && times[j] > times[j - 1];
    }
    const std::int64_t duration_ns = std::chrono::duration_cast<std::chrono::nanoseconds>((*reader)->duration()).count();
    const double sparse_mean = compared.sparse_samples ? double(compared.sparse_sum) / double(compared.sparse_samples) : 0.0;
    // At least 1, so that a run without compared frames gives 0 instead of a division by zero; the
    // orientation check asks for samples separately.
    const double corner_divisor = double(std::max<std::uint64_t>(compared.corner_samples, 1));
    const double normal_mean = double(compared.normal_sum) / corner_divisor, flipped_mean = double(compared.flipped_sum) / corner_divisor;

    nlohmann::ordered_json result;
    result["mode"] = mode;
    result["open_ms"] = open_ms;
    const double total = report_call_times(result, "next", call_ms);
    result["continuous_decode_processing_fps"] = total > 0 ? nlohmann::ordered_json(double(k) * 1000.0 / total) : nlohmann::ordered_json();
    result["generation_excluded_ms"] = generation_ms;
    result["dimensions"] = {(*reader)->width(), (*reader)->height()};
    result["frames"] = k;
    result["container_duration_ms"] = double(duration_ns) / 1e6;
    result["timestamps_100ns"] = std::move(stamps);
    // The last frame is expected at the start of its slot and the container to last through its
    // end: for 60 frames that is 1,966,666,666 ns and 2,000,000,000 ns.
    result["checks"] = {
        {"dimensions_exact", (*reader)->width() == c.encoded_width && (*reader)->height() == c.encoded_height},
        {"frame_count_exact", k == c.frame_count},
        {"end_of_stream", end_of_stream},
        {"first_timestamp", !times.empty() && times.front() <= kTimeToleranceNs},
        {"last_timestamp", !times.empty() && c.frame_count > 0 && near(times.back(), expected_ns(c.frame_count - 1))},
        {"all_timestamps", all_times},
        {"strictly_increasing_timestamps", increasing},
        {"container_duration", near(duration_ns, expected_ns(c.frame_count))},
    };
    // Orientation passes when the normal mean is below 20 and the flipped one more than 25 above
    // it: with a normal mean of 4, a flipped mean of 30 passes and 28 does not. The source picture
    // therefore has to differ clearly between top and bottom.
    result["pixels"] = {
        {"sparse_channel_samples", compared.sparse_samples},
        {"sparse_mean_abs_error", compared.sparse_samples ? nlohmann::ordered_json(sparse_mean) : nlohmann::ordered_json()},
        {"sparse_max_abs_error", compared.sparse_max},
        {"corner_channel_samples", compared.corner_samples},
        {"normal_corner_mean_abs_error", normal_mean},
        {"vertically_flipped_corner_mean_abs_error", flipped_mean},
        {"thresholds", {{"mean_abs_error", kMeanLimit}, {"max_abs_error", kMaxLimit}}},
        {"checks",
         {{"buffer_length_exact", exact_length},
          {"sparse_color", compared.sparse_samples > 0 && compared.sparse_max <= kMaxLimit && sparse_mean <= kMeanLimit},
          {"top_down_orientation", compared.corner_samples > 0 && normal_mean < kMeanLimit && flipped_mean > normal_mean + 25.0}}},
    };
    result["diagnostics"] = video_decode_path_report(**reader);
    // Null means only that no read failed; a failed check shows in its own field.
    result["error"] = read_error ? nlohmann::ordered_json(*read_error) : nlohmann::ordered_json();
    return result;
}

}  // namespace brivanta::cli_heavy
