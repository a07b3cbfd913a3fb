#pragma once

#include <filesystem>
#include <vector>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "settings/file_launch_command.hpp"
#include "toolbar/theme.hpp"
#include "ui/app.hpp"

// `lumetra-studio --open-tool <kind> files…`: a GUI process whose only job is one tool window.
// The sources are checked before any window opens; a refusal is the launch's error, returned
// once the application has ended.
namespace brivanta::tools {

// The tools' titles as the history's Tools menu names them ("Split", "Color & measure", ...).
core::BilingualText tool_title(settings::ToolKind kind);

// The one source of a tool that works on exactly one image, decoded and checked; refused with the
// tool's name for any other count.
core::Result<image::BgraImage> load_single_tool_source(settings::ToolKind kind,
                                                       const std::vector<std::filesystem::path>& sources);

// A GUI process for tool windows: `launch` opens the first of them, and the process ends once the
// last has closed; a launch's error is the outcome. Blocks the calling (main) thread for the
// application's life. With `startup_trace` every new tool window writes the duration of its first
// draw to standard output.
core::Result<void> run_tool_process(const theme::ThemeSettingsReader& theme_settings, bool startup_trace,
                                    const std::function<core::Result<void>(ui::App&)>& launch);

// The tool process of `kind` on `sources`.
core::Result<void> run_tool_application(settings::ToolKind kind, std::vector<std::filesystem::path> sources,
                                        const theme::ThemeSettingsReader& theme_settings, bool startup_trace);

// `lumetra-studio --image-tools file`: the image tools window on one file, which no output may
// replace.
core::Result<void> run_image_tool_application(const std::filesystem::path& source,
                                              const theme::ThemeSettingsReader& theme_settings, bool startup_trace);

}  // namespace brivanta::tools
