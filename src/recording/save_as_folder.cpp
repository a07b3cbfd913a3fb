/*
 * Finds the folder by taking the home and configuration paths from the environment, scanning
 * user-dirs.dirs for a videos entry, and falling back to Videos under the home folder. Without an
 * absolute home nothing else is tried.
 */
#include "recording/save_as_folder.hpp"

#include <sstream>
#include <string>

#include "core/file_io/bounded_read.hpp"

namespace brivanta::recording {
namespace {

constexpr std::uint64_t kUserDirsBudget = 64 * 1024;

std::optional<std::filesystem::path> absolute(const std::optional<std::string>& value) {
    if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
    return std::filesystem::path(*value);
}

// The value of `XDG_VIDEOS_DIR="…"` in the user-dirs file: "$HOME/…" or an absolute path.
std::optional<std::filesystem::path> configured_videos(const std::filesystem::path& file, const std::filesystem::path& home) {
    // A failed read counts as no entry, so the caller falls back to its default.
    auto bytes = core::read_file_bounded(file, {.budget_bytes = kUserDirsBudget, .what = {"读取用户目录配置", "reading the user folders"}});
    if (!bytes) return std::nullopt;
    std::istringstream lines(std::string(bytes->begin(), bytes->end()));
    std::optional<std::filesystem::path> found;
    for (std::string line; std::getline(lines, line);) {
        constexpr std::string_view key = "XDG_VIDEOS_DIR=\"";
        // The size check refuses a line that is just the key: its own final quote would pass as
        // the closing one, and the length below would wrap around.
        if (!line.starts_with(key) || !line.ends_with('"') || line.size() < key.size() + 1) continue;
        const std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // A later usable line replaces an earlier one, while a relative value leaves the earlier
        // result in place.
        if (value == "$HOME" || value == "$HOME/") found = home;
        else if (value.starts_with("$HOME/")) found = home / value.substr(6);
        else if (value.starts_with('/')) found = std::filesystem::path(value);
    }
    return found;
}

}  // namespace

std::optional<std::filesystem::path> save_as_videos_folder(const core::Environment& environment) {
    const auto home = absolute(environment.home);
    if (!home) return std::nullopt;
    const auto config = absolute(environment.xdg_config_home).value_or(*home / ".config");
    return configured_videos(config / "user-dirs.dirs", *home).value_or(*home / "Videos");
}

}  // namespace brivanta::recording
