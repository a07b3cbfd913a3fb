#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "image/bgra_image.hpp"
#include "ui/box_model.hpp"

namespace brivanta::ui {

enum class HandCursor : std::uint8_t { Open, Closed };

// The drawing of a hand cursor: an SVG document with a 24 × 24 view box.
std::string hand_cursor_svg(HandCursor hand);

// The hand drawn at `size` × `size` pixels as a straight-alpha cursor image, made once per process
// on first use; none when it could not be drawn, and the caller then shows the window system's
// own hand cursor for the rest of the process.
const std::optional<image::BgraImage>& hand_cursor_image(HandCursor hand);

inline constexpr int kHandCursorSize = 32;

// Where a hand cursor points in its image: between the thumb and the fingers.
Point hand_cursor_hot_spot();

}  // namespace brivanta::ui
