#pragma once

#include <filesystem>
#include <optional>

#include "core/environment.hpp"
#include "core/error.hpp"

// The image viewer's own window: one 1000 × 720 window centred on the primary display, showing
// the file and its folder; the call returns once the window closed.
namespace brivanta::viewer {

core::Result<void> open_image_viewer(const std::optional<std::filesystem::path>& path, const core::Environment& environment);

}  // namespace brivanta::viewer
