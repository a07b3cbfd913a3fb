#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cli_heavy/synthetic_codec_frames.hpp"

// The codec benchmark's check of one written file: decoded frame by frame, each frame compared on
// a sparse grid and at the four corner squares with the picture the generator draws for its
// number, with the reader's timing, the sizes, the count and the times.
namespace brivanta::cli_heavy {

// Nearest rank: the element at round(p × (count − 1)) of the sorted values, none for no values.
std::optional<double> percentile_of(std::span<const double> values, double p);
// The same as a report value: null for no values.
nlohmann::ordered_json percentile_json(std::span<const double> values, double p);

// The times of a series of calls as report keys: `<name>_call_ms` (each call), `<name>_total_ms`,
// `<name>_p50_ms` and `<name>_p95_ms`, in that order; returns the total.
double report_call_times(nlohmann::ordered_json& result, std::string_view name, std::span<const double> call_ms);

// One decode of `path` as a JSON object; every failure is a fact inside it (`error`, the checks).
// `auto_path` names the reader path tried first; this machine's reader has one path, which both
// names use.
nlohmann::ordered_json verify_decoded_codec_file(const std::filesystem::path& path, bool auto_path, SyntheticCodecSource& source);

}  // namespace brivanta::cli_heavy
