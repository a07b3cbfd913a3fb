#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/pin_control_requests.hpp"
#include "pin_window/pin_context.hpp"
#include "pin_window/pin_opener.hpp"
#include "ui/app.hpp"

namespace brivanta::pin_window::testing {

// The pin services of a test process whose pins keep their records under `places`.
inline void install_test_pin_context(ui::App& app, const pin::PinControlPlaces& places) {
    std::filesystem::create_directories(places.runtime_dir);
    PinContext context;
    context.data_dir = places.data_dir;
    context.workspace_root = pin::pin_workspace_root(places.data_dir);
    context.runtime_dir = places.runtime_dir;
    app.set_global(std::move(context));
}

// A pin of a plain grey image with its top-left corner at (x, y).
inline core::Result<ui::WindowHandle> open_grey_pin(ui::App& app, std::uint32_t width, std::uint32_t height,
                                                    std::int32_t x, std::int32_t y) {
    image::BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(std::size_t{width} * height * 4, 90);
    PinOpenRequest request;
    request.image = std::make_shared<const image::BgraImage>(std::move(image));
    request.x = x;
    request.y = y;
    return open_raster_pin(app, std::move(request));
}

}  // namespace brivanta::pin_window::testing
