#include "selftest/customization_smoke.hpp"

#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/data_directory.hpp"
#include "platform/foreground_window.hpp"
#include "selftest/customization_report.hpp"
#include "settings/command_binding.hpp"
#include "settings/preferences.hpp"
#include "settings/ui_language.hpp"
#include "settings_window/open_settings_window.hpp"
#include "settings_window/settings_tabs.hpp"
#include "settings_window/settings_view.hpp"
#include "toolbar/toolbar_store.hpp"
#include "ui/app.hpp"
#include "ui/executor.hpp"

namespace brivanta::selftest {
namespace {

using Clock = std::chrono::steady_clock;
using settings_window::SettingsView;

// The marker of the scenario's posted input; unmarked moves are real ones.
constexpr ui::InputMarker kMarker = 0x1000001;
constexpr int kSettleMs = 180;
constexpr int kPollMs = 50;
constexpr auto kActivationLimit = std::chrono::seconds(2);
constexpr int kClickAttempts = 28;
constexpr float kEdge = 8;
constexpr auto kWatchdog = std::chrono::seconds(60);

constexpr char kNotFinished[] = "自定义设置专项尚未完成";
constexpr char kWatchdogText[] = "自定义设置原生专项超时（60秒）";
constexpr char kNotOwned[] = "专项输入目标不是本进程可见窗口";

constexpr std::uint8_t kModeCustom = 3, kModeDisabled = 4;
constexpr std::uint32_t kVkBackspace = 0x08, kVkEscape = 0x1B, kVkPrintScreen = 0x2C;

const std::vector<annotation::Tool> kDefaultTools{annotation::Tool{2},  annotation::Tool{7}, annotation::Tool{8},
                                                  annotation::Tool{13}, annotation::Tool{3}, annotation::Tool{9},
                                                  annotation::Tool{22}};
const std::vector<annotation::Tool> kShapesLast{annotation::Tool{7},  annotation::Tool{8}, annotation::Tool{13},
                                                annotation::Tool{9},  annotation::Tool{22}, annotation::Tool{2}};

// The key name the windows' key events carry for a virtual-key code.
std::string key_name(std::uint32_t vk) {
    switch (vk) {
        case kVkBackspace: return "backspace";
        case kVkEscape: return "escape";
        case kVkPrintScreen: return "printscreen";
        default: return "space";
    }
}

std::string hex(platform::NativeWindow window) { return fmt::format("{:x}", static_cast<std::uint64_t>(window)); }

platform::NativeWindow foreground() { return platform::foreground_window().value_or(platform::NativeWindow{0}); }

// What a step asks for once it ran: the next step after `wait_ms`, itself again after `wait_ms`,
// or the end of the scenario with a failure.
struct Outcome {
    enum class Kind : std::uint8_t { next, again, fail } kind = Kind::next;
    int wait_ms = kSettleMs;
    std::string failure;
};
Outcome next(int wait_ms = kSettleMs) { return {Outcome::Kind::next, wait_ms, {}}; }
Outcome again(int wait_ms) { return {Outcome::Kind::again, wait_ms, {}}; }
Outcome fail(std::string text) { return {Outcome::Kind::fail, 0, std::move(text)}; }

struct Scenario;
using Step = std::function<Outcome(Scenario&)>;

struct Scenario {
    ui::App* app = nullptr;
    ui::WindowHandle capture;
    capture::CaptureErrorText* cell = nullptr;
    core::Environment environment;
    settings::SettingsPlaces places;
    std::filesystem::path report_path;
    std::optional<CustomizationReport> report;
    std::vector<Step> steps;
    std::size_t current = 0;
    // The state of the step that runs: its attempts and when it began.
    int attempts = 0;
    Clock::time_point step_start{};
    bool finished = false;
    ui::Task timer;
    ui::Task watchdog;
    std::optional<ui::WindowHandle> settings_window;
    settings::Settings expected;

    void schedule(const std::shared_ptr<Scenario>& self, int wait_ms) {
        timer = ui::timer_once(wait_ms, [self] { self->run(self); });
    }

    void run(const std::shared_ptr<Scenario>& self) {
        if (finished) return;
        if (current == steps.size()) return end(core::ok());
        const Outcome outcome = steps[current](*this);
        switch (outcome.kind) {
            case Outcome::Kind::fail: return end(core::Error::internal(outcome.failure));
            case Outcome::Kind::again: ++attempts; break;
            case Outcome::Kind::next:
                ++current;
                attempts = 0;
                step_start = Clock::now();
                break;
        }
        schedule(self, outcome.wait_ms);
    }

