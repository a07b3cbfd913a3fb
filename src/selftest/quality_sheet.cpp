/*
 * Makes the pictures of the drawing self-tests. Annotation objects are built from points,
 * `build_sheet` joins them with a canvas into a scene, and `paint_sheet` lays the canvas down and
 * paints the scene over it. A `Sheet` keeps the source beside the scene because painting needs
 * both. The canvas starts at (0, 0), so rectangles to paint are given in its own pixels. The other
 * functions write output folders, text files and pieces of SVG.
 */
#include "selftest/quality_sheet.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/file_io/atomic_write.hpp"
#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"
#include "ui/offscreen_application.hpp"

namespace brivanta::selftest {

using core::Error;

core::Result<void> create_output_folder(const std::filesystem::path& folder) {
    std::error_code error;
    // With the `error_code` overload a failure is reported there instead of thrown. A folder that
    // already exists is no error, so a test can run again over its old output.
    std::filesystem::create_directories(folder, error);
    if (error) {
        return Error::from_errno(error.value(),
                                 {"创建自检目录 " + folder.string(),
                                  "creating the self-test folder " + folder.string()});
    }
    return core::ok();
}

core::Result<void> write_text_file(const std::filesystem::path& target, std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return core::write_file_atomically({bytes, text.size()}, target, {.replace = core::ReplaceExisting::Allow});
}

image::BgraImage solid_canvas(std::uint32_t width, std::uint32_t height, std::uint32_t colour) {
    image::BgraImage canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.resize(std::size_t{width} * height * 4);
    // Bytes go in blue, green, red, alpha order: 0x112233 becomes 33 22 11 FF. The colour's top
    // byte is ignored.
    const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(colour),
                                   static_cast<std::uint8_t>(colour >> 8),
                                   static_cast<std::uint8_t>(colour >> 16), 255};
    for (auto it = canvas.pixels.begin(); it != canvas.pixels.end(); it += 4)
        std::copy_n(pixel, 4, it);
    return canvas;
}

annotation::AnnotationObject text_object(std::string text, annotation::Point from,
                                         annotation::Point to, std::uint32_t colour,
                                         float font_size) {
    annotation::AnnotationStyle style;
    style.color = colour;
    style.font_size = font_size;
    const annotation::Point corners[] = {from, to};
    auto object = drawn_object(annotation::Tool::Text, corners, style);
    // The text is set last, since `drawn_object` knows only the tool, the points and the style.
    object.text = std::move(text);
    return object;
}

// `points` must hold at least one point, as both `front` and `subspan(1)` require it. With exactly
// one, the object is started and nothing is pushed.
annotation::AnnotationObject drawn_object(annotation::Tool tool,
                                          std::span<const annotation::Point> points,
                                          const annotation::AnnotationStyle& style) {
    auto object = annotation::new_annotation_object(tool, points.front(), style);
    for (const auto& point : points.subspan(1))
        annotation::annotation_push_point(object, point);
    return object;
}

core::Result<Sheet> build_sheet(std::span<const annotation::AnnotationObject> objects,
                                image::BgraImage canvas) {
    // Labels are Text objects, and Qt's text path needs a GUI application even in the console.
    ui::start_offscreen_application();
    Sheet sheet;
    // The size is read here, before the next statement moves the canvas away. The single image
    // covers the whole source canvas.
    sheet.source.canvas = {0, 0, canvas.width, canvas.height};
    sheet.source.images.push_back(
        {std::make_shared<const image::BgraImage>(std::move(canvas)), sheet.source.canvas});
    sheet.scene = render::build_scene_with_defaults(nullptr, objects, sheet.source);
    // The scene collects its failures instead of returning an error, so they have to be checked
    // here before anyone paints it.
    if (!sheet.scene->failure_messages.empty()) {
        return Error::internal(fmt::format("{}", fmt::join(sheet.scene->failure_messages, ";")));
    }
    return sheet;
}

core::Result<image::BgraImage> paint_sheet(const Sheet& sheet, const image::PixelRect& rect) {
    // The canvas tiles go down first, as the scene is painted over them in the same image.
    image::BgraImage painted = render::compose_tile_canvas(sheet.source.tile_set(), rect);
    BRIVANTA_TRY_VOID(render::paint_scene_expect(*sheet.scene, painted, rect));
    return painted;
}

core::Result<image::BgraImage> paint_objects(std::span<const annotation::AnnotationObject> objects,
                                             image::BgraImage canvas) {
    BRIVANTA_TRY(auto sheet, build_sheet(objects, std::move(canvas)));
    // The sheet ends with this function; the painted image is separate and is returned by value.
    return paint_sheet(sheet, sheet.source.canvas);
}

// The mask drops the top byte and the format pads to six digits: 0x0A gives "#00000a".
std::string css_colour(std::uint32_t colour) { return fmt::format("#{:06x}", colour & 0xFFFFFFu); }

// Leaves the `svg` element open, so the caller appends its content and the closing tag. The view
// box equals the size, which makes one SVG unit one pixel. `background` is inserted without
// escaping.
std::string svg_header(std::uint32_t width, std::uint32_t height, std::string_view background) {
    return fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" "
                       "viewBox=\"0 0 {0} {1}\">\n"
                       "<rect width=\"{0}\" height=\"{1}\" fill=\"{2}\"/>\n",
                       width, height, background);
}

} // namespace brivanta::selftest
