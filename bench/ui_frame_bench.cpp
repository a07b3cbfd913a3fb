/*
 * Measures the steady cost of redrawing a toolbar at 1920 × 1080. The benchmark opens a frameless
 * window on a ToolbarView, waits until it has shown once, and then times repeated present_first
 * calls with the same bounds. The view builds its element tree afresh in each render and holds no
 * state that changes, so no input or state handling enters the figure. Without a display, an app
 * or a window the benchmark is skipped with an error text.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/environment.hpp"
#include "ui/app.hpp"

namespace {

using namespace brivanta::ui;

// A toolbar-like tree of 60 elements: 19 buttons of icon + label in a bar, over a full-screen
// backdrop, as the capture window's chrome builds it every frame.
class ToolbarView final : public View {
public:
    Element render(Window&) override {
        // Built on the first render and shared by the 19 buttons and by later frames, so making
        // the string does not count in each frame.
        static const auto icon = std::make_shared<const std::string>(
            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20'>"
            "<path d='M3 3h14v14H3z' fill='none' stroke='black' stroke-width='2'/></svg>");
        Element bar = div()
                          .flex_row()
                          .items(Align::center)
                          .gap(4)
                          .p(6)
                          .bg(rgb(0xFFFFFF))
                          .rounded(Corners::all(8))
                          .shadow({rgba(0x00000033), {0, 4}, 16, 0})
                          .shadow({rgba(0x0000001A), {0, 1}, 3, 0});
        for (int i = 0; i < 19; ++i) {
            // Moving bar into the call and assigning the result back adds a button without copying
            // those already there. After i = 2 it holds three.
            bar = std::move(bar).child(div()
                                           .flex_row()
                                           .items(Align::center)
                                           .gap(4)
                                           .padding(Edges::xy(8, 4))
                                           .rounded(Corners::all(4))
                                           .hover_bg(rgb(0xE8E8E8))
                                           .child(svg_icon(icon, 16, rgb(0x333333)))
                                           .child(text("工具" + std::to_string(i)).no_wrap()));
        }
        return div()
            .bg(rgba(0x00000040))
            .items(Align::end)
            .justify(Justify::center)
            .p(24)
            .child(std::move(bar));
    }
};

void BM_ToolbarFrame1080p(benchmark::State& state) {
    if (!brivanta::core::Environment::from_process().display) {
        state.SkipWithError("needs an X display (run under scripts/with-display)");
        return;
    }
    auto app = App::create();
    if (!app) {
        state.SkipWithError(app.error().message().en.c_str());
        return;
    }
    WindowOptions options;
    options.bounds = {0, 0, 1920, 1080};
    options.frameless = true;
    auto handle =
        (*app)->open_window(options, [](Window&) { return std::make_shared<ToolbarView>(); });
    if (!handle) {
        state.SkipWithError(handle.error().message().en.c_str());
        return;
    }
    // The reference comes from the app, which lives to the end of this function.
    Window& window = *(*app)->window(*handle);
    // Wait for the first exposed frame, then draw synchronously: build, layout, paint, present.
    if (!window.present_first(options.bounds, 10'000)) {
        state.SkipWithError("the window never showed");
        return;
    }
    for (auto _ : state) {
        auto drawn = window.present_first(options.bounds, 1'000);
        benchmark::DoNotOptimize(drawn);
    }
}
// Five repetitions are run and just their aggregates, such as mean and median, are printed.
BENCHMARK(BM_ToolbarFrame1080p)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
