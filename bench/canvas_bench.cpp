/*
 * Times the capture canvas at three depths over the same synthetic desktop and seeded annotations.
 * Both are fed to build_scene, and the resulting scene goes either through SceneLayerPainter,
 * which paints it into layers, or straight to the vector path painter. The whole-frame benchmark
 * paints its layers once before timing and then presents a real window repeatedly, so it needs a
 * display and is skipped without one. The other two open no window. The drag benchmark hands each
 * scene to the next build, so its steps must run in sequence.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "canvas/capture_canvas.hpp"
#include "canvas/scene_layer.hpp"
#include "core/environment.hpp"
#include "render/raster.hpp"
#include "render/scene_build.hpp"
#include "render/vector_paint.hpp"
#include "ui/app.hpp"

// The capture window's canvas at 1920 × 1080 with 100 annotations: one frame while the selection
// moves (build, layout, paint and present through a real window), and the annotations' repaint
// after one drag step.
namespace {

namespace canvas = brivanta::canvas;
namespace render = brivanta::render;
namespace image = brivanta::image;
namespace ui = brivanta::ui;
using brivanta::annotation::AnnotationObject;
using brivanta::annotation::Tool;

constexpr image::PixelRect kFullHd{0, 0, 1920, 1080};

render::SceneSource desktop() {
    render::BgraImage image = render::new_bgra_image(kFullHd);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        const auto pixel = i / 4;
        image.pixels[i] = static_cast<std::uint8_t>(pixel % 1920);
        image.pixels[i + 1] = static_cast<std::uint8_t>(pixel / 1920);
        // The casts keep the low byte, so the pattern repeats: pixel 37 gives 259, stored as 3.
        image.pixels[i + 2] = static_cast<std::uint8_t>(pixel * 7);
        image.pixels[i + 3] = 255;
    }
    render::SceneSource source;
    // The pixels are moved into shared, read-only ownership, which lets the frame benchmark use
    // the same image for its window tile without copying it.
    source.images.push_back({std::make_shared<const render::BgraImage>(std::move(image)), kFullHd});
    source.canvas = kFullHd;
    return source;
}

// 100 vector annotations of the everyday tools (fixed seed 11).
std::vector<AnnotationObject> annotations() {
    std::mt19937 random(11);
    // The ranges keep every shape inside the canvas: the largest x is 1700 + 200 = 1900, and the
    // largest y is 900 + 200 * 0.6 = 1020.
    std::uniform_real_distribution<float> x(20, 1700), y(20, 900), size(30, 200);
    const Tool tools[] = {Tool::Rectangle, Tool::Ellipse, Tool::Arrow, Tool::Pen, Tool::Star};
    std::vector<AnnotationObject> objects;
    for (int i = 0; i < 100; ++i) {
        AnnotationObject o;
        // The tool follows from the index, so the objects dragged below are a star (99 % 5 = 4)
        // and a rectangle (50 % 5 = 0).
        o.tool = tools[i % 5];
        // The three draws happen in this order for each object; reordering them or adding one
        // changes every later annotation, and with it the measured workload.
        const float x0 = x(random), y0 = y(random), s = size(random);
        if (o.tool == Tool::Pen) {
            for (int k = 0; k < 40; ++k)
                o.points.push_back({x0 + static_cast<float>(k) * s / 40, y0 + 20 * std::sin(static_cast<float>(k) / 5)});
        } else {
            o.points = {{x0, y0}, {x0 + s, y0 + s * 0.6f}};
        }
        o.style.width = 4;
        objects.push_back(std::move(o));
    }
    return objects;
}

class CanvasView final : public ui::View {
public:
    explicit CanvasView(canvas::CaptureCanvasInput input) : input_(std::move(input)) {}
    ui::Element render(ui::Window&) override {
        // The selection moves by a pixel each frame, as while it is dragged.
        ++frame_;
        // The selection stays on the canvas at both wraps: its right edge reaches at most 599 +
        // 900 = 1499 and its bottom edge 449 + 600 = 1049.
        input_.selection = image::PixelRect{200 + frame_ % 400, 150 + frame_ % 300, 900, 600};
        return canvas::capture_root(input_.mode, true).child(canvas::render_capture_canvas(input_));
    }

private:
    canvas::CaptureCanvasInput input_;
    std::uint32_t frame_ = 0;
};

// Sorts its own copy and takes the sample at the rank rounded down, without interpolation: for 300
// values, q = 0.5 reads index 149 and q = 0.99 reads index 296. The list must not be empty, since
// size() - 1 would wrap around.
double percentile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

void BM_CaptureCanvasFrame1080p(benchmark::State& state) {
    if (!brivanta::core::Environment::from_process().display) {
        state.SkipWithError("needs an X display (run under scripts/with-display)");
        return;
    }
    auto app = ui::App::create();
    if (!app) {
        state.SkipWithError(app.error().message().en.c_str());
        return;
    }
    const auto source = desktop();
    canvas::SceneLayerPainter painter;
    const auto scene = render::build_scene(nullptr, annotations(), source);
    // Painted once, outside the timed loop: the frames reuse these layers while only the selection
    // changes.
    auto layers = painter.refresh(scene, 1920, 1080);
    if (!layers) {
        state.SkipWithError("the scene did not paint");
        return;
    }
    canvas::CaptureCanvasInput input;
    input.window_size = {1920, 1080};
    input.canvas_width = 1920;
    input.canvas_height = 1080;
    input.tiles = {{ui::RenderImage::create({source.images[0].image}), {0, 0, 1920, 1080}}};
    input.desktop_tiles = true;
    input.scene = *layers;
    ui::WindowOptions options;
    options.bounds = {0, 0, 1920, 1080};
    options.frameless = true;
    // The view receives its own copy of the input, so the selection it changes on each render does
    // not reach the local one.
    auto handle = (*app)->open_window(options, [&](ui::Window&) { return std::make_shared<CanvasView>(input); });
    if (!handle) {
        state.SkipWithError(handle.error().message().en.c_str());
        return;
    }
    ui::Window& window = *(*app)->window(*handle);
    // The first present happens before timing, so bringing the window up does not count as a
    // frame.
    if (!window.present_first(options.bounds, 10'000)) {
        state.SkipWithError("the window never showed");
        return;
    }
    // Each frame's time is kept because the median and p99 need the single samples, which the
    // library's average per iteration does not give.
    std::vector<double> frames;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto drawn = window.present_first(options.bounds, 1'000);
        benchmark::DoNotOptimize(drawn);
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["median_ms"] = percentile(frames, 0.5);
    state.counters["p99_ms"] = percentile(frames, 0.99);
}
BENCHMARK(BM_CaptureCanvasFrame1080p)->Unit(benchmark::kMillisecond)->Iterations(300);

// The annotations' repaint after one drag step of the top object (99) or one in the middle (50):
// only the live band is painted, the bottom and top bands are kept.
void BM_CanvasSceneLayersAfterDragStep(benchmark::State& state) {
    const auto source = desktop();
    auto objects = annotations();
    const auto index = static_cast<std::size_t>(state.range(0));
    render::SharedScene scene = render::build_scene(nullptr, objects, source);
    canvas::SceneLayerPainter painter;
    render::BuildOptions moving;
    moving.moving = {index};
    // Three untimed steps come first, so the timed loop starts with a painter that has already
    // drawn this object in motion.
    for (int warm = 0; warm < 3; ++warm) {
        for (auto& p : objects[index].points) p.x += 1;
        scene = render::build_scene(scene, objects, source, moving);
        if (!painter.refresh(scene, 1920, 1080)) std::abort();
    }
    for (auto _ : state) {
        // Moving the points and rebuilding the scene are kept out of the measurement; only the
        // painter's refresh is timed. The object has to move each time so that the refresh meets a
        // changed scene.
        state.PauseTiming();
        for (auto& p : objects[index].points) p.x += 1;
        scene = render::build_scene(scene, objects, source, moving);
        state.ResumeTiming();
        benchmark::DoNotOptimize(painter.refresh(scene, 1920, 1080));
    }
}
BENCHMARK(BM_CanvasSceneLayersAfterDragStep)->Arg(99)->Arg(50)->Unit(benchmark::kMillisecond);

// The 100 annotations' vector layers painted straight into a 1920 × 1080 window's device pixels,
// shown 1:1 (0) or enlarged twice (1): with the paths prepared anew, as after a zoom step, and
// from the caller's path cache, as in a frame where only the selection moved.
void BM_WindowVectorLayers1080p(benchmark::State& state) {
    const auto source = desktop();
    const auto scene = render::build_scene(nullptr, annotations(), source);
    // This is the inverse of the zoom: 0.5 stands for the window enlarged twice.
    const float z = state.range(0) == 0 ? 1.0f : 0.5f;
    const bool cached = state.range(1) != 0;
    render::BgraImage window = render::new_bgra_image(kFullHd);
    // One cache entry per scene layer, because the loop below addresses the cache by layer index.
    render::VectorPathCache cache{.placement = {-300, -200, z, 1, 1920, 1080}, .entries = scene->layers.size()};
    for (auto _ : state) {
        // Clearing stops translucent strokes from building up over earlier iterations; its cost is
        // part of the measured time.
        std::fill(window.pixels.begin(), window.pixels.end(), std::uint8_t{0});
        for (std::size_t i = 0; i < scene->layers.size(); ++i) {
            const auto* vector = std::get_if<render::VectorLayer>(&scene->layers[i]);
            // Layers that are not vectors or have no mesh are skipped, yet i still counts them, so
            // each path keeps its own cache entry.
            if (!vector || !vector->mesh) continue;
            render::paint_vector_path_colour(render::cached_vector_path(cache, i, 0, *vector->mesh, cached),
                                             vector->style.color, vector->style.opacity, window);
        }
        benchmark::DoNotOptimize(window.pixels.data());
    }
}
// The first argument picks the zoom and the second the cache, so {1, 0} is the enlarged view with
// paths prepared anew.
BENCHMARK(BM_WindowVectorLayers1080p)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
