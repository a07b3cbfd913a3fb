#pragma once
// The finished bar's line about the take: its format, quality and size.
#include <cstdint>
#include <filesystem>
#include <string>

#include "recording_window/recording_options.hpp"

namespace brivanta::recording_window {

// "{format} · {quality} · {size}": "GIF" for a .gif file and "MP4" otherwise; the quality of the
// preset it was recorded with ("Standard" for a GIF file); the size in B, KB, MB or GB.
std::string take_info_text(const std::filesystem::path& file, std::uint64_t bytes, Preset preset);
// "{n} B" below 1,024 bytes, then KB without decimals, MB with one and GB with two.
std::string take_size_text(std::uint64_t bytes);

}  // namespace brivanta::recording_window