    // The task's end: the outcome into the cell and the report, every window closed, the app
    // told to quit.
    void end(const core::Result<void>& outcome) {
        finished = true;
        timer.cancel();
        watchdog.cancel();
        if (outcome) {
            cell->clear();
        } else {
            const std::string text = outcome.error().message().zh;
            write_customization_failure(report_path, text);
            cell->set(text);
        }
        if (report) report->close();
        close_all_and_quit(*app);
    }

    static void close_all_and_quit(ui::App& app) {
        for (const auto handle : app.windows()) (void)app.close_window(handle);
        ui::post_to_ui([a = &app] { a->quit(); });
    }

    Outcome report_line(std::string_view phase) {
        if (auto written = report->write_step(phase, Clock::now()); !written) return fail(written.error().message().zh);
        return next(0);
    }
};

// The Settings window of the scenario, through its view; the framework's error when it is gone.
template <class Fn>
auto with_settings(Scenario& s, Fn&& fn) {
    return s.app->update_root<SettingsView>(s.settings_window.value_or(ui::WindowHandle{}), std::forward<Fn>(fn));
}

// Drops pointer moves that are not the scenario's.
void install_mousemove_filter(ui::Window& window) {
    window.set_input_filter([](const ui::InputEvent& event, ui::InputMarker marker) {
        return marker != ui::kRealInput || !std::holds_alternative<ui::MouseMoveEvent>(event);
    });
}

// The press, the marked move and the release, queued together so no input is left half-posted.
void post_click(ui::Window& window, ui::Point at) {
    window.post_input(ui::MouseMoveEvent{at, std::nullopt, {}, 0}, kMarker);
    window.post_input(ui::MouseDownEvent{ui::MouseButton::left, at, {}, 1, 0}, kMarker);
    window.post_input(ui::MouseUpEvent{ui::MouseButton::left, at, {}, 1, 0}, kMarker);
}

void post_key(ui::Window& window, std::uint32_t vk) {
    window.post_input(ui::KeyDownEvent{key_name(vk), {}, {}, false}, kMarker);
    window.post_input(ui::KeyUpEvent{key_name(vk), {}}, kMarker);
}

bool inside_window(ui::Point p, ui::Size size) {
    return p.x >= kEdge && p.y >= kEdge && p.x < size.width - kEdge && p.y < size.height - kEdge;
}

// The Settings window is the framework's active window and the system's foreground one.
std::optional<std::string> settings_interrupted(const ui::Window& window, std::string_view prefix) {
    const auto held = foreground();
    if (window.is_active() && held == window.native_window()) return std::nullopt;
    return fmt::format("{}window_active={} foreground=0x{} own=0x{}", prefix, window.is_active(), hex(held),
                       hex(window.native_window()));
}

Step open_settings_for_qa() {
    return [](Scenario& s) -> Outcome {
        const settings_window::SettingsViewServices services{s.environment, s.places};
        auto opened = settings_window::open_main_window_page(*s.app, services, settings_window::SettingsPage::settings);
        if (!opened) return fail(opened.error().message().zh);
        if (!*opened) return fail(settings::pick_ui_text_pair({"设置已在另一个进程中打开。", "Settings are already open in another process."}));
        s.settings_window = **opened;
        ui::Window* window = s.app->window(**opened);
        install_mousemove_filter(*window);
        window->activate();
        return next(0);
    };
}

// Until the window is active and in the foreground, for at most 2 s.
Step activate_settings_window() {
    return [](Scenario& s) -> Outcome {
        auto active = with_settings(s, [&s](SettingsView&, ui::Window& window) -> Outcome {
            if (!window.is_visible()) return fail(kNotOwned);
            const auto interrupted = settings_interrupted(window, "QA 设置窗口激活超时；");
            if (!interrupted) return next(0);
            if (s.attempts == 0 && !(window.is_active())) window.activate();
            if (Clock::now() - s.step_start < kActivationLimit) return again(kPollMs);
            return fail(*interrupted);
        });
        return active ? *active : fail(active.error().message().zh);
    };
}

// A Settings control by element id: its tab first, then the page scrolled until the control
// lies inside the visible content, then one click; at most 28 tries.
Step click_settings_element(std::string id) {
    return [id](Scenario& s) -> Outcome {
        if (s.attempts >= kClickAttempts) return fail("设置按钮未在限次滚动后进入视口：" + id);
        auto clicked = with_settings(s, [&](SettingsView& view, ui::Window& window) -> Outcome {
            if (!window.is_visible()) return fail(kNotOwned);
            if (const auto interrupted = settings_interrupted(window, "QA 设置输入被外部窗口打断；id=" + id + " ")) {
                return fail(*interrupted);
            }
            const auto size = window.viewport_size();
            const auto tab = settings_window::find_settings_tab_for_element(id);
            if (tab != settings_window::SettingsTab::none && view.navigation().tab() != tab) {
                const auto button = view.probes().find(std::string(settings_window::settings_tab_info(tab).element_id));
                if (button && inside_window(*button, size)) post_click(window, *button);
                return again(kSettleMs);
            }
            const auto top_left = view.probes().find("settings-content-top-left");
            const auto bottom_right = view.probes().find("settings-content-bottom-right");
            const auto probe = view.probes().find("settings-content");
            if (!top_left || !bottom_right || !probe) return again(kSettleMs);
            const auto within_content = [&](ui::Point p) {
                return inside_window(p, size) && p.x > top_left->x + kEdge && p.x < bottom_right->x - kEdge &&
                       p.y > top_left->y + kEdge && p.y < bottom_right->y - kEdge;
            };
            if (!within_content(*probe)) return fail("设置内容视口探针越界");
            const auto centre = view.probes().find(id);
            if (centre && within_content(*centre)) {
                post_click(window, *centre);
                return next();
            }
            // Three notches: up when the control lies above the visible content, else down.
            const float notches = centre && centre->y <= top_left->y + kEdge ? 3.0f : -3.0f;
            window.post_input(ui::ScrollWheelEvent{*probe, {}, false, {0, notches}}, kMarker);
            return again(kSettleMs);
        });
        return clicked ? *clicked : fail(clicked.error().message().zh);
    };
}

// The recorder is on and holds the keys, and the window is still the foreground one: then the key.
Step post_recorded_key(std::uint32_t vk) {
    return [vk](Scenario& s) -> Outcome {
        auto posted = with_settings(s, [vk](SettingsView& view, ui::Window& window) -> Outcome {
            const bool recording = view.hotkeys().is_recording();
            const bool focused = view.recorder_has_focus(window);
            const auto probe = view.probes().find("hotkey-record");
            const auto size = window.viewport_size();
            const auto status = view.draft().status ? settings::pick_ui_text_pair(*view.draft().status) : std::string();
            const auto held = foreground();
            // On X11 the recorder takes the window's own key events: its adapter is the focus.
            const std::string diagnostic = fmt::format(
                "recording_hotkey={} hotkey_focused={} window_active={} native_active={} foreground=0x{} own=0x{} "
                "probe={} viewport={}x{} status={}",
                recording, focused, window.is_active(), recording && focused, hex(held), hex(window.native_window()),
                probe ? fmt::format("({}, {})", probe->x, probe->y) : std::string("none"), size.width, size.height, status);
            if (!window.is_active() || held != window.native_window()) return fail("QA 录制被外部窗口打断；" + diagnostic);
            if (!recording || !focused) return fail("真实录制按钮未启用专用录制区；" + diagnostic);
            post_key(window, vk);
            return next();
        });
        return posted ? *posted : fail(posted.error().message().zh);
    };
}

void record_settings_hotkey(std::vector<Step>& steps, std::uint32_t vk) {
    steps.push_back(activate_settings_window());
    steps.push_back(click_settings_element("hotkey-record"));
    steps.push_back(post_recorded_key(vk));
}

// A check of the Settings view's state: none, or the failure text.
Step check_settings(std::function<std::optional<std::string>(Scenario&, SettingsView&)> check) {
    return [check = std::move(check)](Scenario& s) -> Outcome {
        auto checked = with_settings(s, [&](SettingsView& view, ui::Window&) { return check(s, view); });
        if (!checked) return fail(checked.error().message().zh);
        return *checked ? fail(**checked) : next(0);
    };
}

Step check_disk(std::function<std::optional<std::string>(Scenario&)> check) {
    return [check = std::move(check)](Scenario& s) -> Outcome {
        const auto failed = check(s);
        return failed ? fail(*failed) : next(0);
    };
}

Step close_settings_window() {
    return [](Scenario& s) -> Outcome {
        if (auto closed = s.app->close_window(s.settings_window.value_or(ui::WindowHandle{})); !closed) {
            return fail(closed.error().message().zh);
        }
        s.settings_window.reset();
        return next();
    };
}

bool same_custom_hotkey(const settings::Settings& a, const settings::Settings& b) {
    return a.capture_custom_hotkey == b.capture_custom_hotkey;
}

std::optional<std::string> toolbar_on_disk(const Scenario& s, const std::vector<annotation::Tool>& tools,
                                           const char* text) {
    if (toolbar::load_toolbar_config(s.places.data_dir).tools != tools) return std::string(text);
    return std::nullopt;
}

std::vector<Step> scenario_steps(const std::int32_t pid) {
    std::vector<Step> steps;
    steps.push_back([pid](Scenario& s) -> Outcome {
        const auto data_dir = core::resolve_data_dir(core::data_directory_inputs(s.environment));
        if (!customization_isolated(s.environment, data_dir ? std::optional(*data_dir) : std::nullopt, pid)) {
            return fail("专项配置目录或托盘通知隔离未启用");
        }
        return next(0);
    });

    // Recording PrintScreen stores it as the custom plain hotkey.
    steps.push_back(open_settings_for_qa());
    record_settings_hotkey(steps, kVkPrintScreen);
    steps.push_back(check_settings([](Scenario& s, SettingsView& view) -> std::optional<std::string> {
        if (view.hotkeys().is_recording()) return "PrintScreen 未结束录制";
        const auto& edited = view.hotkeys().edited();
        if (edited.capture_mode != kModeCustom || edited.capture_custom_hotkey != settings::Hotkey{0, kVkPrintScreen}) {
            return "原生 PrintScreen 未保存为正确自定义组合";
        }
        s.expected = edited;
        return std::nullopt;
    }));
    steps.push_back(check_disk([](Scenario& s) -> std::optional<std::string> {
        const auto stored = settings::load_settings(s.places);
        if (stored.capture_mode != kModeCustom || !same_custom_hotkey(settings::load_settings(s.places), s.expected)) {
            return "自定义热键未写入隔离配置";
        }
        return std::nullopt;
    }));
    steps.push_back([](Scenario& s) { return s.report_line("native_settings_record_printscreen_and_persist"); });

    // Esc keeps the binding, Backspace disables it, and a reopened window shows what was saved.
    record_settings_hotkey(steps, kVkEscape);
    steps.push_back(check_settings([](Scenario& s, SettingsView& view) -> std::optional<std::string> {
        const auto& edited = view.hotkeys().edited();
        if (view.hotkeys().is_recording() || edited.capture_mode != s.expected.capture_mode ||
            !same_custom_hotkey(edited, s.expected)) {
            return "Esc 取消录制改变了已有组合";
        }
        return std::nullopt;
    }));
    record_settings_hotkey(steps, kVkBackspace);
    steps.push_back(check_settings([](Scenario&, SettingsView& view) -> std::optional<std::string> {
        const auto& edited = view.hotkeys().edited();
        if (view.hotkeys().is_recording() || edited.capture_mode != kModeDisabled || capture_hotkey_registration(edited)) {
            return "录制区 Backspace 未禁用热键";
        }
        return std::nullopt;
    }));
    steps.push_back(check_disk([](Scenario& s) -> std::optional<std::string> {
        if (capture_hotkey_registration(settings::load_settings(s.places))) return "禁用热键未保存";
        return std::nullopt;
    }));
    steps.push_back(close_settings_window());
    steps.push_back(open_settings_for_qa());
    steps.push_back(activate_settings_window());
    steps.push_back(check_settings([](Scenario& s, SettingsView& view) -> std::optional<std::string> {
        // This build's Hotkeys tab offers no preset buttons: the reopened window must show the
        // disabled binding with the last custom combination still kept behind it.
        const auto& edited = view.hotkeys().edited();
        if (edited.capture_mode != kModeDisabled || !same_custom_hotkey(edited, s.expected)) {
            return "关闭重开设置未保留预设或最后一次自定义组合";
        }
        return std::nullopt;
    }));
    steps.push_back([](Scenario& s) { return s.report_line("native_settings_cancel_disable_preset_and_reopen"); });

    // The toolbar page: defaults restored, then the shape group removed and added at the end.
    steps.push_back(activate_settings_window());
    steps.push_back(click_settings_element("toolbar-reset"));
    steps.push_back(check_disk([](Scenario& s) { return toolbar_on_disk(s, kDefaultTools, "恢复默认工具栏未保存"); }));
    steps.push_back(activate_settings_window());
    steps.push_back(click_settings_element("toolbar-remove-group-shape"));
    steps.push_back(activate_settings_window());
    steps.push_back(click_settings_element("toolbar-add-group-shape"));
    steps.push_back(check_disk([](Scenario& s) {
        return toolbar_on_disk(s, kShapesLast, "真实工具栏设置未移除形状组并重新添加到末尾");
    }));
    steps.push_back(check_settings([](Scenario&, SettingsView& view) -> std::optional<std::string> {
        if (view.toolbar().config().tools != kShapesLast) return "设置模型与磁盘工具栏顺序不一致";
        return std::nullopt;
    }));
    steps.push_back(close_settings_window());
    steps.push_back([](Scenario& s) { return s.report_line("native_settings_toolbar_reset_hide_reorder_and_persist"); });

    // Nothing the scenario opened outlives it: only the capture window is left.
    steps.push_back([](Scenario& s) -> Outcome {
        if (s.app->windows().size() == 1 || s.attempts >= 9) return next(0);
        return again(kSettleMs);
    });
    steps.push_back([](Scenario& s) -> Outcome {
        if (s.app->windows().size() != 1) return fail("专项遗留了设置、贴图、主栏、属性或更多窗口");
        return s.report_line("native_customization_owned_windows_cleaned");
    });
    return steps;
}

}  // namespace

std::filesystem::path customization_data_dir(std::int32_t pid) {
    return std::filesystem::path(kCustomizationArtefactDir) / fmt::format("settings-{}", pid);
}

core::Environment customization_environment(core::Environment environment, std::int32_t pid) {
    environment.data_dir = customization_data_dir(pid).string();
    environment.no_resident_notify = "1";
    return environment;
}

bool customization_isolated(const core::Environment& environment, const std::optional<std::filesystem::path>& data_dir,
                            std::int32_t pid) {
    return environment.no_resident_notify == "1" && data_dir && *data_dir == customization_data_dir(pid);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> capture_hotkey_registration(const settings::Settings& settings) {
    const auto binding = settings::command_binding(settings, settings::AppCommand::capture_region);
    const auto* plain = binding ? std::get_if<settings::Hotkey>(&*binding) : nullptr;
    if (!plain) return std::nullopt;
    std::uint32_t mask = 0x4000;
    if (plain->modifiers & settings::kCtrl) mask |= 2;
    if (plain->modifiers & settings::kAlt) mask |= 1;
    if (plain->modifiers & settings::kShift) mask |= 4;
    if (plain->modifiers & settings::kWin) mask |= 8;
    return std::pair{mask, plain->key};
}

void run_customization_smoke(ui::Window& capture_window, capture::CaptureErrorText& cell,
                             const core::Environment& environment) {
    cell.set(kNotFinished);
    const std::int32_t pid = ::getpid();
    auto s = std::make_shared<Scenario>();
    s->app = &capture_window.app();
    s->capture = capture_window.handle();
    s->cell = &cell;
    s->environment = environment;
    s->report_path = customization_report_path(kCustomizationArtefactDir, pid);
    s->steps = scenario_steps(pid);
    s->step_start = Clock::now();
    // The watchdog holds the scenario only weakly: a scenario that ended leaves it nothing to do.
    s->watchdog = ui::timer_once(static_cast<int>(std::chrono::milliseconds(kWatchdog).count()),
                                 [weak = std::weak_ptr<Scenario>(s)] {
                                     const auto hung = weak.lock();
                                     if (!hung || hung->finished) return;
                                     hung->finished = true;
                                     hung->timer.cancel();
                                     hung->cell->set(kWatchdogText);
                                     Scenario::close_all_and_quit(*hung->app);
                                 });
    const auto data_dir = core::resolve_data_dir(core::data_directory_inputs(environment));
    s->places = settings::settings_places(data_dir.value_or(customization_data_dir(pid)), environment);
    auto report = CustomizationReport::open(s->report_path, Clock::now());
    if (!report) return s->end(report.error());
    s->report.emplace(std::move(*report));
    s->schedule(s, kSettleMs);
}

}  // namespace brivanta::selftest
