#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"

namespace brivanta::grab {
class StartupBitmap;
}

namespace brivanta::capture {

// A headless proof, without any window, that the first surface's production frame paint draws
// what the user must see on a 480 × 320 synthetic desktop: the frozen image inside the selection,
// the darkening outside it, black gaps, the blue frame outside the selection and the round white
// handles on its corners, repainted right when the selection moves and when it is cleared, with
// exactly one copy from the native cache per repaint and no X resource left behind. `source` is
// the frozen image (top-down BGRA, 480 × 320 × 4 bytes). Writes the prime and completion lines.
core::Result<void> run_whole_canvas_repaint_fixture(grab::StartupBitmap& cache, const core::DesktopRect& bounds,
                                                   const std::vector<image::PixelRect>& regions,
                                                   std::span<const std::uint8_t> source);

}  // namespace brivanta::capture
