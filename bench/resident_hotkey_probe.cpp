// Times the road a user feels: a Ctrl+1 key press (XTest, as a keyboard would) through the
// resident program's global hotkey and its warm standby worker to the first surface visible (its
// present serial written, as a second X client sees it); each capture is then cancelled with
// Escape and the next run waits for the fresh standby. Before that, the memory (VmRSS) of the idle
// resident and of its waiting standby worker, and how often their threads are woken
// (/proc/<pid>/task/*/schedstat) over IDLE seconds.
// Needs a tray host on the display. Usage: lumetra_resident_hotkey_bench LUMETRA RUNS IDLE
#include <unistd.h>

#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/time.hpp"
#include "platform/process.hpp"
#include "platform/window_lookup.hpp"
#include "platform/window_system.hpp"
#include "present_watcher.hpp"
#include "probe_stats.hpp"

namespace {

using namespace brivanta;
using bench::percentile;
using bench::status_kib;
using bench::wake_ups;
using namespace std::chrono_literals;

// The token of the ready standby worker, or none.
std::optional<std::uint64_t> ready_standby() {
    const auto window = platform::find_window_by_class("Brivanta.Capture.Standby");
    if (!window || !window->has_value()) return std::nullopt;
    auto& windows = platform::window_system();
    if (windows.get_window_property(**window, "Brivanta.Standby.Ready").value_or(0) != 1) return std::nullopt;
    return windows.get_window_property(**window, "Brivanta.Standby.Token").value_or(0);
}

std::optional<std::uint64_t> wait_for_standby(std::optional<std::uint64_t> other_than) {
    for (int i = 0; i < 600; ++i) {
        if (auto token = ready_standby(); token && token != other_than) return token;
        std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
}

// Presses and releases Ctrl+1 through XTest.
class KeyPresser {
public:
    KeyPresser() : c_(xcb_connect(nullptr, nullptr)) {
        const auto* setup = xcb_get_setup(c_);
        root_ = xcb_setup_roots_iterator(setup).data->root;
        const auto first = setup->min_keycode;
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - first + 1);
        auto* map = xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, first, count), nullptr);
        const auto* syms = xcb_get_keyboard_mapping_keysyms(map);
        for (int k = 0; k < count; ++k) {
            for (int s = 0; s < map->keysyms_per_keycode; ++s) {
                const auto sym = syms[k * map->keysyms_per_keycode + s];
                if (sym == 0xffe3 && !control_) control_ = static_cast<xcb_keycode_t>(first + k);
                if (sym == '1' && !one_) one_ = static_cast<xcb_keycode_t>(first + k);
                if (sym == 0xff1b && !escape_) escape_ = static_cast<xcb_keycode_t>(first + k);
            }
        }
        std::free(map);
    }
    ~KeyPresser() { xcb_disconnect(c_); }
    bool ready() const { return control_ && one_ && escape_; }

    void press_ctrl_one() {
        key(control_, true);
        key(one_, true);
        key(one_, false);
        key(control_, false);
        xcb_flush(c_);
    }
    void press_escape() {
        key(escape_, true);
        key(escape_, false);
        xcb_flush(c_);
    }

