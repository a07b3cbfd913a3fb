#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "viewer/view_transform.hpp"

// Quarter-turn rotation of the shown image: the arithmetic, the pixel copy and the view's
// re-anchoring. The rotation is only ever shown, never written back to the file.
namespace brivanta::viewer {

// What one rotated copy and its source may take together.
inline constexpr std::uint64_t kRotationBufferBudget = 268'435'456;

// An image of width × height (each 1 to 65,535) turned clockwise by `turns` (0 to 3).
struct RotationPlan {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t turns = 0;
    std::uint32_t rotated_width() const { return turns % 2 ? height : width; }
    std::uint32_t rotated_height() const { return turns % 2 ? width : height; }
    friend bool operator==(const RotationPlan&, const RotationPlan&) = default;
};

// The plan when the image is within the viewing limits (sides, pixel count, bytes).
core::Result<RotationPlan> check_rotation_size(std::uint32_t width, std::uint32_t height, std::uint8_t turns);

// A rectangle of the unrotated image in the rotated one; none when empty or outside the image.
std::optional<image::PixelRect> map_rect_to_rotation(const RotationPlan& plan, const image::PixelRect& rect);

// A tile's pixels turned by the plan, with the tile's place in the rotated image.
struct RotatedTile {
    image::BgraImage pixels;
    image::PixelRect rect;
};

// Rotates one tile of the plan's image; `pixels` are the tile's own (its width × height).
core::Result<RotatedTile> rotate_tile(const RotationPlan& plan, const image::PixelRect& tile, const image::BgraImage& pixels,
                                      std::uint64_t byte_budget, const core::CancelToken& cancel);

// The view after a change of turns: fitted to the area, or with the image point at the area's
// centre kept there. Returns the new plan; the view changes only on success.
core::Result<RotationPlan> reanchor_rotated_viewport(const RotationPlan& current, std::uint8_t new_turns,
                                                     ImageViewTransform& view, const image::PixelRect& area, bool fit);

}  // namespace brivanta::viewer
