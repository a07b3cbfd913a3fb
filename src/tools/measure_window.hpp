#pragma once

#include <memory>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "tools/tool_host.hpp"
#include "ui/app.hpp"

// The colour and measure window: one image fitted on a canvas with pixel rulers; a click keeps
// the colour under the pointer (up to eight) or, in measuring, sets the points A and B whose
// distance and angle the sidebar shows. Ctrl+C copies the pixel under the pointer; Escape closes.
namespace brivanta::tools {

// The view over an image already decoded, its preview started on the window's worker; shown by
// the single tool window.
core::Result<std::shared_ptr<ToolView>> new_measure_view(ui::App& app, image::BgraImage image, ui::Window& window);

}  // namespace brivanta::tools
