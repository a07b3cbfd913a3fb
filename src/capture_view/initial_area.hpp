#pragma once

#include <functional>
#include <optional>

#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"
#include "settings/quick_action_recipe.hpp"

// Whether a capture opens with an area already selected, and which: decided by the quick action
// that started it, else by the full-screen and all-screens options.
namespace brivanta::capture_view {

struct InitialAreaRequest {
    std::optional<settings::QuickActionRecipe> recipe;
    std::optional<core::DesktopRect> window;  // the window of a window capture, global pixels
    core::DesktopRect desktop;
    image::PixelRect current_screen;          // relative to the desktop's top-left
    bool fullscreen = false;
    bool all_screens = false;
    // The stored last region for this desktop (relative), read only when asked for.
    std::function<std::optional<image::PixelRect>()> last_region;
};

// The area relative to the desktop's top-left, or none (the user selects).
std::optional<image::PixelRect> initial_capture_area(const InitialAreaRequest& request);

}  // namespace brivanta::capture_view
