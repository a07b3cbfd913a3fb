#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "canvas/source/canvas_source.hpp"
#include "core/error.hpp"
#include "render/magnifier.hpp"
#include "render/scene.hpp"

// The magnifier's sample of the capture round the pointer pixel, kept while the pointer stays on
// the same pixel, and the pointer pixel taken from the system cursor.
namespace brivanta::canvas {

struct MagnifierRequest {
    bool shown = false;          // the magnifier is switched on
    bool has_selection = false;
    std::int32_t x = 0;          // the pointer pixel, canvas pixels
    std::int32_t y = 0;
    bool base_layer = false;     // the cursor-overlay switch: a change samples again
    std::uint32_t canvas_width = 0;
    std::uint32_t canvas_height = 0;
};

class MagnifierSampler {
public:
    // Brings the sample up to date from the scene source's pixels; true when one is available.
    bool refresh(const MagnifierRequest& request, const render::SceneSource& source);
    // The shared sample, none while unavailable.
    const std::shared_ptr<const render::MagnifierPatch>& sample() const { return sample_; }

private:
    void drop();

    std::shared_ptr<const render::MagnifierPatch> sample_;
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
    bool base_layer_ = false;
};

// The pointer pixel of a cursor at a desktop position: relative to the canvas's desktop origin,
// none when off the canvas or when the subtraction overflows.
std::optional<core::Point<std::int32_t>> pointer_pixel_from_cursor(std::int32_t cursor_x, std::int32_t cursor_y,
                                                                   std::int32_t canvas_x, std::int32_t canvas_y,
                                                                   std::uint32_t canvas_width,
                                                                   std::uint32_t canvas_height);

// The pointer pixel kept by the view: the current one and the one last sampled.
struct PointerPixels {
    core::Point<std::int32_t> current;
    core::Point<std::int32_t> last_sampled;
};

enum class PointerSync : std::uint8_t {
    lost,       // no cursor position, or off the canvas: the pixels stay
    unchanged,
    moved,      // both pixels moved; the view refreshes the hover target under the pointer
};

// Takes the pointer pixel from the system cursor (none when it could not be read).
PointerSync sync_pointer_from_cursor(PointerPixels& pixels, const std::optional<core::Point<std::int32_t>>& cursor,
                                     const core::DesktopRect& canvas);

// The canvas source's pixels of a rectangle with the scene painted over them (read-back for
// automated checks); "裁剪范围超出原图" for an empty rectangle or one leaving the source.
core::Result<image::BgraImage> render_capture_area_pixels(const CanvasSource& source, const render::Scene& scene,
                                                          const image::PixelRect& rect);

}  // namespace brivanta::canvas
