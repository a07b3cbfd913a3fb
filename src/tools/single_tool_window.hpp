#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "settings/file_launch_command.hpp"
#include "ui/app.hpp"

// The one window of the tools that work on exactly one image — split, colour and measure, and the
// barcode scanner where the program offers it —
// shown one at a time below a header whose switch changes the tool in place; the image and the
// files it came from stay. A switch is refused while the shown tool is working.
namespace brivanta::tools {

core::Result<ui::WindowHandle> open_single_tool_window(ui::App& app, settings::ToolKind kind,
                                                       std::shared_ptr<const image::BgraImage> image,
                                                       std::vector<std::filesystem::path> protected_sources);

}  // namespace brivanta::tools
