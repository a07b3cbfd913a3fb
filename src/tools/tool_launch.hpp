#pragma once

#include <filesystem>
#include <vector>

#include "core/error.hpp"
#include "settings/file_launch_command.hpp"
#include "toolbar/theme.hpp"
#include "tools/tool_host.hpp"

// `lumetra-studio --open-tool <kind> files…`: a GUI process whose only job is one tool window.
// The sources are checked before any window opens; a refusal is the launch's error, returned
// once the application has ended.
namespace brivanta::tools {

// The tools' titles as the history's Tools menu names them ("Split", "Color & measure", ...).
core::BilingualText tool_title(settings::ToolKind kind);

// Blocks the calling (main) thread for the application's life. With `startup_trace` every new
// tool window writes the duration of its first draw to standard output. With `barcodes` the
// single-image window offers the barcode scanner.
core::Result<void> run_tool_application(settings::ToolKind kind, std::vector<std::filesystem::path> sources,
                                        const theme::ThemeSettingsReader& theme_settings, bool startup_trace,
                                        BarcodeViewBuilder barcodes = {});

// `lumetra-studio --image-tools file`: the image tools window on one file, which no output may
// replace.
core::Result<void> run_image_tool_application(const std::filesystem::path& source,
                                              const theme::ThemeSettingsReader& theme_settings, bool startup_trace,
                                              BarcodeViewBuilder barcodes = {});

}  // namespace brivanta::tools