private:
    void key(xcb_keycode_t code, bool down) {
        xcb_test_fake_input(c_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
    }
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_keycode_t control_ = 0, one_ = 0, escape_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: lumetra_resident_hotkey_bench LUMETRA RUNS IDLE_SECONDS\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[2]));
    const int idle_seconds = std::max(1, std::atoi(argv[3]));
    const auto data_dir = std::filesystem::temp_directory_path() / ("lumetra-resident-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data_dir);
    auto resident = platform::Process::spawn(
        {argv[1], {"--tray"}, {"BRIVANTA_DATA_DIR=" + data_dir.string(), "BRIVANTA_QA_NO_RESIDENT_NOTIFY=1"}});
    if (!resident) {
        std::fprintf(stderr, "lumetra did not start: %s\n", resident.error().message().en.c_str());
        return 1;
    }
    auto standby = wait_for_standby(std::nullopt);
    if (!standby) {
        std::fprintf(stderr, "no standby worker got ready\n");
        return 1;
    }
    // Idle: settled first, then counted, for the resident and its waiting standby worker together.
    std::this_thread::sleep_for(3s);
    const int worker = bench::child_with_argument(resident->pid(), "--capture-standby").value_or(-1);
    const auto woken_before = wake_ups(resident->pid());
    const auto worker_woken_before = wake_ups(worker);
    const auto idle_start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
    const double idle_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - idle_start).count();
    const auto woken = wake_ups(resident->pid()) - woken_before;
    const auto worker_woken = wake_ups(worker) - worker_woken_before;
    const double resident_mib = static_cast<double>(status_kib(resident->pid(), "VmRSS:")) / 1024.0;
    const double worker_mib = static_cast<double>(status_kib(worker, "VmRSS:")) / 1024.0;
    std::printf("idle resident: VmRSS %.1f MiB, %.2f wake-ups/s over %.0f s (%llu)\n", resident_mib,
                static_cast<double>(woken) / idle_s, idle_s, static_cast<unsigned long long>(woken));
    // Both map mostly the same library files, whose resident pages exist once: together they hold
    // about their private pages and the larger of their two sets of file pages.
    const auto kib = [](int pid, const char* field) { return static_cast<double>(status_kib(pid, field)) / 1024.0; };
    const double together_mib = kib(resident->pid(), "RssAnon:") + kib(worker, "RssAnon:") +
                                std::max(kib(resident->pid(), "RssFile:"), kib(worker, "RssFile:"));
    std::printf("idle standby worker: VmRSS %.1f MiB, %.2f wake-ups/s (%llu); resident + standby: VmRSS %.1f MiB summed, "
                "about %.1f MiB together (private pages and the shared library pages once)\n",
                worker_mib, static_cast<double>(worker_woken) / idle_s, static_cast<unsigned long long>(worker_woken),
                resident_mib + worker_mib, together_mib);

    KeyPresser keys;
    if (!keys.ready()) {
        std::fprintf(stderr, "the keyboard map has no Control_L, 1 or Escape\n");
        return 1;
    }
    std::vector<double> visible;
    for (int i = 0; i < runs; ++i) {
        bench::PresentWatcher watcher;
        const auto pressed = core::qpc_now();
        keys.press_ctrl_one();
        const auto shown = watcher.wait_present();
        if (shown == 0) {
            std::fprintf(stderr, "run %d: no surface within 5 s\n", i + 1);
            break;
        }
        visible.push_back(core::qpc_elapsed_ms(pressed, shown));
        // Cancelled as a user would; the resident then starts the next worker.
        std::optional<std::uint64_t> next;
        for (int attempt = 0; attempt < 100 && !next; ++attempt) {
            keys.press_escape();
            std::this_thread::sleep_for(100ms);
            if (auto token = ready_standby(); token && token != standby) next = token;
        }
        standby = next ? next : wait_for_standby(standby);
        if (!standby) {
            std::fprintf(stderr, "run %d: no fresh standby worker\n", i + 1);
            break;
        }
        // The capture that was cancelled has ended; let the new worker settle like a user's pause.
        std::this_thread::sleep_for(300ms);
    }
    if (!visible.empty()) {
        std::printf("Ctrl+1 -> first surface visible (resident, warm standby): median %.1f ms, p95 %.1f ms, max %.1f ms (%zu runs)\n",
                    percentile(visible, 0.5), percentile(visible, 0.95), *std::max_element(visible.begin(), visible.end()),
                    visible.size());
    }
    (void)platform::Process::spawn({argv[1], {"--exit"}, {"BRIVANTA_DATA_DIR=" + data_dir.string()}});
    (void)resident->wait(25'000);
    std::error_code ignored;
    std::filesystem::remove_all(data_dir, ignored);
    return visible.size() == static_cast<std::size_t>(runs) ? 0 : 1;
}
