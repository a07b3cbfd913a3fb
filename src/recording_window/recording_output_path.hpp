#pragma once

#include <ctime>
#include <filesystem>

#include "core/error.hpp"
#include "recording_window/recording_options.hpp"

namespace brivanta::recording_window {

// A fresh name for a new take in the recordings folder (created when missing): "Recording_" or
// "录屏_" with the local date and time, "_1" … "_99" on conflicts, ".gif" for the GIF preset and
// ".mp4" otherwise. A name also counts as taken when its ".gif.mp4" sibling exists.
core::Result<std::filesystem::path> recording_output_path(const std::filesystem::path& data_dir, Preset preset,
                                                          const std::tm& local_time);

}  // namespace brivanta::recording_window
