#pragma once

#include <filesystem>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "ui/app.hpp"

// The colour and measure window: one image fitted on a canvas with pixel rulers; a click keeps
// the colour under the pointer (up to eight) or, in measuring, sets the points A and B whose
// distance and angle the sidebar shows. Ctrl+C copies the pixel under the pointer; Escape closes.
namespace brivanta::tools {

core::Result<void> open_measure_window(ui::App& app, const std::filesystem::path& source);
// On an image already decoded (another tool's result).
core::Result<void> open_measure_window(ui::App& app, image::BgraImage image);

}  // namespace brivanta::tools
