#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/metadata/color_facts.hpp"
#include "ui/app.hpp"

// "Lumetra · Image tools": one image rotated, mirrored, made grey or inverted, its brightness,
// contrast, saturation and sharpness changed, resized by a percentage or to typed dimensions,
// encoded as PNG, JPEG, BMP or WebP, previewed as the file that would be written and saved as a
// new file, never over one of its sources. Every option change runs a preview job on a worker;
// the save writes the bytes that job encoded.
namespace brivanta::tools {

// `protected_sources`: the files the image came from (at most 4096); the first gives the save's
// folder and suggested name. `record`: what a save may keep of the source's metadata; without it
// only stripping is offered.
core::Result<ui::WindowHandle> open_image_tool_window(ui::App& app, std::shared_ptr<const image::BgraImage> source,
                                                      std::vector<std::filesystem::path> protected_sources,
                                                      std::shared_ptr<const image::ExportSourceFacts> record = nullptr);

}  // namespace brivanta::tools
