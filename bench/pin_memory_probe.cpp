// The memory a pin costs, as a second process sees it:
//   idle: a `lumetra-studio --pin-file IMAGE` process showing its pin, settled and then idle for
//     5 s: VmRSS (and its anonymous and file-backed parts, the peak VmHWM);
//   cycles: the resident program `lumetra --tray` gets CYCLES pin requests (the mailbox's
//     "LMPQ" pin-file request, as another process sends them), one after the other; each pin is
//     waited for until it shows, closed as the window manager's close button does, and waited
//     for until its process ended. The resident's VmRSS and the pin workspace's bytes on disk
//     (the "pin-workspace" folder and the library database) are taken after WARM cycles and
//     again at the end, and the growth printed, with the resident's VmRSS every tenth of the way.
// Needs a tray host on the display; bench/pin_memory.sh provides it and the image.
// Usage: lumetra_pin_memory_bench LUMETRA STUDIO IMAGE CYCLES [WARM]
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/environment.hpp"
#include "pin_window_watch.hpp"
#include "platform/process.hpp"
#include "platform/runtime_dir.hpp"
#include "probe_stats.hpp"
#include "mailbox/mailbox_wire.hpp"
#include "resident/tray_request.hpp"

using namespace brivanta;
using namespace std::chrono_literals;

namespace {

double mib(long kib) { return static_cast<double>(kib) / 1024.0; }

// The pin workspace's bytes on disk: every file below "pin-workspace" and the library database
// with its journal files.
std::uintmax_t workspace_bytes(const std::filesystem::path& data_dir) {
    std::uintmax_t total = 0;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(data_dir / "pin-workspace", error)) {
        if (entry.is_regular_file(error)) total += entry.file_size(error);
    }
    for (const auto& entry : std::filesystem::directory_iterator(data_dir, error)) {
        if (entry.is_regular_file(error) &&
            entry.path().filename().string().starts_with("library.sqlite3")) {
            total += entry.file_size(error);
        }
    }
    return total;
}

// Whether the process has ended (gone, or a zombie its parent has not reaped yet).
bool process_ended(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z';
}

bool wait_ended(int pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!process_ended(pid)) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Closes a shown pin and waits for its process to end.
bool close_pin(bench::PinWindowWatch& watch, xcb_window_t window) {
    const int pid = watch.window_pid(window);
    watch.request_close(window);
    return watch.wait_destroyed(window, 10s) && (pid <= 0 || wait_ended(pid, 10s));
}

