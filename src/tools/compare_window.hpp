#pragma once

#include <filesystem>

#include <string>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "ui/app.hpp"

// The compare window: two images side by side in panes that share one zoom and one pan, so both
// always show the same relative region. The wheel zooms about the pointer, a drag pans, F fits,
// + and − zoom about the centre, X swaps the sides.
namespace brivanta::tools {

core::Result<void> open_compare_window(ui::App& app, const std::filesystem::path& first,
                                       const std::filesystem::path& second);

struct CompareSide {
    std::string name;
    image::BgraImage image;
};

// Two images already decoded (a tool's source and its result), within the pair's pixel budget.
core::Result<void> open_compare_images(ui::App& app, CompareSide first, CompareSide second);

}  // namespace brivanta::tools
