#pragma once

#include <nlohmann/json.hpp>

#include "recording/video_reader.hpp"

// How the console's media checks say which way a video reader decodes, for their failure texts
// and decode results.
namespace brivanta::cli_heavy {

// {processing, gpu_output_frames, source_rotation_degrees, orientation, display_size,
// frame_rate_conversion_disabled}. The reader decodes in software into top-down BGRA and hands
// each stream frame on at its own time, never at a converted rate.
nlohmann::ordered_json video_decode_path_report(const recording::VideoReader& reader);

}  // namespace brivanta::cli_heavy
