// Console check of the renderer: paints a JSON annotation document over a PNG and writes the
// result at 1× (painted) and at 2× (re-rendered through an output projection).
//
//   render_document <document.json> <source.png> <out-1x.png> <out-2x.png>
//
// The document: {"objects": [{"tool": "<stored tool id>", "points": [[x, y], ...], "color": n,
// "width": w, "opacity": o, "filled": b, "dashed": b, "blockSize": n, "radius": r, "rotation": d,
// "highlighterBlend": "Alpha" | "Multiply"}, ...]}; every key but "tool" and "points" optional.
// Exit code 0 on success; 1 with a message on standard error otherwise.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "annotation/tool.hpp"
#include "image/image_file_loading.hpp"
#include "image/png/save.hpp"
#include "render/projected_scene.hpp"
#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"

namespace {

using brivanta::annotation::AnnotationObject;
using brivanta::core::Error;
using brivanta::core::Result;

// Puts the same text in both language slots of the message, so the `.en` text that main prints
// carries it.
Error bad(const std::string& what) { return Error::bad_input({what, what}); }

// Turns each failure into an error result: an unopened file and an unknown tool return directly,
// while malformed JSON, missing required keys and wrong types throw inside the try block and are
// converted by the catch. Objects read before the failure are dropped with it.
Result<std::vector<AnnotationObject>> read_document(const std::string& path) {
    std::ifstream in(path);
    if (!in) return bad("cannot open " + path);
    std::stringstream text;
    text << in.rdbuf();
    try {
        const auto json = nlohmann::json::parse(text.str());
        std::vector<AnnotationObject> objects;
        for (const auto& item : json.at("objects")) {
            AnnotationObject object;
            const auto tool = brivanta::annotation::tool_from_stored_id(item.at("tool").get<std::string>());
            if (!tool) return bad("unknown tool " + item.at("tool").dump());
            object.tool = *tool;
            // `at` throws when a point has fewer than two numbers; numbers after the second are
            // ignored.
            for (const auto& p : item.at("points")) object.points.push_back({p.at(0).get<float>(), p.at(1).get<float>()});
            auto& style = object.style;
            // The fallback is the value the default-constructed style already holds, so an absent
            // key changes nothing. A key that is present with the wrong type throws instead of
            // falling back.
            style.color = item.value("color", style.color);
            style.width = item.value("width", style.width);
            style.opacity = item.value("opacity", style.opacity);
            style.filled = item.value("filled", style.filled);
            style.dashed = item.value("dashed", style.dashed);
            style.block_size = item.value("blockSize", style.block_size);
            style.radius = item.value("radius", style.radius);
            // Strings other than "Multiply" leave the style's own default blend in place and raise
            // no error.
            if (item.value("highlighterBlend", std::string("Alpha")) == "Multiply")
                style.highlighter_blend = brivanta::annotation::HighlighterBlend::Multiply;
            object.rotation = item.value("rotation", 0.0f);
            objects.push_back(std::move(object));
        }
        return objects;
    } catch (const nlohmann::json::exception& e) {
        return bad(std::string("document: ") + e.what());
    }
}

// Builds the scene once and draws it twice, so both pictures come from the same layers. The 1×
// file is written before the 2× work starts and stays on disk if that work fails.
Result<void> run(const std::string& document, const std::string& source_png, const std::string& out_1x,
                 const std::string& out_2x) {
    namespace render = brivanta::render;
    BRIVANTA_TRY(auto objects, read_document(document));
    BRIVANTA_TRY(auto image, brivanta::image::load_image_file(source_png));
    render::SceneSource source;
    source.canvas = {0, 0, image.width, image.height};
    // The canvas above takes its size from the image before the move hands the pixels to the
    // shared pointer; the image is not used again after this.
    source.images.push_back({std::make_shared<const render::BgraImage>(std::move(image)), source.canvas});
    const render::SharedScene built = render::build_scene_with_defaults(nullptr, objects, source);

    // The source tiles form the background first, and the annotations are then painted on top of
    // them.
    render::BgraImage painted = render::compose_tile_canvas(source.tile_set(), source.canvas);
    BRIVANTA_TRY_VOID(render::paint_scene_expect(*built, painted, source.canvas));
    BRIVANTA_TRY_VOID(brivanta::image::save_owned_image_to_path(std::move(painted), out_1x));

    // The projection covers the whole canvas from offset 0, so a 300 × 200 source gives a 600 ×
    // 400 output.
    const brivanta::render::OutputProjection doubled{
        source.canvas, 0, 0, source.canvas.width * 2, source.canvas.height * 2, 2, 2};
    // Starts again from the source tiles, not from the painted picture, so the annotations are
    // redrawn at 2× instead of being enlarged pixels.
    BRIVANTA_TRY(auto zoomed, brivanta::render::new_output_projection(doubled, source.tile_set()));
    BRIVANTA_TRY_VOID(brivanta::render::render_projected_scene(*built, zoomed, source, doubled));
    return brivanta::image::save_owned_image_to_path(std::move(zoomed), out_2x);
}

}  // namespace

int main(int argc, char** argv) {
    // Four paths plus the program name make five arguments.
    if (argc != 5) {
        std::fputs("usage: render_document <document.json> <source.png> <out-1x.png> <out-2x.png>\n", stderr);
        return 1;
    }
    const auto result = run(argv[1], argv[2], argv[3], argv[4]);
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().message().en.c_str());
        return 1;
    }
    return 0;
}
