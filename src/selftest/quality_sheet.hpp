#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "annotation/object.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "render/raster.hpp"
#include "render/scene.hpp"

// What the console's drawing self-tests share: their output folders and files, label objects, and
// painting a document over a canvas through the production scene renderer.
namespace brivanta::selftest {

// Creates `folder` with every missing parent.
core::Result<void> create_output_folder(const std::filesystem::path& folder);

// Writes a finished text file in one step (temporary file, flush, move), replacing an old one.
core::Result<void> write_text_file(const std::filesystem::path& target, std::string_view text);

// An opaque canvas of one colour (0x00RRGGBB).
image::BgraImage solid_canvas(std::uint32_t width, std::uint32_t height, std::uint32_t colour);

// A Text object from `from` to `to` holding `text`, in `colour` (0x00RRGGBB) and `font_size`.
annotation::AnnotationObject text_object(std::string text, annotation::Point from,
                                         annotation::Point to, std::uint32_t colour,
                                         float font_size);

// A drawn object: `tool` started at the first point and every further point pushed as the pointer
// would, so the object holds what the editor would have recorded.
annotation::AnnotationObject drawn_object(annotation::Tool tool,
                                          std::span<const annotation::Point> points,
                                          const annotation::AnnotationStyle& style);

// A document's scene over a canvas image.
struct Sheet {
    render::SceneSource source;
    render::SharedScene scene;
};

// Builds the scene of `objects` over `canvas`. Objects the scene could not build fail the sheet
// with their messages joined by ";".
core::Result<Sheet> build_sheet(std::span<const annotation::AnnotationObject> objects,
                                image::BgraImage canvas);

// The canvas pixels of `rect` with the sheet's scene painted over them.
core::Result<image::BgraImage> paint_sheet(const Sheet& sheet, const image::PixelRect& rect);

// Both, for the whole canvas.
core::Result<image::BgraImage> paint_objects(std::span<const annotation::AnnotationObject> objects,
                                             image::BgraImage canvas);

// "#rrggbb" for a 0x00RRGGBB colour.
std::string css_colour(std::uint32_t colour);

// The opening of an SVG document of the given size with a white background rectangle;
// `background` is written as the rectangle's fill value. The sheets' texts are the program's own
// fixed labels, free of markup characters, so they are written into the SVG as they are.
std::string svg_header(std::uint32_t width, std::uint32_t height, std::string_view background);

} // namespace brivanta::selftest
