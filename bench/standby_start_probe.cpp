// Times a capture request in `lumetra-studio`, cold (a new process per request) and warm (a
// request to a pre-started `--capture-standby` process): from the request to the capture-started
// notice (WM_APP+11) the resident program gets, and to the first surface visible (its present
// serial written, as a second X client sees it). Each capture is then cancelled with Escape.
// Reports medians and p95 over RUNS requests, and the standby's memory while it waits (VmRSS and
// its peak VmHWM) and, once, how often its threads are woken over 10 s of waiting
// (/proc/<pid>/task/*/schedstat). Usage: lumetra_standby_start_bench STUDIO RUNS
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "capture/standby_channel.hpp"
#include "core/time.hpp"
#include "platform/process.hpp"
#include "present_watcher.hpp"
#include "probe_stats.hpp"
#include "standby_resident.hpp"

namespace {

using namespace brivanta;
using bench::percentile;
using bench::status_kib;
using bench::wake_ups;

constexpr auto kIdleCount = std::chrono::seconds(10);

constexpr std::uint64_t kInstanceToken = 0x5157;

struct Sample {
    double notice_ms = 0;
    double visible_ms = 0;
};

// Cancels the capture on its first surface as a user would; true once the process ended.
bool cancel_with_escape(platform::Process& capture) {
    for (int i = 0; i < 50; ++i) {
        (void)!std::system("xdotool key Escape");
        auto ended = capture.wait(100);
        if (ended && *ended) return true;
    }
    return false;
}

int fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    return 1;
}

void report(const char* name, const std::vector<Sample>& samples) {
    std::vector<double> notice, visible;
    for (const auto& sample : samples) {
        notice.push_back(sample.notice_ms);
        visible.push_back(sample.visible_ms);
    }
    std::printf("%-6s runs=%zu  request→capture-started median %.1f ms p95 %.1f ms   request→first surface visible median %.1f ms p95 %.1f ms\n",
                name, samples.size(), percentile(notice, 0.5), percentile(notice, 0.95), percentile(visible, 0.5),
                percentile(visible, 0.95));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s STUDIO RUNS\n", argv[0]);
        return 2;
    }
    const std::filesystem::path studio = std::filesystem::absolute(argv[1]);
    const int runs = std::stoi(argv[2]);
    const auto folder = bench::private_folder("lumetra-standby-bench");
    const auto& environment = folder.environment;
    auto resident = bench::stand_in_resident(kInstanceToken);
    if (!resident) {
        std::fprintf(stderr, "no resident window\n");
        return 1;
    }

    std::vector<Sample> cold, warm;
    std::vector<long> rss, peak;
    double idle_wake_ups = -1;
    for (int run = 0; run < runs; ++run) {
        // The watcher stamps the present on its own thread, while the notice is awaited here.
        std::int64_t visible = 0;
        std::optional<bench::PresentWatcher> watcher(std::in_place);
        std::thread watch([&] { visible = watcher->wait_present(); });
        const auto start = core::qpc_now();
        auto child = platform::Process::spawn({studio, {}, environment});
        const bool noticed = child && bench::wait_for_message(*resident, capture::kCaptureStartedMessage);
        const auto notice = core::qpc_now();
        watch.join();
        if (!noticed) return fail("cold start: no capture-started notice");
        if (visible == 0) return fail("cold start: the first surface never became visible");
        if (!cancel_with_escape(*child)) return fail("cold start: Escape did not end the capture");
        cold.push_back({core::qpc_elapsed_ms(start, notice), core::qpc_elapsed_ms(start, visible)});

        const std::int64_t token = 1000 + run;
        auto standby = platform::Process::spawn({studio,
                                                 {"--capture-standby", std::to_string(::getpid()),
                                                  std::to_string(resident->id()), std::to_string(token),
                                                  std::to_string(kInstanceToken)},
                                                 environment});
        if (!standby) return fail("the standby did not start");
        const auto ready = bench::wait_for_message(*resident, capture::kStandbyReadyMessage);
        if (!ready) return fail("the standby never reported ready");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        rss.push_back(status_kib(standby->pid(), "VmRSS:"));
        peak.push_back(status_kib(standby->pid(), "VmHWM:"));
        if (run == 0) {
            const auto before = wake_ups(standby->pid());
            std::this_thread::sleep_for(kIdleCount);
            idle_wake_ups = static_cast<double>(wake_ups(standby->pid()) - before) /
                            std::chrono::duration<double>(kIdleCount).count();
        }
        const capture::StandbyIdentity identity{kInstanceToken, static_cast<std::uint64_t>(token), resident->id(),
                                                static_cast<std::uint32_t>(::getpid()),
                                                static_cast<std::uint32_t>(standby->pid())};
        auto channel = capture::open_standby_channel(identity);
        if (!channel) return fail("the standby channel cannot be opened");
        watcher.emplace();
        std::int64_t shown = 0;
        watch = std::thread([&] { shown = watcher->wait_present(); });
        const auto request = core::qpc_now();
        if (!capture::publish_standby_request(*channel, identity, ready->lparam, {0, 0, request}, true)) {
            watch.join();
            return fail("the request was not published");
        }
        const bool started_notice = bench::wait_for_message(*resident, capture::kCaptureStartedMessage).has_value();
        const auto started = core::qpc_now();
        watch.join();
        if (!started_notice) return fail("warm: no capture-started notice");
        if (shown == 0) return fail("warm: the first surface never became visible");
        if (!cancel_with_escape(*standby)) return fail("warm: Escape did not end the capture");
        warm.push_back({core::qpc_elapsed_ms(request, started), core::qpc_elapsed_ms(request, shown)});
    }
    report("cold", cold);
    report("warm", warm);
    std::sort(rss.begin(), rss.end());
    std::sort(peak.begin(), peak.end());
    std::printf("standby waiting: VmRSS median %.1f MiB, peak VmHWM max %.1f MiB, %.2f wake-ups/s over %lld s\n",
                static_cast<double>(rss[rss.size() / 2]) / 1024.0, static_cast<double>(peak.back()) / 1024.0,
                idle_wake_ups, static_cast<long long>(kIdleCount.count()));
    std::filesystem::remove_all(folder.path);
    return 0;
}
