#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

#include "capture/first_surface.hpp"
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

// Stamps the first PropertyNotify of the present serial on any new child of the root.
class PresentWatcher {
public:
    PresentWatcher() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const char* name = "BrivantaPresentSerial";
        auto* reply = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        serial_atom_ = reply->atom;
        free(reply);
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        // A warm surface's window exists before the request: watch the windows already there too.
        auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
        const std::uint32_t property_mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        for (int i = 0; tree && i < xcb_query_tree_children_length(tree); ++i) {
            xcb_change_window_attributes(connection_, xcb_query_tree_children(tree)[i], XCB_CW_EVENT_MASK, &property_mask);
        }
        free(tree);
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    ~PresentWatcher() { xcb_disconnect(connection_); }

    // Waits (at most 5 s) for the next surface's first present; the stamp in qpc, or 0.
    std::int64_t wait_present() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (!event) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                continue;
            }
            const auto type = event->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY) {
                const auto window = reinterpret_cast<xcb_create_notify_event_t*>(event)->window;
                const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
                xcb_flush(connection_);
            } else if (type == XCB_PROPERTY_NOTIFY && reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == serial_atom_) {
                free(event);
                return core::qpc_now();
            }
            free(event);
        }
        return 0;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_atom_t serial_atom_ = 0;
};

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
        PresentWatcher watcher;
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
