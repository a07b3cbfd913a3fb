#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"

// The colour of the frozen desktop under the pointer, and the key that copies it.
namespace brivanta::capture_view {

// 0x00RRGGBB of the frozen pixel (with the captured pointer while it takes part) at `pixel`;
// none off the canvas.
std::optional<std::uint32_t> colour_at(const CaptureView& view, core::Point<std::int32_t> pixel);

// "#RRGGBB", upper-case hexadecimal, or with `rgb` "rgb(r, g, b)" in decimal.
std::string colour_text(std::uint32_t colour, bool rgb = false);

// Puts the colour under the pointer on the clipboard as "#RRGGBB" and says so in the status line.
// Off the canvas nothing is copied and nothing said. True when the status line changed.
bool copy_pointer_colour(CaptureView& view, CaptureHost& host);

}  // namespace brivanta::capture_view
