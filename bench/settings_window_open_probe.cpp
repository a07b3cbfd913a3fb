// Times the settings window as a user sees it open: from the start of `lumetra-studio --settings`
// (a whole new process) to its first frame on screen (its present serial written, as a second X
// client sees it), against the 200 ms a window may take before it feels slow. Each window is
// closed before the next run. Reports the median and p95 over RUNS starts.
// Usage: lumetra_settings_window_open_bench STUDIO RUNS
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/time.hpp"
#include "platform/process.hpp"
#include "present_watcher.hpp"
#include "probe_stats.hpp"

namespace {

using namespace brivanta;

constexpr double kTargetMs = 200;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s STUDIO RUNS\n", argv[0]);
        return 2;
    }
    const std::filesystem::path studio = std::filesystem::absolute(argv[1]);
    const int runs = std::max(1, std::atoi(argv[2]));
    const auto data_dir = std::filesystem::temp_directory_path() / ("lumetra-settings-open-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data_dir);
    std::filesystem::permissions(data_dir, std::filesystem::perms::owner_all);
    std::vector<double> samples;
    for (int run = 0; run < runs; ++run) {
        bench::PresentWatcher watcher;
        const std::int64_t started = core::qpc_now();
        auto process = platform::Process::spawn(
            {studio, {"--settings"}, {"BRIVANTA_DATA_DIR=" + data_dir.string(), "BRIVANTA_QA_NO_RESIDENT_NOTIFY=1"}});
        if (!process) {
            std::fprintf(stderr, "cannot start %s: %s\n", studio.c_str(), process.error().message().en.c_str());
            return 1;
        }
        const std::int64_t shown = watcher.wait_present();
        (void)process->kill(SIGTERM);
        (void)process->wait(5000);
        if (shown == 0) {
            std::fprintf(stderr, "run %d: no frame within 5 s\n", run);
            continue;
        }
        samples.push_back(core::qpc_elapsed_ms(started, shown));
    }
    std::filesystem::remove_all(data_dir);
    if (samples.empty()) return 1;
    const double median = bench::percentile(samples, 0.5);
    std::printf("settings window open to pixels: median %.1f ms, p95 %.1f ms over %zu runs (target %.0f ms: %s)\n",
                median, bench::percentile(samples, 0.95), samples.size(), kTargetMs,
                median <= kTargetMs ? "met" : "missed");
    return 0;
}
