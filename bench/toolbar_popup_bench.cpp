/*
 * Measures how long the capture bars take to reach a presented frame after a popup opens or the
 * width slider moves. Both benchmarks call open to build an app and a window around one shared
 * BarsView, change its popup state or dispatch input to the window, and then ask present_first for
 * a frame. The view builds its tree from that state in render, so a change made between two frames
 * shows up in the next one. Each iteration adds its own timing to a vector, which report turns
 * into the median and p95 counters.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <vector>

#include "core/environment.hpp"
#include "toolbar/capture_toolbar.hpp"
#include "toolbar/property_popups.hpp"
#include "ui/app.hpp"

// The capture window's bars at 1920 × 1080 with one property popup: opening a popup and one step of
// the width slider, each up to its first presented frame (targets: 16 ms and 8 ms at p95).
namespace {

using namespace brivanta;
using toolbar::PopupKind;

// The bars share their left edge and width. The first ends at y = 848 and the second starts at
// 856, which leaves a gap of 8 between them.
constexpr core::RectF kToolbar{560, 800, 704, 48};
constexpr core::RectF kPropertyBar{560, 856, 704, 48};

class BarsView final : public ui::View {
public:
    toolbar::PropertyPopupState popup;
    toolbar::PropertyPopupEvents events;

    BarsView() {
        popup.row.request = toolbar::measuring_request(toolbar::Tool::Rectangle, 0);
        popup.row.registry = std::make_shared<toolbar::ElementCentreRegistry>();
        popup.current_tool = popup.effective_tool = popup.parameter.tool = toolbar::Tool::Rectangle;
        popup.picker = toolbar::ColorPicker::create(toolbar::ColorTarget::Annotation, 0x5796FF, {}, {});
        // The row and the parameter events hold the same registry, so element positions recorded
        // through either pointer are found by the lookup in BM_WidthSliderStepToFrame.
        events.parameter.registry = popup.row.registry;
    }

    ui::Element render(ui::Window& window) override {
        toolbar::ToolbarViewState view;
        view.current_tool = toolbar::Tool::Rectangle;
        view.popup = popup.row.popup;
        // Copied on each render, so the parameter popup draws with the style the row holds at that
        // moment.
        popup.parameter.style = popup.row.style;
        const toolbar::ToolbarLayout layout{kToolbar, kPropertyBar, {0, 0, 1920, 1080}, false};
        auto root = ui::div()
                        .size(1920, 1080)
                        .bg(ui::rgb(0x404040))
                        .child(toolbar::render_primary_toolbar(view, kToolbar, {}))
                        .child(toolbar::render_property_toolbar(popup.row, events.row, kPropertyBar, false, 0));
        // Without an element, root stays the two bars alone. The point (700, 880) lies inside the
        // property bar.
        if (auto element = toolbar::render_property_popups(window, popup, events, layout, core::PointF{700, 880}))
            root = ui::Element(std::move(root).child(std::move(*element)));
        return root;
    }
};

// Sorts its own copy, so the caller's order stays as it was, and rounds the index down: 200 values
// at q = 0.95 give 189.05, hence index 189. It needs at least one value, because size() - 1 wraps
// around at zero.
double percentile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

struct Bench {
    std::unique_ptr<ui::App> app;
    std::shared_ptr<BarsView> view = std::make_shared<BarsView>();
    // Borrowed from app, so it must not be used once app is gone.
    ui::Window* window = nullptr;
    platform::PhysicalRect bounds{0, 0, 1920, 1080};
};

// On failure the state is already marked as skipped with its reason, and the caller has to return
// without entering the timing loop.
bool open(benchmark::State& state, Bench& b) {
    if (!core::Environment::from_process().display) {
        state.SkipWithError("needs an X display (run under scripts/with-display)");
        return false;
    }
    auto app = ui::App::create();
    if (!app) {
        state.SkipWithError(app.error().message().en.c_str());
        return false;
    }
    b.app = std::move(*app);
    ui::WindowOptions options;
    options.bounds = b.bounds;
    options.frameless = true;
    // The window gets a share of b.view, so the benchmark can change the popup state of the very
    // view that is being drawn.
    auto handle = b.app->open_window(options, [&b](ui::Window&) { return b.view; });
    if (!handle) {
        state.SkipWithError(handle.error().message().en.c_str());
        return false;
    }
    b.window = b.app->window(*handle);
    if (!b.window->present_first(b.bounds, 10'000)) {
        state.SkipWithError("the window never showed");
        return false;
    }
    return true;
}

double timed_frame(Bench& b) {
    const auto start = std::chrono::steady_clock::now();
    auto drawn = b.window->present_first(b.bounds, 1'000);
    benchmark::DoNotOptimize(drawn);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void report(benchmark::State& state, const std::vector<double>& frames) {
    state.counters["median_ms"] = percentile(frames, 0.5);
    state.counters["p95_ms"] = percentile(frames, 0.95);
}

// Each iteration closes the open popup, then opens the next kind and waits for its first frame.
void BM_PropertyPopupOpenToFrame(benchmark::State& state) {
    Bench b;
    if (!open(state, b)) return;
    constexpr std::array kKinds{PopupKind::Width, PopupKind::Colors, PopupKind::CustomColor, PopupKind::Angle,
                                PopupKind::Arrange};
    std::vector<double> frames;
    std::size_t next = 0;
    for (auto _ : state) {
        // The closing frame stays out of both timings: the framework's clock is paused, and
        // timed_frame starts its own clock after the next popup is set.
        state.PauseTiming();
        b.view->popup.row.popup = {};
        // Presenting the closed state first makes the timed frame an opening, not a switch from
        // one kind to another.
        if (!b.window->present_first(b.bounds, 1'000)) {
            state.SkipWithError("the window presented no frame");
            return;
        }
        // Iterations 0 to 4 go through the five kinds in order and iteration 5 starts over, so 200
        // iterations open each kind 40 times.
        b.view->popup.row.popup = {kKinds[next++ % kKinds.size()], 0};
        state.ResumeTiming();
        frames.push_back(timed_frame(b));
    }
    report(state, frames);
}
BENCHMARK(BM_PropertyPopupOpenToFrame)->Unit(benchmark::kMillisecond)->Iterations(200);

// One pointer move of a held width slider, up to the frame that shows the new value.
void BM_WidthSliderStepToFrame(benchmark::State& state) {
    Bench b;
    if (!open(state, b)) return;
    b.view->popup.row.popup = {PopupKind::Width, 0};
    if (!b.window->present_first(b.bounds, 1'000)) {
        state.SkipWithError("the window presented no frame");
        return;
    }
    // The lookup has to follow a frame with the popup open, since the slider ends are registered
    // when they are painted.
    const auto& registry = *b.view->popup.row.registry;
    const auto start = registry.find("parameter-slider-start");
    const auto end = registry.find("parameter-slider-end");
    if (!start || !end) {
        state.SkipWithError("the slider was not painted");
        return;
    }
    // The button stays down until the release after the loop, so each move in between is a drag.
    b.window->dispatch_input(ui::MouseDownEvent{ui::MouseButton::left, *start, {}, 1});
    std::vector<double> frames;
    int step = 0;
    for (auto _ : state) {
        // t runs from 0 to 0.98 in 50 steps and then jumps back to 0: step 25 gives 0.5, the
        // middle of the slider. Two moves in a row thus never ask for the same t.
        const float t = static_cast<float>(step++ % 50) / 50;
        // The clock starts before the move is dispatched, so input handling counts as well as
        // drawing, which timed_frame would leave out.
        const auto frame_start = std::chrono::steady_clock::now();
        b.window->dispatch_input(
            ui::MouseMoveEvent{{start->x + (end->x - start->x) * t, start->y}, ui::MouseButton::left, {}});
        auto drawn = b.window->present_first(b.bounds, 1'000);
        benchmark::DoNotOptimize(drawn);
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frame_start).count());
    }
    b.window->dispatch_input(ui::MouseUpEvent{ui::MouseButton::left, *start, {}, 1});
    report(state, frames);
}
BENCHMARK(BM_WidthSliderStepToFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
