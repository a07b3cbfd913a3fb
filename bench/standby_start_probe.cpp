// Times a capture request in `lumetra-studio`, cold (a new process per request) and warm (a
// request to a pre-started `--capture-standby` process), as the resident program sees it: from
// the request to the capture-started notice (WM_APP+11) and to the end of the process (the frozen
// desktop done). Reports medians and p95 over RUNS requests, and the standby's memory while it
// waits (VmRSS and its peak VmHWM). Usage: lumetra_standby_start_bench STUDIO RUNS
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "capture/standby_channel.hpp"
#include "capture/standby_controller.hpp"
#include "core/time.hpp"
#include "platform/message_window.hpp"
#include "platform/process.hpp"
#include "platform/window_system.hpp"

namespace {

using namespace brivanta;

constexpr std::uint64_t kInstanceToken = 0x5157;

struct Sample {
    double notice_ms = 0;
    double exit_ms = 0;
};

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

std::optional<platform::WindowMessage> wait_for(platform::MessageWindow& window, std::uint32_t message) {
    for (int i = 0; i < 150; ++i) {
        auto got = window.wait(100);
        if (got && *got && (*got)->message == message) return **got;
    }
    return std::nullopt;
}

long status_kib(int pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field)) return std::stol(line.substr(std::string(field).size()));
    }
    return -1;
}

int fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    return 1;
}

void report(const char* name, const std::vector<Sample>& samples) {
    std::vector<double> notice, ended;
    for (const auto& sample : samples) {
        notice.push_back(sample.notice_ms);
        ended.push_back(sample.exit_ms);
    }
    std::printf("%-6s runs=%zu  request→capture-started median %.1f ms p95 %.1f ms   request→frozen+exit median %.1f ms p95 %.1f ms\n",
                name, samples.size(), percentile(notice, 0.5), percentile(notice, 0.95), percentile(ended, 0.5),
                percentile(ended, 0.95));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s STUDIO RUNS\n", argv[0]);
        return 2;
    }
    const std::filesystem::path studio = std::filesystem::absolute(argv[1]);
    const int runs = std::stoi(argv[2]);
    char pattern[] = "/tmp/lumetra-standby-bench-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    const std::vector<std::string> environment = {"BRIVANTA_DATA_DIR=" + folder.string(),
                                                  "XDG_RUNTIME_DIR=" + folder.string()};
    auto resident = platform::MessageWindow::create({"Brivanta.MVP.Window", "bench resident"});
    if (!resident || !platform::window_system().set_window_property(resident->id(), capture::kResidentTokenProperty,
                                                                    kInstanceToken)) {
        std::fprintf(stderr, "no resident window\n");
        return 1;
    }

    std::vector<Sample> cold, warm;
    std::vector<long> rss, peak;
    for (int run = 0; run < runs; ++run) {
        const auto start = core::qpc_now();
        auto child = platform::Process::spawn({studio, {}, environment});
        if (!child || !wait_for(*resident, capture::kCaptureStartedMessage)) return fail("cold start: no capture-started notice");
        const auto notice = core::qpc_now();
        (void)child->wait(std::nullopt);
        cold.push_back({core::qpc_elapsed_ms(start, notice), core::qpc_elapsed_ms(start, core::qpc_now())});

        const std::int64_t token = 1000 + run;
        auto standby = platform::Process::spawn({studio,
                                                 {"--capture-standby", std::to_string(::getpid()),
                                                  std::to_string(resident->id()), std::to_string(token),
                                                  std::to_string(kInstanceToken)},
                                                 environment});
        if (!standby) return fail("the standby did not start");
        const auto ready = wait_for(*resident, capture::kStandbyReadyMessage);
        if (!ready) return fail("the standby never reported ready");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        rss.push_back(status_kib(standby->pid(), "VmRSS:"));
        peak.push_back(status_kib(standby->pid(), "VmHWM:"));
        const capture::StandbyIdentity identity{kInstanceToken, static_cast<std::uint64_t>(token), resident->id(),
                                                static_cast<std::uint32_t>(::getpid()),
                                                static_cast<std::uint32_t>(standby->pid())};
        auto channel = capture::open_standby_channel(identity);
        if (!channel) return fail("the standby channel cannot be opened");
        const auto request = core::qpc_now();
        if (!capture::publish_standby_request(*channel, identity, ready->lparam, {0, 0, request}, true)) {
            return fail("the request was not published");
        }
        if (!wait_for(*resident, capture::kCaptureStartedMessage)) return fail("warm: no capture-started notice");
        const auto started = core::qpc_now();
        (void)standby->wait(std::nullopt);
        warm.push_back({core::qpc_elapsed_ms(request, started), core::qpc_elapsed_ms(request, core::qpc_now())});
    }
    report("cold", cold);
    report("warm", warm);
    std::sort(rss.begin(), rss.end());
    std::sort(peak.begin(), peak.end());
    std::printf("standby waiting: VmRSS median %.1f MiB, peak VmHWM max %.1f MiB\n",
                static_cast<double>(rss[rss.size() / 2]) / 1024.0, static_cast<double>(peak.back()) / 1024.0);
    std::filesystem::remove_all(folder);
    return 0;
}
