#pragma once

#include <cstdint>
#include <optional>

#include "core/error.hpp"
#include "platform/types.hpp"

// Which window the user sees at a screen point: the design's WindowFromPoint, for probes that
// must prove a window is not covered before they trust a screen pixel.
namespace brivanta::platform {

using core::Result;

// The topmost mapped child of the root (a window manager frame, an unmanaged window) whose
// rectangle holds the point; none over the bare desktop.
Result<std::optional<NativeWindow>> top_level_at_point(std::int32_t x, std::int32_t y);
// The child of the root that holds `window` (itself when it is one); none when it is gone.
Result<std::optional<NativeWindow>> top_level_of(NativeWindow window);

}  // namespace brivanta::platform
