#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "capture_window_fixture.hpp"
#include "annotation/document.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/pointer.hpp"
#include "capture_window/capture_window_root.hpp"
#include "core/environment.hpp"
#include "ui/app.hpp"

// The capture window at 1920 × 1080 over a busy frozen desktop with 100 annotations: one frame while
// the selection moves, one while a new annotation is drawn, and the time from an injected pointer
// motion (a selection drag, or a hover before an area exists) to the frame that shows it, read from
// the window's present serial.
namespace {

using namespace brivanta;
using Clock = std::chrono::steady_clock;

using bench::busy_view;
using bench::kHeight;
using bench::kWidth;

struct OpenCapture {
    std::unique_ptr<ui::App> app;
    ui::Window* window = nullptr;
    capture_window::CaptureWindowRoot* root = nullptr;
};

// The capture window on screen with its first frame presented; an error text when it cannot be.
const char* open_capture(OpenCapture& out, bool with_area = true) {
    if (!core::Environment::from_process().display) return "needs an X display (run under scripts/with-display)";
    auto app = ui::App::create();
    if (!app) return "no UI application";
    out.app = std::move(*app);
    ui::WindowOptions options;
    options.bounds = {0, 0, static_cast<std::int32_t>(kWidth), static_cast<std::int32_t>(kHeight)};
    options.kind = ui::WindowKind::overlay;
    options.frameless = true;
    options.topmost = true;
    auto handle = out.app->open_window(options, [with_area](ui::Window& window) {
        return std::make_shared<capture_window::CaptureWindowRoot>(window, busy_view(with_area),
                                                                   capture_window::CaptureWindowServices{},
                                                                   core::DesktopRect{0, 0, kWidth, kHeight});
    });
    if (!handle) return "the window could not open";
    out.window = out.app->window(*handle);
    out.root = dynamic_cast<capture_window::CaptureWindowRoot*>(&out.window->root());
    if (!out.window->present_first(options.bounds, 10'000)) return "the window never showed";
    return nullptr;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

void report(benchmark::State& state, const std::vector<double>& ms) {
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["p99_ms"] = percentile(ms, 0.99);
}

// Whole frames, each after `change` (given the frame's number) changed the view: build, layout,
// paint and present.
void time_frames(benchmark::State& state, const std::function<void(capture_view::CaptureView&, std::uint32_t)>& change) {
    OpenCapture capture;
    if (const char* failed = open_capture(capture)) {
        state.SkipWithError(failed);
        return;
    }
    auto& view = capture.root->view();
    const platform::PhysicalRect bounds{0, 0, static_cast<std::int32_t>(kWidth), static_cast<std::int32_t>(kHeight)};
    std::vector<double> ms;
    std::uint32_t step = 0;
    for (auto _ : state) {
        change(view, step++);
        const auto start = Clock::now();
        auto drawn = capture.window->present_first(bounds, 1'000);
        benchmark::DoNotOptimize(drawn);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    report(state, ms);
}

// One whole frame (the frozen desktop, dimming, the area rendered with its annotations, frame,
// handles, bars) with the selection one pixel further each time.
void BM_CaptureWindowFrameMovingSelection(benchmark::State& state) {
    time_frames(state, [](capture_view::CaptureView& view, std::uint32_t step) {
        capture_view::set_selection(view, image::PixelRect{200 + step % 100, 150 + step % 50, 1400, 800});
    });
}
BENCHMARK(BM_CaptureWindowFrameMovingSelection)->Unit(benchmark::kMillisecond)->Iterations(200);

// One whole frame while a new rectangle is drawn over the 100 annotations, its corner one pixel
// further each time: the drawn object is the scene's top layer, the 100 below it stay.
void BM_CaptureWindowFrameDrawingStep(benchmark::State& state) {
    time_frames(state, [](capture_view::CaptureView& view, std::uint32_t step) {
        // Choosing the tool commits a pending drawing: only before the first one.
        if (step == 0) view.editing.apply(annotation::editor_set_tool, annotation::Tool::Rectangle);
        // A new drawing from the same corner each time, as a press and one move start it.
        view.editing.apply(annotation::editor_begin_drawing, {400, 300}, false);
        view.editing.apply(annotation::editor_pointer_move, {600.0f + static_cast<float>(step % 200), 450});
    });
}
BENCHMARK(BM_CaptureWindowFrameDrawingStep)->Unit(benchmark::kMillisecond)->Iterations(200);

// One whole frame while the 51st of the 100 annotations, under the 49 drawn after it, is dragged a
// pixel further each time: the layers below and above it stay composed.
void BM_CaptureWindowFrameDraggingMiddleObject(benchmark::State& state) {
    time_frames(state, [](capture_view::CaptureView& view, std::uint32_t step) {
        const auto& entry = view.editing.editor().document.entries[50];
        auto moved = entry.object;
        for (auto& point : moved.points) point.x += step % 2 == 0 ? 1.0f : -1.0f;
        view.editing.apply(annotation::document_replace_object, entry.id, std::move(moved));
    });
}
BENCHMARK(BM_CaptureWindowFrameDraggingMiddleObject)->Unit(benchmark::kMillisecond)->Iterations(200);

// XTest motions between `from_x` and `to_x` on row `y`, each timed to the frame that shows it
// (the present serial moves): with the left button held, a drag of the area's right edge; without
// it, the hover frame and the magnifier following the pointer before an area exists.
void time_motions_to_present(benchmark::State& state, bool with_area, bool held, std::int16_t from_x,
                             std::int16_t to_x, std::int16_t y) {
    OpenCapture capture;
    if (const char* failed = open_capture(capture, with_area)) {
        state.SkipWithError(failed);
        return;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto fake = [&](std::uint8_t type, std::uint8_t detail, std::int16_t x, std::int16_t y_at) {
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, root, x, y_at, 0);
        xcb_flush(c);
    };
    // Wait until the window has processed what was sent: a new frame, or 200 ms.
    const auto pump_until_presented = [&](std::uint64_t before) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(200);
        while (capture.window->present_serial() == before && Clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    };
    fake(XCB_MOTION_NOTIFY, 0, from_x, y);
    pump_until_presented(capture.window->present_serial());
    if (held) {
        fake(XCB_BUTTON_PRESS, 1, from_x, y);
        pump_until_presented(capture.window->present_serial());
    }
    std::vector<double> ms;
    std::int16_t x = from_x;
    for (auto _ : state) {
        x = x == from_x ? to_x : from_x;
        const auto before = capture.window->present_serial();
        const auto start = Clock::now();
        fake(XCB_MOTION_NOTIFY, 0, x, y);
        pump_until_presented(before);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    if (held) fake(XCB_BUTTON_RELEASE, 1, x, y);
    xcb_disconnect(c);
    report(state, ms);
}

// A held left button dragging the area's right edge, to the frame that shows the new area.
void BM_CaptureWindowDragToPresent(benchmark::State& state) { time_motions_to_present(state, true, true, 1600, 1640, 500); }
BENCHMARK(BM_CaptureWindowDragToPresent)->Unit(benchmark::kMillisecond)->Iterations(200);

// The pointer moving before an area exists, to the frame whose hover frame and magnifier follow it.
void BM_CaptureWindowHoverToPresent(benchmark::State& state) { time_motions_to_present(state, false, false, 900, 940, 520); }
BENCHMARK(BM_CaptureWindowHoverToPresent)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
