#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/geometry.hpp"

// Where an image editor window opens and what it is called: sized to the picture with room for
// the bars around it, within most of the primary display, centred on it.
namespace brivanta::capture_window {

// A window rectangle in logical pixels.
using EditorFrame = core::Rect<double>;

// The window for a picture of `image_width` × `image_height` pixels on the primary display
// (logical pixels; none when no display is known, as if it were 1440 × 900) at the system's
// `dpi`: 160 × 220 px around the picture shown at its logical size, at most 86 % of the display,
// at least 860 × 600 (or the 86 % when smaller).
EditorFrame default_image_editor_frame(std::uint32_t image_width, std::uint32_t image_height,
                                       const std::optional<EditorFrame>& display, double dpi);

// "photo.png - Lumetra · Image editor" in the interface language; without a file name the
// product part alone.
std::string image_editor_title(const std::optional<std::filesystem::path>& source);

}  // namespace brivanta::capture_window
