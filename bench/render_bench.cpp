/*
 * Times building, repainting and sampling a full-HD scene from synthetic input. Inputs are
 * prepared before each timed loop, from one generated frame and, for the scene benchmarks, a
 * seeded list of annotations, so iterations start from known data. A scene is built from the
 * objects and the source, then painted over an image composed from the source's tiles. The mosaic,
 * blur and lasso benchmarks build no scene and work directly on that composed image.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "render/crop_mask.hpp"
#include "render/sampling_effects.hpp"
#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"

namespace {

using brivanta::annotation::AnnotationObject;
using brivanta::annotation::Tool;
namespace render = brivanta::render;
namespace image = brivanta::image;
namespace annotation = brivanta::annotation;

constexpr image::PixelRect kFullHd{0, 0, 1920, 1080};

render::SceneSource full_hd_source() {
    render::BgraImage image = render::new_bgra_image(kFullHd);
    // i is a byte offset and moves 4 bytes per pixel. The casts keep the low 8 bits, so the column
    // value wraps every 256 pixels: pixel 1925 is column 5 of row 1 and gets the bytes 5, 1, 163
    // (13475 mod 256) and 255.
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        const auto pixel = i / 4;
        image.pixels[i] = static_cast<std::uint8_t>(pixel % 1920);
        image.pixels[i + 1] = static_cast<std::uint8_t>(pixel / 1920);
        image.pixels[i + 2] = static_cast<std::uint8_t>(pixel * 7);
        image.pixels[i + 3] = 255;
    }
    render::SceneSource source;
    source.images.push_back({std::make_shared<const render::BgraImage>(std::move(image)), kFullHd});
    source.canvas = kFullHd;
    return source;
}

// 100 annotations of the everyday tools spread over the screen (fixed seed 7).
std::vector<AnnotationObject> mixed_annotations() {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(20, 1700), y(20, 900), size(30, 200);
    const Tool tools[] = {Tool::Rectangle, Tool::Ellipse, Tool::Arrow, Tool::Pen, Tool::Highlighter,
                          Tool::Mosaic, Tool::Polyline, Tool::Star, Tool::Blur, Tool::Rectangle};
    std::vector<AnnotationObject> objects;
    for (int i = 0; i < 100; ++i) {
        AnnotationObject o;
        // Rectangle stands at both ends of the table, so indexes 50 and 99, the two that the drag
        // benchmark moves, are both rectangles. Reordering the table would change what that
        // benchmark drags.
        o.tool = tools[i % 10];
        // Three draws per object whatever its tool, in this fixed order, so changing the tool
        // table leaves the positions and sizes as they were.
        const float x0 = x(random), y0 = y(random), s = size(random);
        if (o.tool == Tool::Pen || o.tool == Tool::Highlighter || o.tool == Tool::Polyline) {
            // Forty points a step of s / 40 apart, on a sine wave 20 high: with s = 80 the step is
            // 2 and the last point lies at x0 + 78.
            for (int k = 0; k < 40; ++k)
                o.points.push_back({x0 + static_cast<float>(k) * s / 40, y0 + 20 * std::sin(static_cast<float>(k) / 5)});
        } else {
            o.points = {{x0, y0}, {x0 + s, y0 + s * 0.6f}};
        }
        o.style.width = 4;
        o.style.block_size = 12;
        // True for 0, 20, 40, 60 and 80, which are all rectangles from the first table entry.
        o.style.filled = i % 20 == 0;
        objects.push_back(std::move(o));
    }
    return objects;
}

// The tiles must be composed first, since the scene is painted into that same image. A failed
// paint aborts, so it can't pass as a fast result.
render::BgraImage paint(const render::Scene& built, const render::SceneSource& source) {
    render::BgraImage image = render::compose_tile_canvas(source.tile_set(), kFullHd);
    if (!render::paint_scene_into_image(built, image, kFullHd)) std::abort();
    return image;
}

void BM_SceneBuildFull(benchmark::State& state) {
    const auto source = full_hd_source();
    const auto objects = mixed_annotations();
    for (auto _ : state) benchmark::DoNotOptimize(render::build_scene(nullptr, objects, source));
}
BENCHMARK(BM_SceneBuildFull)->Unit(benchmark::kMillisecond);

void BM_ScenePaintFull(benchmark::State& state) {
    const auto source = full_hd_source();
    const auto built = render::build_scene(nullptr, mixed_annotations(), source);
    // Only the build is kept out of the loop; each iteration also pays for composing a new canvas.
    for (auto _ : state) benchmark::DoNotOptimize(paint(*built, source));
}
BENCHMARK(BM_ScenePaintFull)->Unit(benchmark::kMillisecond);

// One drag step of one rectangle over an otherwise unchanged document: the top one (index 99),
// or one in the middle (index 50), which also re-samples the mosaics and blurs above it.
void BM_SceneRebuildAfterDragStep(benchmark::State& state) {
    const auto source = full_hd_source();
    auto objects = mixed_annotations();
    const auto index = static_cast<std::size_t>(state.range(0));
    render::SharedScene previous = render::build_scene(nullptr, objects, source);
    render::BuildOptions moving;
    moving.moving = {index};
    for (auto _ : state) {
        for (auto& p : objects[index].points) p.x += 1;
        // Each result becomes the next call's previous scene, and the shift of 1 adds up, so every
        // rebuild sees the rectangle in a new place.
        previous = render::build_scene(previous, objects, source, moving);
        benchmark::DoNotOptimize(previous);
    }
}
BENCHMARK(BM_SceneRebuildAfterDragStep)->Arg(99)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_MosaicFullHd(benchmark::State& state) {
    const auto source = full_hd_source();
    const render::BgraImage image = render::compose_tile_canvas(source.tile_set(), kFullHd);
    for (auto _ : state) {
        const auto grid = brivanta::render::mosaic_grid_rect(kFullHd, 16, kFullHd);
        benchmark::DoNotOptimize(brivanta::render::mosaic_cells(image, grid, kFullHd, 16));
    }
}
BENCHMARK(BM_MosaicFullHd)->Unit(benchmark::kMillisecond);

void BM_BlurFullHd(benchmark::State& state) {
    const auto source = full_hd_source();
    render::BgraImage image = render::compose_tile_canvas(source.tile_set(), kFullHd);
    for (auto _ : state) {
        // Three box passes in a row come close to a Gaussian blur. The image is blurred in place
        // and not reset, which keeps a frame copy out of the timing.
        for (int pass = 0; pass < 3; ++pass) render::box_blur_bgra(image, 5);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(BM_BlurFullHd)->Unit(benchmark::kMillisecond);

void BM_ApplyLassoMaskFullHd(benchmark::State& state) {
    std::vector<brivanta::core::PointF> lasso;
    for (int i = 0; i < 400; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 400;
        // A closed wavy outline, centred in the frame, whose horizontal reach varies by up to a
        // tenth. It stays inside the frame: x within 960 ± 880, y within 540 ± 450.
        lasso.push_back({960 + 800 * std::cos(a) * (1 + 0.1f * std::sin(7 * a)), 540 + 450 * std::sin(a)});
    }
    const auto mask = brivanta::annotation::build_lasso_mask(lasso);
    const auto source = full_hd_source();
    const render::BgraImage image = render::compose_tile_canvas(source.tile_set(), kFullHd);
    for (auto _ : state) {
        // The mask is applied in place, so each iteration needs an unmasked copy; the time
        // includes copying 8,294,400 bytes.
        render::BgraImage copy = image;
        brivanta::render::apply_crop_mask(*mask, copy, kFullHd);
        benchmark::DoNotOptimize(copy.pixels.data());
    }
}
BENCHMARK(BM_ApplyLassoMaskFullHd)->Unit(benchmark::kMillisecond);

}  // namespace