int measure_idle(bench::PinWindowWatch& watch, const char* studio, const char* image,
                 const std::filesystem::path& data_dir) {
    std::filesystem::create_directories(data_dir / "idle");
    auto pin = platform::Process::spawn(
        {studio, {"--pin-file", image}, {"BRIVANTA_DATA_DIR=" + (data_dir / "idle").string()}});
    if (!pin) {
        std::fprintf(stderr, "the pin did not start: %s\n", pin.error().message().en.c_str());
        return 1;
    }
    const auto window = watch.wait_first_show(20s);
    if (!window) {
        std::fprintf(stderr, "no pin showed within 20 s\n");
        (void)pin->kill();
        return 1;
    }
    watch.wait_quiet(*window, 500ms, 5s);
    std::this_thread::sleep_for(5s);
    const int pid = pin->pid();
    std::printf("idle pin process (%s): VmRSS %.1f MiB (anonymous %.1f, files %.1f, shared memory "
                "%.1f), VmHWM %.1f MiB\n",
                image, mib(bench::status_kib(pid, "VmRSS:")),
                mib(bench::status_kib(pid, "RssAnon:")), mib(bench::status_kib(pid, "RssFile:")),
                mib(bench::status_kib(pid, "RssShmem:")), mib(bench::status_kib(pid, "VmHWM:")));
    if (!close_pin(watch, *window)) {
        std::fprintf(stderr, "the idle pin did not close\n");
        (void)pin->kill();
        return 1;
    }
    (void)pin->wait(5'000);
    return 0;
}

struct Footprint {
    long rss_kib = 0;
    long anon_kib = 0;
    std::uintmax_t workspace = 0;
};

Footprint footprint(int resident, const std::filesystem::path& data_dir) {
    return {bench::status_kib(resident, "VmRSS:"), bench::status_kib(resident, "RssAnon:"),
            workspace_bytes(data_dir)};
}

int measure_cycles(bench::PinWindowWatch& watch, const char* lumetra, const char* image,
                   const std::filesystem::path& data_dir, int cycles, int warm) {
    const auto resident_dir = data_dir / "resident";
    std::filesystem::create_directories(resident_dir);
    auto resident = platform::Process::spawn(
        {lumetra,
         {"--tray"},
         {"BRIVANTA_DATA_DIR=" + resident_dir.string(), "BRIVANTA_QA_NO_RESIDENT_NOTIFY=1"}});
    if (!resident) {
        std::fprintf(stderr, "lumetra did not start: %s\n", resident.error().message().en.c_str());
        return 1;
    }
    auto environment = core::Environment::from_process();
    auto runtime = platform::resolve_runtime_dir(platform::runtime_dir_inputs(environment));
    const auto request = mailbox::encode_copy_data(
        resident::kPinRequestTag,
        resident::encode_tray_request(
            {resident::TrayRequest::Kind::pin_file, std::filesystem::absolute(image).string()}));
    const auto cycle = [&](int number) {
        // The mailbox answers once the request is queued; the resident may still be starting.
        for (int attempt = 0; attempt < 200; ++attempt) {
            auto sent = runtime ? mailbox::send_to_resident(*runtime, request, 2'000)
                                : core::Result<bool>(false);
            if (sent && *sent) break;
            if (attempt == 199) {
                std::fprintf(stderr, "cycle %d: the resident took no pin request\n", number);
                return false;
            }
            std::this_thread::sleep_for(50ms);
        }
        const auto window = watch.wait_first_show(20s);
        if (!window) {
            std::fprintf(stderr, "cycle %d: no pin showed within 20 s\n", number);
            return false;
        }
        if (!close_pin(watch, *window)) {
            std::fprintf(stderr, "cycle %d: the pin did not close\n", number);
            return false;
        }
        return true;
    };
    bool ok = true;
    for (int i = 0; ok && i < warm; ++i)
        ok = cycle(i + 1);
    // Let the resident reap the last pin and settle before the first reading.
    std::this_thread::sleep_for(2s);
    const auto start = footprint(resident->pid(), resident_dir);
    std::printf(
        "after %d warm-up cycles: resident VmRSS %.1f MiB (anonymous %.1f), workspace %ju bytes\n",
        warm, mib(start.rss_kib), mib(start.anon_kib), start.workspace);
    const auto began = std::chrono::steady_clock::now();
    int done = 0;
    for (; ok && done < cycles; ++done) {
        ok = cycle(warm + done + 1);
        if (ok && cycles >= 10 && (done + 1) % (cycles / 10) == 0) {
            const auto now = footprint(resident->pid(), resident_dir);
            std::printf(
                "  %5d cycles: resident VmRSS %.1f MiB (anonymous %.1f), workspace %ju bytes\n",
                done + 1, mib(now.rss_kib), mib(now.anon_kib), now.workspace);
        }
    }
    std::this_thread::sleep_for(2s);
    const auto end = footprint(resident->pid(), resident_dir);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("%d open/close cycles in %.0f s: resident VmRSS %+.2f MiB (anonymous %+.2f), "
                "workspace %+.2f MiB\n",
                done, seconds, mib(end.rss_kib - start.rss_kib), mib(end.anon_kib - start.anon_kib),
                (static_cast<double>(end.workspace) - static_cast<double>(start.workspace)) /
                    1048576.0);
    (void)platform::Process::spawn(
        {lumetra, {"--exit"}, {"BRIVANTA_DATA_DIR=" + resident_dir.string()}});
    if (!resident->wait(25'000).value_or(std::nullopt)) (void)resident->kill();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr,
                     "usage: lumetra_pin_memory_bench LUMETRA STUDIO IMAGE CYCLES [WARM]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::PinWindowWatch watch;
    if (!watch.connected()) {
        std::fprintf(stderr, "needs an X display: run under scripts/with-display\n");
        return 2;
    }
    const int cycles = std::max(0, std::atoi(argv[4]));
    const int warm = argc == 6 ? std::max(0, std::atoi(argv[5])) : 30;
    const auto data_dir = std::filesystem::temp_directory_path() /
                          ("lumetra-pin-memory-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data_dir);
    int status = measure_idle(watch, argv[2], argv[3], data_dir);
    if (status == 0 && cycles > 0)
        status = measure_cycles(watch, argv[1], argv[3], data_dir, cycles, warm);
    std::error_code ignored;
    std::filesystem::remove_all(data_dir, ignored);
    return status;
}
