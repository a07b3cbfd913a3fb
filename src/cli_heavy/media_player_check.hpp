#pragma once

#include <chrono>
#include <filesystem>
#include <span>

#include <nlohmann/json.hpp>

#include "core/error.hpp"

// The media playback self-test's drive of the video viewer's player on a written sample, sound
// muted: a pause while the first frame loads, a precise seek while paused, a rate change that must
// not resume, one frame step, quick seeks of which only the last counts and a step at the end.
namespace brivanta::cli_heavy {

// `starts` are the sample's frame start times, ascending; `target` the precise seek's time.
core::Result<nlohmann::ordered_json> check_player_controls(const std::filesystem::path& path,
                                                           std::span<const std::chrono::nanoseconds> starts,
                                                           std::chrono::nanoseconds target);
// A constant-rate sample of 90 frames at 30 a second, with the target 1.52 s.
core::Result<nlohmann::ordered_json> run_player_control_check(const std::filesystem::path& path);

}  // namespace brivanta::cli_heavy
