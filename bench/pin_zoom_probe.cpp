// Times a wheel notch over a pin to the first frame the pin presents at its new size, as a second
// X client sees it (the pin's present size and serial properties). The pin is opened with
// `--pin-file IMAGE --at 0,0`; the pointer rests over its middle, and each run turns the wheel one
// notch, down (one coarse zoom step smaller) and up again in turn, then waits until the pin is
// quiet. Prints the median, p95 and slowest run. bench/pin_zoom.sh makes the image and the
// display. Usage: lumetra_pin_zoom_bench STUDIO IMAGE RUNS
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "pin_window_watch.hpp"
#include "platform/process.hpp"
#include "probe_stats.hpp"

using namespace brivanta;
using namespace std::chrono_literals;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: lumetra_pin_zoom_bench STUDIO IMAGE RUNS\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[3]));
    bench::PinWindowWatch watch;
    if (!watch.connected()) {
        std::fprintf(stderr, "needs an X display: run under scripts/with-display\n");
        return 2;
    }
    const auto data_dir =
        std::filesystem::temp_directory_path() / ("lumetra-pin-zoom-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data_dir);
    auto pin = platform::Process::spawn({argv[1],
                                         {"--pin-file", argv[2], "--at", "0,0"},
                                         {"BRIVANTA_DATA_DIR=" + data_dir.string()}});
    if (!pin) {
        std::fprintf(stderr, "the pin did not start: %s\n", pin.error().message().en.c_str());
        return 1;
    }
    std::vector<double> ms;
    const auto window = watch.wait_first_show(60s);
    if (!window) {
        std::fprintf(stderr, "no pin showed within 60 s\n");
    } else {
        const auto size = watch.present_size(*window);
        const auto [x, y] = watch.root_origin(*window);
        const auto middle = [](std::int16_t from, std::uint32_t side) {
            return static_cast<std::int16_t>(from + static_cast<std::int32_t>(side / 2));
        };
        watch.move_pointer(middle(x, size >> 16), middle(y, size & 0xFFFF));
        watch.wait_quiet(*window, 300ms, 5s);
        std::printf("pin of %s: %u x %u at %d,%d\n", argv[2], size >> 16, size & 0xFFFF, x, y);
        for (int run = 0; run < runs; ++run) {
            const auto before = watch.present_size(*window);
            const auto start = bench::PinWindowWatch::Clock::now();
            watch.wheel(run % 2 == 1);
            const auto presented = watch.wait_present_resized(*window, before, 10s);
            if (!presented) {
                std::fprintf(stderr, "run %d: no frame of a new size within 10 s\n", run + 1);
                break;
            }
            ms.push_back(std::chrono::duration<double, std::milli>(*presented - start).count());
            // Each notch on its own, as a user's separate turns of the wheel.
            watch.wait_quiet(*window, 150ms, 10s);
        }
    }
    if (!ms.empty()) {
        std::printf("wheel notch -> frame of the new size presented: median %.1f ms, p95 %.1f ms, "
                    "max %.1f ms (%zu runs)\n",
                    bench::percentile(ms, 0.5), bench::percentile(ms, 0.95),
                    bench::percentile(ms, 1.0), ms.size());
    }
    (void)pin->kill(SIGTERM);
    (void)pin->wait(5'000);
    std::error_code ignored;
    std::filesystem::remove_all(data_dir, ignored);
    return ms.size() == static_cast<std::size_t>(runs) ? 0 : 1;
}
