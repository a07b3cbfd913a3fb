/*
 * Builds the short line that describes a take by format, quality and size, in the current
 * interface language.
 */
#include "recording_window/take_info_text.hpp"

#include <fmt/format.h>

#include "core/ascii.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

std::string pick(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }

}  // namespace

// The unit is chosen from the exact byte count, before rounding: 1,572,864 bytes give "1.5 MB",
// while 1,048,575 are still below the MB limit and give "1024 KB".
std::string take_size_text(std::uint64_t bytes) {
    const auto n = static_cast<double>(bytes);
    if (bytes < 1024) return fmt::format("{} B", bytes);
    if (bytes < 1024ull * 1024) return fmt::format("{:.0f} KB", n / 1024);
    if (bytes < 1024ull * 1024 * 1024) return fmt::format("{:.1f} MB", n / 1048576);
    return fmt::format("{:.2f} GB", n / 1073741824);
}

std::string take_info_text(const std::filesystem::path& file, std::uint64_t bytes, Preset preset) {
    const bool gif = core::equals_ignoring_ascii_case(file.extension().string(), ".gif");
    // Stays for a GIF whatever the preset, and for presets other than the two tested below.
    std::string quality = pick("标准", "Standard");
    if (!gif && preset == Preset::high_quality_mp4) quality = pick("高清", "HQ");
    else if (!gif && preset == Preset::compact_mp4) quality = pick("压缩", "Compact");
    return std::string(gif ? "GIF" : "MP4") + " · " + quality + " · " + take_size_text(bytes);
}

}  // namespace brivanta::recording_window
