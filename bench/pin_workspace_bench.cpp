/*
 * Times four operations with Google Benchmark: listing a workspace of 1,000 pins, committing a
 * single pin edit, and adjusting and resampling a 3840 × 2160 image. The two storage benchmarks
 * each make a scratch folder, fill it through fill_rows and then reach it only by its path, so
 * opening the store is part of what is timed. The two pixel benchmarks build their input with
 * noise_image and need no folder. Setup stands before the state loop and so stays out of the
 * measured time.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "pin/content/pin_adjustments.hpp"
#include "pin/content/plane_resampler.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/pin_tables.hpp"
#include "pin/workspace/record_updates.hpp"
#include "pin/workspace/workspace_rows.hpp"
#include "pin/workspace/workspace_store.hpp"

namespace {

using namespace brivanta;
using namespace brivanta::pin;

// A private folder removed at the end of the benchmark.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumetra-bench-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so the pattern is a mutable string and
        // holds the folder's real name only after the call.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // The error_code overload reports a failed removal through its argument instead of
        // throwing, which in a destructor would end the program.
        std::filesystem::remove_all(path, ignored);
    }
};

WirePin bench_pin(int index) {
    WirePin pin;
    pin.id = new_workspace_id("pin");
    pin.group_id = "0";
    pin.title = "pin " + std::to_string(index);
    pin.status = std::string(kPinStatusActive);
    pin.placement = {.x = index, .y = index, .width = 640, .height = 480};
    pin.image_file = "20250102-030405-" + std::to_string(index + 2) + ".png";
    pin.updated_ms = now_unix_ms();
    return pin;
}

// 1,000 records written straight into the rows (the workspace's own limit is 70 records; the
// listing must stay fast far beyond it).
void fill_rows(const std::filesystem::path& root, int count) {
    auto database = create_pin_schema(root);
    auto transaction = Transaction::begin(*database, TransactionMode::write);
    WireWorkspace workspace;
    workspace.groups = {{"0", "默认"}};
    workspace.current_group = "0";
    for (int i = 0; i < count; ++i) workspace.pins.push_back(bench_pin(i));
    // A failed save skips the commit, and either failure aborts, so no benchmark goes on to time a
    // partly filled workspace.
    if (!save_pin_workspace_rows(*transaction, workspace) || !transaction->commit()) std::abort();
}

void BM_ListWorkspaceOf1000Pins(benchmark::State& state) {
    ScratchFolder folder;
    fill_rows(folder.path, 1000);
    for (auto _ : state) {
        auto summary = open_and_load_pin_summaries(folder.path);
        if (!summary || summary->pins.size() != 1000) state.SkipWithError("listing failed");
        benchmark::DoNotOptimize(summary);
    }
}
BENCHMARK(BM_ListWorkspaceOf1000Pins)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// One targeted edit: its own connection, one immediate transaction, a durable (FULL) commit.
void BM_CommitOnePinEdit(benchmark::State& state) {
    ScratchFolder folder;
    fill_rows(folder.path, 20);
    auto workspace = open_and_load_pin_summaries(folder.path);
    const std::string id = workspace->pins.at(3).record.id;
    bool locked = false;
    for (auto _ : state) {
        // Flipping the flag makes each write differ from the one before: true, false, true and so
        // on.
        locked = !locked;
        if (!write_pin_interactive_state(folder.path, id, locked, false)) state.SkipWithError("edit failed");
    }
}
BENCHMARK(BM_CommitOnePinEdit)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();

image::BgraImage noise_image(std::uint32_t width, std::uint32_t height) {
    image::BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    std::uint32_t noise = 1;
    for (auto& byte : image.pixels) {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The top byte is
        // taken because the low bits of such a generator repeat after short cycles; the fixed seed
        // gives the same image on every run.
        noise = noise * 1664525 + 1013904223;
        byte = static_cast<std::uint8_t>(noise >> 24);
    }
    return image;
}

void BM_Adjust4KPin(benchmark::State& state) {
    const auto base = noise_image(3840, 2160);
    const WireAdjustments adjustments{.turns = 1, .flip_x = true, .flip_y = false, .grayscale = false, .invert = true, .brightness = 20};
    // Argument 0: every core; 1: one worker, the cost of the pass itself.
    const int all = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    // hardware_concurrency may return 0 when the count is unknown, so `all` is at least 1. With 8
    // reported, argument 0 gives 8 workers and argument 1 gives one.
    const int workers = state.range(0) == 0 ? all : static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(adjust_pin_pixels(base, adjustments, workers));
}
BENCHMARK(BM_Adjust4KPin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_Resample4KTo1080p(benchmark::State& state) {
    const auto base = noise_image(3840, 2160);
    const PlaneSource source{{{base.pixels, 0, 0, 3840, 2160}}, {0, 0, 3840, 2160}, std::nullopt, std::nullopt};
    // The 0.5 factors match 1920 / 3840 and 1080 / 2160, so change them together with the sizes.
    const render::OutputProjection projection{{0, 0, 3840, 2160}, 0.0f, 0.0f, 1920, 1080, 0.5f, 0.5f};
    // Argument 0: the worker count the resampler picks; 1: one worker.
    for (auto _ : state) {
        benchmark::DoNotOptimize(state.range(0) == 0 ? resample_plane_source(source, projection)
                                                     : resample_plane_source(source, projection, 1));
    }
}
BENCHMARK(BM_Resample4KTo1080p)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
