#pragma once
// The names the viewer suggests for what it makes of a video: the video's stem, cut on a whole
// character so that stem and suffix stay within a Linux name's 255 bytes, or "Video".
#include <filesystem>
#include <string>
#include <string_view>

namespace brivanta::video {

std::string video_output_file_name(const std::filesystem::path& video, std::string_view suffix);

}  // namespace brivanta::video
