/*
 * Measures how fast a tray popup standby process answers a show request. Each run spawns a fresh
 * child, waits for its ready message, lets it settle, samples its memory, posts the show message
 * and collects stage times until the frame is presented. The runs share one message window and
 * therefore go strictly one after another. An error ends the benchmark without a summary.
 */
#include "settings_window/tray_popup_bench.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include <fmt/format.h>

#include "core/time.hpp"
#include "platform/message_window.hpp"
#include "platform/monitor_metrics.hpp"
#include "platform/process.hpp"
#include "platform/process_stats.hpp"
#include "settings_window/tray_popup_bench_report.hpp"
#include "settings_window/tray_popup_messages.hpp"

namespace brivanta::settings_window {
namespace {

// Each limit covers a whole wait, not a single message. The error texts below spell out the first
// two as 10 seconds and must change with them.
constexpr int kReadyLimitMs = 10'000;
constexpr int kStageLimitMs = 10'000;
constexpr int kExitLimitMs = 5'000;
constexpr double kMib = 1024.0 * 1024.0;

core::Error bench_error(std::string text) { return core::Error::untranslated(core::ErrorKind::timeout, std::move(text)); }

void print(const std::string& line) { (void)!::write(STDOUT_FILENO, line.data(), line.size()); }

// Clock values are in nanoseconds. Division rounds down, so 2,500,000 left gives 2, and a passed
// deadline gives 0.
int remaining_ms(std::int64_t deadline) {
    return static_cast<int>(std::max<std::int64_t>(0, (deadline - core::qpc_now()) / 1'000'000));
}

// Widened before multiplying: 10,000 ms is 10,000,000,000 ns, too much for 32 bits.
std::int64_t deadline_after(int ms) { return core::qpc_now() + std::int64_t{ms} * 1'000'000; }

// The standby's message window, from its ready message; none when it did not come in time.
core::Result<std::optional<platform::NativeWindow>> wait_for_ready(platform::MessageWindow& owner, int pid) {
    // Fixed once, so unrelated messages do not prolong the wait.
    const auto deadline = deadline_after(kReadyLimitMs);
    for (;;) {
        BRIVANTA_TRY(const auto message, owner.wait(remaining_ms(deadline)));
        if (!message) return std::nullopt;
        // The process id rules out a late ready message from an earlier run's child.
        if (message->message == kPopupReadyMessage && message->lparam == static_cast<std::uint64_t>(pid))
            return static_cast<platform::NativeWindow>(message->wparam);
    }
}

// Waits by taking messages off the window and discarding them. The cap keeps a huge settle time
// within int.
core::Result<void> settle(platform::MessageWindow& owner, std::uint64_t settle_ms) {
    const auto deadline = deadline_after(static_cast<int>(std::min<std::uint64_t>(settle_ms, INT32_MAX)));
    while (remaining_ms(deadline) > 0) BRIVANTA_TRY_VOID(owner.wait(remaining_ms(deadline)));
    return core::ok();
}

// Running out of time is no error here; the caller notices it by the empty presented entry.
core::Result<void> collect_stages(platform::MessageWindow& owner, std::int64_t sent, TrayBenchRun& run) {
    const auto deadline = deadline_after(kStageLimitMs);
    for (;;) {
        BRIVANTA_TRY(const auto message, owner.wait(remaining_ms(deadline)));
        if (!message) return core::ok();
        // The code arrives from another process and is used as an index, so it is checked against
        // the array size first.
        if (message->message != kPopupStageMessage || message->wparam >= run.stage_ms.size()) continue;
        run.stage_ms[message->wparam] = core::qpc_elapsed_ms(sent, static_cast<std::int64_t>(message->lparam));
        if (message->wparam == static_cast<std::uint64_t>(PopupStage::presented)) return core::ok();
    }
}

// True when the standby ended by itself in time; else it is killed.
bool wait_for_exit(platform::Process& child) {
    // The first test covers a failed wait, the second one that ran out. After a kill, the
    // unlimited wait reaps the child.
    if (auto ended = child.wait(kExitLimitMs); ended && *ended) return true;
    (void)child.kill();
    (void)child.wait(std::nullopt);
    return false;
}

}  // namespace

core::Result<void> bench_tray_popup(std::span<const std::string> args) {
    const auto options = parse_tray_bench_options(args);
    BRIVANTA_TRY(auto owner, platform::MessageWindow::create());
    BRIVANTA_TRY(const auto program, platform::sibling_program_path("lumetra-studio"));
    const auto work = platform::monitor_work_area_at(0, 0);
    // A point 120 left of the work area's right edge and 20 below its bottom: 1920 × 1040 at the
    // origin gives 1800, 1060.
    const std::int32_t anchor_x = work.x + work.width - 120;
    const std::int32_t anchor_y = work.y + work.height + 20;
    std::vector<std::string> arguments{"--tray-popup-standby", fmt::format("{}", owner.id()),
                                       fmt::format("{}", ::getpid()), "--exit-after-present"};
    if (options.prewarm) {
        arguments.push_back("--prewarm");
        arguments.push_back(fmt::format("{},{}", anchor_x, anchor_y));
    }
    std::vector<double> samples;
    for (std::uint64_t number = 1; number <= options.runs; ++number) {
        TrayBenchRun run;
        run.run = number;
        run.prewarm = options.prewarm;
        // Taken before the spawn, so the ready time includes process creation.
        const auto started = core::qpc_now();
        BRIVANTA_TRY(auto child, platform::Process::spawn({program, arguments, {}, -1, -1}));
        BRIVANTA_TRY(const auto standby, wait_for_ready(owner, child.pid()));
        if (!standby) {
            (void)child.kill();
            (void)child.wait(std::nullopt);
            return bench_error("弹层待命 10 秒内未就绪");
        }
        run.standby_ready_ms = core::qpc_elapsed_ms(started, core::qpc_now());
        BRIVANTA_TRY_VOID(settle(owner, options.settle_ms));
        // Sampled before the show request, so it describes the idle standby; if it fails, both
        // fields stay empty.
        if (const auto memory = platform::process_memory(child.pid())) {
            run.standby_working_set_mib = static_cast<double>(memory->working_set_bytes) / kMib;
            run.standby_private_mib = static_cast<double>(memory->private_bytes) / kMib;
        }
        // The zero point of the stage times, also sent along in the message.
        const auto sent = core::qpc_now();
        BRIVANTA_TRY_VOID(platform::window_system().post_window_message(
            *standby, kPopupShowMessage, pack_popup_anchor(anchor_x, anchor_y), static_cast<std::uint64_t>(sent)));
        BRIVANTA_TRY_VOID(collect_stages(owner, sent, run));
        run.exited = wait_for_exit(child);
        // Printed before the check below, so a run that never presented still leaves its partial
        // stages.
        print(tray_bench_run_line(run));
        const auto presented = run.stage_ms[static_cast<std::size_t>(PopupStage::presented)];
        if (!presented) return bench_error(fmt::format("第 {} 次 10 秒内未呈现首帧", number));
        samples.push_back(*presented);
    }
    if (const auto summary = tray_bench_summary_line(samples)) print(*summary);
    return core::ok();
}

}  // namespace brivanta::settings_window
