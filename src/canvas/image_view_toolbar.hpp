#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "canvas/probes.hpp"
#include "ui/element.hpp"

// The bar across the top of the capture window in the image editor: the image's name and size,
// open, fit, 100 %, zoom out, zoom in and whole image, then the zoom level and the mouse hints.
namespace brivanta::canvas {

// A capture action code with its factor (only zoom carries one).
struct ImageViewAction {
    std::uint8_t code = 0;
    float factor = 1;
    friend bool operator==(const ImageViewAction&, const ImageViewAction&) = default;
};

struct ImageViewToolbarInput {
    std::optional<std::filesystem::path> file{};
    std::uint32_t canvas_width = 0;
    std::uint32_t canvas_height = 0;
    float zoom = 1;
    bool light_theme = true;
    std::function<void(ImageViewAction)> run_action{};
    SharedProbeMap control_centres{};
};

std::string image_view_title(const std::optional<std::filesystem::path>& file, std::uint32_t width,
                             std::uint32_t height);
std::string image_view_zoom_text(float zoom);
ui::Element image_view_toolbar(const ImageViewToolbarInput& input);

}  // namespace brivanta::canvas
