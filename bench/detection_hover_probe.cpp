// Pointer move → snapped hover frame, as the capture window's control selection computes it for the
// renderer: over plain windows (the frozen window list alone, no accessibility walk) and over the
// controls of a Qt form with 10,000 labels (the probe thread's walk of its accessibility tree),
// p95, with the probe thread's CPU time per second of hovering. The form is the detection tests'
// peer; the accessibility bus comes with the session bus of scripts/with-display:
//     scripts/with-display build/release/bench/lumetra_detection_hover_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/environment.hpp"
#include "core/named_thread.hpp"
#include "detection/capture_control_selection.hpp"
#include "platform/process.hpp"
#include "platform/window_system.hpp"

namespace {

using namespace brivanta;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr core::DesktopRect kDesktop{0, 0, 1920, 1080};
// A move that has not snapped by then counts as this long (and as a miss).
constexpr auto kGiveUp = 2s;

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1,
                           static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The capture window's part, without a window: the gate always open, the re-query timer a
// deadline the driver keeps.
class Host final : public detection::ControlSelectionHost {
public:
    std::optional<Clock::time_point> requery_at;

    bool control_detection_allowed() const override { return true; }
    bool hover_selection_blocked() const override { return false; }
    std::optional<core::Rect<std::int32_t>> explicit_hover_target() const override {
        return std::nullopt;
    }
    detection::ControlInstant now() const override { return Clock::now(); }
    void schedule_requery(std::chrono::nanoseconds delay) override {
        requery_at = Clock::now() + delay;
    }
    void redraw() override {}
};

// No probe thread: the frame comes from the frozen window list alone.
class NoProbe final : public detection::ControlProbeLink {
public:
    bool started() const override { return false; }
    bool start() override { return false; }
    void note_target(const core::DesktopRect&, const detection::WindowTarget*,
                     core::Point<std::int32_t>) override {}
    void arm() override {}
    void send(const core::DesktopRect&, const detection::WindowTarget&, core::Point<std::int32_t>,
              detection::ControlQueryContext) override {}
};

void report(benchmark::State& state, const std::vector<double>& ms) {
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["max_ms"] = percentile(ms, 1.0);
}

// Three overlapping windows of a frozen desktop, top-most first.
std::vector<detection::WindowTarget> plain_windows() {
    std::vector<detection::WindowTarget> windows;
    const core::Rect<std::int32_t> rects[] = {
        {300, 200, 800, 600}, {500, 300, 900, 650}, {100, 100, 1600, 900}};
    platform::NativeWindow id = 0x200000;
    for (const auto& rect : rects) {
        detection::WindowTarget target;
        target.title = "Plain " + std::to_string(id);
        target.rect = rect;
        target.window_rect = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
        target.window = id;
        target.process_id = 1000;
        target.thread_id = id;
        windows.push_back(target);
        id += 0x200000;
    }
    return windows;
}

void BM_HoverFramePlainWindows(benchmark::State& state) {
    Host host;
    NoProbe probe;
    detection::CaptureControlSetup setup;
    setup.desktop = kDesktop;
    setup.windows = plain_windows();
    setup.screens.width = kDesktop.width;
    setup.screens.height = kDesktop.height;
    setup.screens.screens.push_back({0, 0, kDesktop.width, kDesktop.height});
    detection::CaptureControlSelection selection(setup, host, probe);
    selection.arm_control_detection();
    std::vector<double> ms;
    std::int32_t step = 0;
    for (auto _ : state) {
        // Across all three windows and the bare desktop beside them.
        const core::Point<std::int32_t> pointer{40 + (step * 37) % 1800, 40 + (step * 23) % 1000};
        ++step;
        const auto start = Clock::now();
        selection.update_pointer_window_target(pointer);
        selection.query_control_layers(false);
        benchmark::DoNotOptimize(selection.hover_target());
        ms.push_back(ms_between(start, Clock::now()));
    }
    report(state, ms);
}
BENCHMARK(BM_HoverFramePlainWindows)->Iterations(20'000)->Unit(benchmark::kMicrosecond);

// The form peer with 10,000 labels on the display, its controls' screen rectangles and its window.
struct LargeForm {
    std::optional<platform::Process> process;
    std::map<std::string, core::Rect<std::int32_t>> rects;
    detection::WindowTarget target;

    ~LargeForm() {
        if (!process) return;
        (void)process->kill(SIGKILL);
        (void)process->wait(5000);
    }

    const char* open() {
#ifndef LUMETRA_DETECTION_FORM_PEER
        return "built without the detection form peer (tests are off)";
#else
        const std::string title = "Lumetra bench form";
        const auto layout = std::filesystem::temp_directory_path() /
                            ("lumetra-bench-form-" + std::to_string(::getpid()));
        std::filesystem::remove(layout);
        auto spawned = platform::Process::spawn(
            {LUMETRA_DETECTION_FORM_PEER, {title, layout.string(), "10000"}, {}});
        if (!spawned) return "the form peer could not start";
        process.emplace(std::move(*spawned));
        for (int i = 0; i < 800 && !std::filesystem::exists(layout); ++i)
            std::this_thread::sleep_for(25ms);
        std::ifstream in(layout);
        std::string name;
        core::Rect<std::int32_t> r;
        while (in >> name >> r.x >> r.y >> r.width >> r.height)
            rects[name] = r;
        std::filesystem::remove(layout);
        if (!rects.contains("item")) return "the form peer never showed";
        for (int i = 0; i < 200 && target.window == 0; ++i) {
            for (const auto& t :
                 detection::list_window_targets(platform::window_system(), kDesktop))
                if (t.title == title) target = t;
            if (target.window == 0) std::this_thread::sleep_for(25ms);
        }
        return target.window == 0 ? "the form's window is not listed" : nullptr;
#endif
    }
};

// The probe thread's CPU time so far (user and system), from the kernel's account of its threads.
std::optional<double> probe_thread_cpu_seconds() {
    const std::string name = core::kernel_thread_name("brivanta-control-probe");
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (!std::getline(comm, line) || line != name) continue;
        std::ifstream stat(task.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // Fields after the parenthesised name: state is the 3rd field, utime the 14th, stime the
        // 15th.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::vector<std::string> values{std::istream_iterator<std::string>(fields), {}};
        if (values.size() < 13) return std::nullopt;
        const double ticks = std::stod(values[11]) + std::stod(values[12]);
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    return std::nullopt;
}

// Moves between controls of the large form: from the window's bare corner to a control each time,
// timed until the control's frame is what the renderer is offered (the probe thread's answer, any
// retry included), as the capture window's UI thread would run it.
void hover_large_form(benchmark::State& state, const std::vector<std::string>& controls) {
    if (!core::Environment::from_process().display) {
        state.SkipWithError("needs an X display (run under scripts/with-display)");
        return;
    }
    LargeForm form;
    if (const char* failed = form.open()) {
        state.SkipWithError(failed);
        return;
    }
    Host host;
    std::deque<std::pair<detection::SentControlQuery, detection::ControlQueryContext>> sent;
    detection::ThreadControlProbeLink link(
        [&](detection::SentControlQuery query, detection::ControlQueryContext context) {
            sent.emplace_back(std::move(query), std::move(context));
        });
    detection::CaptureControlSetup setup;
    setup.desktop = kDesktop;
    setup.windows = {form.target};
    setup.screens.width = kDesktop.width;
    setup.screens.height = kDesktop.height;
    setup.screens.screens.push_back({0, 0, kDesktop.width, kDesktop.height});
    detection::CaptureControlSelection selection(setup, host, link);
    selection.arm_control_detection();

    // Runs the UI side until the pointer's control is offered or nothing more will happen.
    const auto settle = [&](const core::Rect<std::int32_t>& control, Clock::time_point until) {
        for (;;) {
            const auto target = selection.hover_target();
            if (target && !target->window_level && target->rect == control) return true;
            if (Clock::now() >= until) return false;
            if (!sent.empty()) {
                auto [query, context] = std::move(sent.front());
                sent.pop_front();
                selection.apply_control_probe_reply(
                    detection::await_control_probe_reply(std::move(query), 5000ms), context);
            } else if (host.requery_at) {
                std::this_thread::sleep_until(std::min(*host.requery_at, until));
                if (Clock::now() < *host.requery_at) return false;
                host.requery_at.reset();
                selection.run_deferred_requery();
            } else {
                return false;
            }
        }
    };
    const auto& window = form.rects.at("window");
    const core::Point<std::int32_t> corner{window.x + 470 - kDesktop.x, window.y + 5 - kDesktop.y};

    // The accessibility bridge registers after the window shows: wait until the first control
    // answers.
    for (int i = 0; i < 20; ++i) {
        const auto& r = form.rects.at(controls.front());
        selection.update_pointer_window_target(
            {r.x + r.width / 2 - kDesktop.x, r.y + r.height / 2 - kDesktop.y});
        selection.query_control_layers(false);
        if (settle(r, Clock::now() + kGiveUp)) break;
    }

    std::vector<double> ms;
    std::size_t missed = 0;
    std::optional<double> first_ms; // the first move to each control: a cold read of its subtree
    std::size_t next = 0;
    const auto cpu_before = probe_thread_cpu_seconds();
    const auto hover_start = Clock::now();
    for (auto _ : state) {
        // Off to the bare corner and settled there, untimed, so each move starts from the window
        // frame.
        selection.update_pointer_window_target(corner);
        selection.query_control_layers(false);
        (void)settle({}, Clock::now() + kGiveUp);
        const std::string& name = controls[next++ % controls.size()];
        const auto& r = form.rects.at(name);
        // Inside the control, off its centre by up to a fifth of its width, so that moves to the
        // same control rarely share a point.
        const auto shift = (static_cast<std::int32_t>(next % 5) - 2) * (r.width / 10);
        const core::Point<std::int32_t> pointer{r.x + r.width / 2 + shift - kDesktop.x,
                                                r.y + r.height / 2 - kDesktop.y};
        const auto start = Clock::now();
        selection.update_pointer_window_target(pointer);
        selection.query_control_layers(false);
        const bool snapped = settle(r, start + kGiveUp);
        ms.push_back(ms_between(start, Clock::now()));
        if (!snapped) ++missed;
        if (next <= controls.size()) first_ms = std::max(first_ms.value_or(0.0), ms.back());
    }
    const double hovering = std::chrono::duration<double>(Clock::now() - hover_start).count();
    const auto cpu_after = probe_thread_cpu_seconds();
    report(state, ms);
    state.counters["missed"] = static_cast<double>(missed);
    if (first_ms) state.counters["first_moves_max_ms"] = *first_ms;
    if (cpu_before && cpu_after && hovering > 0)
        state.counters["probe_cpu_ms_per_s"] = (*cpu_after - *cpu_before) * 1000.0 / hovering;
    // The probe thread ends when the link (its only sender) goes; replies still queued are dropped.
    while (!sent.empty()) {
        (void)detection::await_control_probe_reply(std::move(sent.front().first), 5000ms);
        sent.pop_front();
    }
}

// The form's own controls beside the label grid: a button, a line edit and a list item.
void BM_HoverFrameLargeFormControls(benchmark::State& state) {
    hover_large_form(state, {"button", "edit", "item"});
}
BENCHMARK(BM_HoverFrameLargeFormControls)->Iterations(60)->Unit(benchmark::kMillisecond);

// Labels in four panels across the 10,000-label grid, the tree's bulk.
void BM_HoverFrameLargeFormLabels(benchmark::State& state) {
    hover_large_form(state, {"label1", "label2", "label3", "label4"});
}
BENCHMARK(BM_HoverFrameLargeFormLabels)->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
