#pragma once
// `--record-codec-benchmark`: the recording engine's MP4 path on synthetic pictures only. Two
// generated videos are encoded four times each (a direct libx264 attempt, "legacy", and the
// recorder's own encoder choice, "auto"), finalised, decoded back twice and checked frame by
// frame; everything goes into one JSON report in a folder of its own under "target/qa". No desktop
// is read, no window made, no input sent, no sound encoded.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.hpp"

namespace brivanta::cli_heavy {

// Runs the benchmark; `print` gets the one summary line. An error when the run could not be made
// or any validation failed (the report stays on disk).
core::Result<void> run_recording_codec_benchmark(const std::function<void(const std::string&)>& print);

// Every failed fact of a finished report, in case, trial and decode order: the trials' errors,
// decodes that did not both run, their errors and every check that is not exactly true.
std::vector<std::string> collect_codec_validation_failures(const nlohmann::ordered_json& report);

}  // namespace brivanta::cli_heavy
