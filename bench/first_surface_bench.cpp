#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "capture/first_surface.hpp"
#include "present_watcher.hpp"
#include "core/environment.hpp"
#include "core/time.hpp"
#include "grab/startup_bitmap.hpp"

// Capture request → first surface visible, as a second X client sees it: a watcher on its own
// connection waits for the surface window to appear on the root and for its present serial
// property to be written, and stamps that moment. Cold: the window thread and window are made at
// request time; warm: the standby's parked surface is released. Planes form (the frozen desktop
// as CPU pixels, uploaded at request time), as the capture run's freeze hands it over, or native
// form (the frozen desktop already in a server bitmap, as a device-bitmap freeze leaves it).
namespace {

using namespace brivanta;

std::shared_ptr<const image::BgraImage> frozen(std::uint32_t width, std::uint32_t height) {
    auto image = std::make_shared<image::BgraImage>();
    image->width = width;
    image->height = height;
    image->pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < image->pixels.size(); ++i) image->pixels[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    return image;
}

void report(benchmark::State& state, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    if (samples.empty()) return;
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["p95_ms"] = samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
    state.counters["runs"] = static_cast<double>(samples.size());
}

void BM_FirstSurfaceVisible(benchmark::State& state) {
    if (!core::Environment::from_process().display) {
        state.SkipWithError("needs an X display (run under scripts/with-display)");
        return;
    }
    const auto width = static_cast<std::uint32_t>(state.range(0)), height = static_cast<std::uint32_t>(state.range(1));
    const bool warm = state.range(2) != 0;
    const bool native = state.range(3) != 0;
    const auto image = frozen(width, height);
    std::shared_ptr<grab::StartupBitmap> bitmap;
    if (native) {
        auto made = grab::StartupBitmap::from_pixels({0, 0, width, height}, {{0, 0, width, height}}, image->pixels, grab::CaptureSwitches{});
        if (!made) {
            state.SkipWithError(made.error().message().en.c_str());
            return;
        }
        bitmap = std::move(*made);
    }
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        if (warm && !capture::start_first_surface({})) {
            state.SkipWithError("the warm surface could not be prepared");
            return;
        }
        bench::PresentWatcher watcher;
        std::atomic<std::int64_t> seen{0};
        std::thread watch([&] { seen = watcher.wait_present(); });
        capture::FirstSurfaceLaunch launch;
        launch.desktop = {0, 0, width, height};
        launch.screens = {{0, 0, width, height}};
        if (native) {
            launch.startup_bitmap = bitmap;
        } else {
            launch.plane_images = {image};
        }
        state.ResumeTiming();
        launch.request_started_qpc = core::qpc_now();
        const std::int64_t requested = launch.request_started_qpc;
        auto surface = capture::first_surface_worker(std::move(launch));
        watch.join();
        state.PauseTiming();
        if (!surface || seen.load() == 0) {
            state.SkipWithError(surface ? "the present was not seen" : surface.error().message().en.c_str());
            return;
        }
        samples.push_back(core::qpc_elapsed_ms(requested, seen.load()));
        surface->reset();
        state.ResumeTiming();
    }
    report(state, std::move(samples));
}

BENCHMARK(BM_FirstSurfaceVisible)
    ->ArgNames({"width", "height", "warm", "native"})
    ->Args({1920, 1080, 0, 0})
    ->Args({1920, 1080, 1, 0})
    ->Args({1920, 1080, 1, 1})
    ->Args({3840, 2160, 0, 0})
    ->Args({3840, 2160, 1, 0})
    ->Args({3840, 2160, 1, 1})
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);

}  // namespace
