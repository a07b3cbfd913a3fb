// recording_start_probe [RUNS] [DELAY]: the record button as a user presses it, run RUNS times
// (default 10) with a start delay of DELAY seconds (default 3) in a real recording window on
// the live display: for each run the time from the end of the countdown (the press plus the
// delay) to the first recorded frame (the recorder's first completed read of the region), and from
// the press to that frame. Prints both as p50 / p95 / max in milliseconds. Run it under
// scripts/with-display (bench/recording_start.sh does).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "recording_window/recording_window.hpp"
#include "ui/app.hpp"
#include "ui/executor.hpp"

namespace {

using namespace brivanta;
using Clock = std::chrono::steady_clock;

// The live frames, with the time the first read of a take completed.
struct FirstFrame {
    // Steady-clock ticks of the first completed read, or 0 while there is none. Atomic because the
    // frame source writes it and the UI timer polls it, possibly from different threads.
    std::atomic<std::int64_t> at{0};
};

// Passes each read on to the wrapped source and stamps the shared FirstFrame when one succeeds.
// The stamp is shared so that it stays readable after the source, which the window's factory
// callback makes, is gone.
class StampedFrames final : public recording::FrameSource {
public:
    StampedFrames(std::unique_ptr<recording::FrameSource> inner, std::shared_ptr<FirstFrame> first)
        : inner_(std::move(inner)), first_(std::move(first)) {}
    core::Result<void> read(std::vector<std::uint8_t>& bgra) override {
        auto read = inner_->read(bgra);
        std::int64_t none = 0;
        // Only the exchange from 0 succeeds, so later reads leave the first stamp alone and a
        // failed read leaves none. The clock is read after the inner read returns, so the time
        // spent getting the frame is included.
        if (read) first_->at.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
        return read;
    }

private:
    std::unique_ptr<recording::FrameSource> inner_;
    std::shared_ptr<FirstFrame> first_;
};

// Nearest rank on a sorted copy; `values` must not be empty, since size() - 1 would wrap. With 10
// samples, p 0.5 gives 0.5 * 9 + 0.5 = 5, the sixth smallest, and p 0.95 gives 9.05, cut to 9, the
// largest.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

} // namespace

// Works as a chain of UI timers: next_run presses record, a 2 ms poll waits for the stamp, a 500
// ms timer stops the take, a 20 ms poll waits for its end, and next_run follows again.
int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    const int delay = argc > 2 ? std::atoi(argv[2]) : 3;
    const auto dir = std::filesystem::temp_directory_path() /
                     fmt::format("lumetra-recording-start-{}", ::getpid());
    std::filesystem::create_directories(dir);
    {
        // Doubled braces are literal in fmt, so a delay of 3 writes {"delay":3}.
        const std::string options = fmt::format(R"({{"delay":{}}})", delay);
        std::FILE* f = std::fopen((dir / "recording.json").c_str(), "w");
        std::fwrite(options.data(), 1, options.size(), f);
        std::fclose(f);
    }
    auto app = ui::App::create();
    if (!app) return 2;
    auto first = std::make_shared<FirstFrame>();
    std::vector<double> after_countdown, after_press;
    ui::WindowHandle window;
    ui::Task step;
    Clock::time_point pressed;
    int failures = 0;
    // Lives in main because the start callback returns before the timers that call it fire.
    std::function<void()> next_run;
    (*app)->run([&](ui::App& running) {
        // The report at the end prints 1280x720 as fixed text, so change both together.
        recording_window::RecordingWindowStart start{{200, 150, 1280, 720}, dir, {}, {}};
        start.frames =
            [first, live = recording::live_region_frames()](
                const core::DesktopRect& region, std::uint32_t w,
                std::uint32_t h) -> core::Result<std::unique_ptr<recording::FrameSource>> {
            BRIVANTA_TRY(auto frames, live(region, w, h));
            return std::unique_ptr<recording::FrameSource>(
                std::make_unique<StampedFrames>(std::move(frames), first));
        };
        auto opened = recording_window::open_recording_window(running, std::move(start));
        if (!opened) {
            std::fprintf(stderr, "%s\n", opened.error().message().en.c_str());
            running.quit();
            return;
        }
        window = *opened;
        next_run = [&] {
            // Samples and failures together count the finished runs: 8 samples and 2 failures end
            // a probe of 10.
            if (static_cast<int>(after_press.size()) + failures >= runs) {
                (void)running.close_window(window);
                running.quit();
                return;
            }
            // Cleared before the press; the last take's stamp would otherwise pass for this run's
            // frame at the first poll.
            first->at = 0;
            pressed = Clock::now();
            (void)recording_window::click_recording_control(running, window, "rec-record");
            step = ui::timer_repeat(2, [&] {
                const auto at = first->at.load();
                if (at == 0) {
                    // With a delay of 3 a run is given up 13 s after the press, and adds a failure
                    // but no sample.
                    if (Clock::now() - pressed > std::chrono::seconds(delay + 10)) {
                        ++failures;
                        step.cancel();
                        ui::post_to_ui(next_run);
                    }
                    return;
                }
                step.cancel();
                const Clock::time_point frame{Clock::duration(at)};
                const auto ms = [](Clock::duration d) {
                    return std::chrono::duration<double, std::milli>(d).count();
                };
                after_press.push_back(ms(frame - pressed));
                // A frame 3,040 ms after the press with a delay of 3 counts as 40 ms here; one
                // before the countdown's end would come out negative.
                after_countdown.push_back(ms(frame - (pressed + std::chrono::seconds(delay))));
                // Half a second of take, stopped; once it is written, discard it and go again.
                step = ui::timer_once(500, [&] {
                    (void)recording_window::click_recording_control(running, window, "rec-record");
                    step = ui::timer_repeat(20, [&] {
                        auto probe = recording_window::recording_window_probe(running, window);
                        if (probe && probe->phase == recording_window::WindowPhase::ready) {
                            // The take failed: say why and go on.
                            std::fprintf(stderr, "%s\n",
                                         probe->status.value_or("the take failed").c_str());
                            ++failures;
                            // Takes back the samples pushed when the first frame came, so this run
                            // counts once, as a failure, and both vectors stay the same length.
                            after_press.pop_back();
                            after_countdown.pop_back();
                            step.cancel();
                            step = ui::timer_once(300, next_run);
                            return;
                        }
                        // Any other phase, or no probe, keeps the 20 ms poll going.
                        if (!probe || probe->phase != recording_window::WindowPhase::finished)
                            return;
                        step.cancel();
                        (void)recording_window::click_recording_control(running, window,
                                                                        "preview-rerecord");
                        step = ui::timer_once(300, next_run);
                    });
                });
            });
        };
        step = ui::timer_once(500, next_run);
    });
    std::filesystem::remove_all(dir);
    // percentile and the max_element dereferences below need at least one sample.
    if (after_press.empty()) {
        std::fprintf(stderr, "no run recorded a frame (%d failed)\n", failures);
        return 1;
    }
    std::printf("runs %zu (failed %d), delay %d s, region 1280x720\n", after_press.size(), failures,
                delay);
    std::printf("countdown end -> first frame  p50 %.1f  p95 %.1f  max %.1f ms\n",
                percentile(after_countdown, 0.5), percentile(after_countdown, 0.95),
                *std::max_element(after_countdown.begin(), after_countdown.end()));
    std::printf("press -> first frame          p50 %.1f  p95 %.1f  max %.1f ms\n",
                percentile(after_press, 0.5), percentile(after_press, 0.95),
                *std::max_element(after_press.begin(), after_press.end()));
    return 0;
}
