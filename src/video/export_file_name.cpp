/*
 * Builds a suggested output name by shortening only the video's stem, so the caller's suffix
 * survives whole.
 */
#include "video/export_file_name.hpp"

#include "core/utf8.hpp"

namespace brivanta::video {

namespace {

constexpr std::size_t kNameBytes = 255;

}  // namespace

std::string video_output_file_name(const std::filesystem::path& video, std::string_view suffix) {
    // Unsigned subtraction would wrap for a suffix past 255 bytes, hence 0 here.
    const std::size_t budget = suffix.size() >= kNameBytes ? 0 : kNameBytes - suffix.size();
    std::string stem = video.has_filename() ? video.stem().string() : std::string();
    if (stem.size() > budget) stem.resize(core::utf8_character_start(stem, budget));
    if (stem.empty()) stem = "Video";
    return stem + std::string(suffix);
}

}  // namespace brivanta::video
