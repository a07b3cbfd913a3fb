#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "image/bgra_image.hpp"
#include "image/png/preview.hpp"
#include "viewer/animation_state.hpp"
#include "viewer/image_properties.hpp"
#include "viewer/image_viewer_grid.hpp"
#include "viewer/view_transform.hpp"
#include "viewer/viewer_load.hpp"

// What the viewer shows and how: the loaded file, the pixels on screen (turned, or the current
// animation frame), the quarter turns, and the zoom and pan of the view.
namespace brivanta::viewer {

// Full pixels of the part of a sampled preview the view shows enlarged.
struct ShownRegion {
    image::PixelRect rect; // in the displayed source's pixels
    std::shared_ptr<const image::BgraImage> pixels;
};

struct ViewerPresentation {
    std::shared_ptr<const LoadedImage> image{};
    std::shared_ptr<const image::BgraImage> pixels{}; // what is drawn
    std::shared_ptr<const image::BgraImage> thumbnail{}; // of `image`, for the folder strip
    std::uint8_t turns = 0;                          // of `pixels`
    std::uint8_t target_turns = 0;                   // asked of the worker
    bool animated = false;
    AnimationState animation_state = AnimationState::Loading; // while `animated`
    std::optional<ShownAnimation> frame{};
    std::optional<ShownRegion> region{};
    bool region_pending = false; // a region read was asked and has not answered
    ImageViewTransform view{};
    bool fit_to_window = true;
    bool properties_open = false;
    bool more_menu_open = false;
    // Both only over full pixels: a sampled preview's pixels are not the file's.
    bool pixel_grid = false;
    bool pick_mode = false;
    // Where the pointer is over the image area (device pixels), and the pixel under it while
    // picking.
    std::optional<std::pair<float, float>> hover_point{};
    std::optional<PixelSample> hover_sample{};
    std::optional<core::BilingualText> notice{};
};

}  // namespace brivanta::viewer
