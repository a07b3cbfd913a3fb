#pragma once

#include <cstdint>
#include <optional>

#include "platform/types.hpp"
#include "selection_finish/style.hpp"
#include "ui/box_model.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// Small operations of the pin view that its handlers and probes share: mapping between window,
// view and image coordinates, ending a pointer drag, reading a window's visible rectangle.
namespace brivanta::pin_window {

class PinView;

struct ImagePoint {
    double x = 0;
    double y = 0;
};

// The content (an image of `image_width` × `image_height`, in its finish frame when `finish` is
// set) fitted into a window of the given physical size, as the pin draws it: a window point
// (logical pixels, `window_scale` physical pixels each) in image pixels.
ImagePoint window_point_to_image(double logical_x, double logical_y, float window_scale, std::uint32_t image_width,
                                 std::uint32_t image_height, std::uint32_t window_width, std::uint32_t window_height,
                                 bool exact, const std::optional<selection_finish::SelectionFinishStyle>& finish);
// Where a pin without a finish frame draws its image in a window of the given physical size:
// fitted with its aspect kept and centred, the rest of the window padding. A window is never
// below 24 pixels a side, so a thinner image leaves room around it. None when the image fills the
// window to within a pixel on both sides (the rounding of a zoomed size).
std::optional<platform::PhysicalRect> padded_image_rect(std::uint32_t image_width, std::uint32_t image_height,
                                                        std::int32_t window_width, std::int32_t window_height);
// The same for a pin view and its window, with the view's current frame.
ImagePoint pin_view_point_to_image(const PinView& view, ui::Point logical, const ui::Window& window);

// Ends a window gesture: forgets it, clears the double-click guard and gives the pointer back
// when the gesture held it. Safe when none exists.
void end_pin_window_gesture(PinView& view, ui::Window& window);

// A window's rectangle on the screen; none while it is not visible or cannot be read.
std::optional<platform::PhysicalRect> visible_window_rect(platform::NativeWindow window);

// A screen rectangle in the view's logical coordinates; none for a scale that is not a positive
// normal number, an empty rectangle, or a result that is not finite.
struct ViewRect {
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};
std::optional<ViewRect> screen_rect_to_view_rect(std::int32_t x, std::int32_t y, std::uint32_t width,
                                                 std::uint32_t height, double origin_x, double origin_y, float scale);

}  // namespace brivanta::pin_window
