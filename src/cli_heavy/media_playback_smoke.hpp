#pragma once
// `--media-playback-smoke <folder>`: the production media path on generated samples only. Three
// short MP4 files (constant rate with a stereo tone, constant rate silent, variable rate) are
// written with the recording engine's writer, read back with the production video and audio
// readers, sought, and driven through the video viewer's player; one JSON report of every stage.
#include <chrono>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/error.hpp"

namespace brivanta::cli_heavy {

// The report; an error only when the run folder "media-playback-<n>" cannot be made inside the
// (absolute) output folder.
core::Result<nlohmann::ordered_json> run_media_playback_smoke(const std::filesystem::path& output);

// "媒体自检超出单样本处理时限" once more than 60 s have passed since `started` (exactly 60 s passes).
core::Result<void> check_media_case_deadline(std::chrono::steady_clock::time_point started,
                                             std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

}  // namespace brivanta::cli_heavy
