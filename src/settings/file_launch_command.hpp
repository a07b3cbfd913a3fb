#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/error.hpp"

// The file options of lumetra-studio: one entry option as the first argument, then its paths.
namespace brivanta::settings {

enum class ToolKind : std::uint8_t { view, pin, edit, compare, collage, pdf, batch, split, measure, barcode, gif };

struct ScreenPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const ScreenPosition&, const ScreenPosition&) = default;
};

struct PinFile {
    std::filesystem::path path;
    std::optional<ScreenPosition> position;
    friend bool operator==(const PinFile&, const PinFile&) = default;
};
struct EditFile {
    std::filesystem::path path;
    friend bool operator==(const EditFile&, const EditFile&) = default;
};
struct PinEditFile {
    std::filesystem::path path;
    friend bool operator==(const PinEditFile&, const PinEditFile&) = default;
};
struct ViewVideo {
    std::vector<std::filesystem::path> paths;  // at most 128
    friend bool operator==(const ViewVideo&, const ViewVideo&) = default;
};
struct ViewImage {
    std::optional<std::filesystem::path> path;
    friend bool operator==(const ViewImage&, const ViewImage&) = default;
};
struct PinClipboard {
    std::optional<ScreenPosition> position;
    friend bool operator==(const PinClipboard&, const PinClipboard&) = default;
};
struct OpenTool {
    ToolKind tool = ToolKind::compare;
    std::vector<std::filesystem::path> paths;  // at least one
    friend bool operator==(const OpenTool&, const OpenTool&) = default;
};

using FileLaunchRequest = std::variant<PinFile, EditFile, PinEditFile, ViewVideo, ViewImage, PinClipboard, OpenTool>;

inline constexpr std::size_t kMaxVideos = 128;

inline constexpr std::string_view kEntryOptions[] = {"--pin-file",     "--edit-file",     "--open-tool",
                                                     "--view-video",   "--view-image",    "--pin-edit-file",
                                                     "--pin-clipboard"};

inline bool is_entry_option(std::string_view argument) {
    for (const std::string_view option : kEntryOptions)
        if (argument == option) return true;
    return false;
}

// Whether the arguments belong to the file options at all (an entry option or "--at" anywhere).
// Inline, so a program can recognise the file options without linking their parser.
inline bool names_file_option(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments)
        if (argument == "--at" || is_entry_option(argument)) return true;
    return false;
}

std::optional<ToolKind> parse_history_tool_id(std::string_view id);
std::string_view tool_id(ToolKind tool);

// None when no argument is a file option (the arguments belong to another mode), the request, or
// the refusal.
core::Result<std::optional<FileLaunchRequest>> parse_file_launch_command(
    const std::vector<std::string>& arguments);
std::vector<std::string> render_file_launch_args(const FileLaunchRequest& request);

core::Result<void> check_launch_input_file(const std::filesystem::path& path);
// Starts lumetra-studio from beside the running program with the request's arguments (paths made
// absolute), through an argument vector, without waiting for it.
core::Result<void> launch_studio_for_file(const FileLaunchRequest& request);
core::Result<void> open_video_in_new_process(const std::filesystem::path& path);
core::Result<void> open_image_in_new_process(const std::filesystem::path& path);

}  // namespace brivanta::settings
