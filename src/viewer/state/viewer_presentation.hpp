#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "image/bgra_image.hpp"
#include "viewer/image_properties.hpp"
#include "viewer/view_transform.hpp"
#include "viewer/viewer_load.hpp"

// What the viewer shows and how: the loaded file, the pixels on screen (turned, or the current
// animation frame), the quarter turns, and the zoom and pan of the view.
namespace brivanta::viewer {

struct ViewerPresentation {
    std::shared_ptr<const LoadedImage> image{};
    std::shared_ptr<const image::BgraImage> pixels{}; // what is drawn
    std::uint8_t turns = 0;                          // of `pixels`
    std::uint8_t target_turns = 0;                   // asked of the worker
    bool animated = false;
    bool playing = false;
    std::optional<ShownAnimation> frame{};
    ImageViewTransform view{};
    bool fit_to_window = true;
    bool properties_open = false;
    std::optional<core::BilingualText> notice{};
};

}  // namespace brivanta::viewer
