/*
 * Drives a real recording window through a fixed list of timed steps inside the application's
 * event loop. A one-shot timer waits, the window's state is probed, and the step checks it and
 * then usually triggers the next action, whose effect the following step checks. All steps share
 * one `Scenario`, which carries baselines and report values between them. The first failure, or
 * the end of the list, stores the result, closes the window and quits the loop, after which the
 * caller gets that result.
 */
#include "selftest/recording_ui_smoke.hpp"

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/layered_window.hpp"
#include "recording_window/recording_window.hpp"
#include "ui/app.hpp"
#include "ui/executor.hpp"

namespace brivanta::selftest {
namespace {

using recording_window::RecordingWindowProbe;
using recording_window::WindowPhase;

// A step after its wait: none when it passed, else the failure; `retry` asks to run it again.
struct StepResult {
    // A failure wins over `retry`: the scenario ends without looking at it.
    std::optional<std::string> failure;
    bool retry = false;
};
// The wait comes before `run` and gives the previous step's action time to take effect. The probe
// handed to `run` is taken after that wait.
struct Step {
    int wait_ms;
    std::function<StepResult(RecordingWindowProbe&)> run;
};

// Held by a shared pointer, because the timer's callback needs it after `run_next` has returned.
// The step functions hold a plain reference to it, which works because they are stored inside the
// scenario itself.
struct Scenario {
    ui::App* app = nullptr;
    ui::WindowHandle window;
    std::vector<Step> steps;
    std::size_t next = 0;
    int retries = 0;
    std::optional<core::Result<std::string>> result;
    ui::Task timer;
    // What the report gathers.
    std::uint64_t frames = 0;
    std::uint64_t bytes = 0;
    std::int64_t preview_ms = 0;
    // The toolbar's size before any notice, the baseline for the check that a notice leaves it
    // unchanged.
    std::int32_t idle_width = 0;
    std::int32_t idle_height = 0;
    std::int32_t finished_width = 0;
    // Kept from the preview step, so that the last step can check that this file is gone.
    std::filesystem::path take;

    void finish(core::Result<std::string> outcome) {
        result = std::move(outcome);
        // The window may be gone already, which is one of the ways to get here.
        if (app->window(window)) (void)app->close_window(window);
        // Quitting is posted to the UI queue instead of called within the current callback. The
        // lambda copies the app pointer and so needs nothing from the scenario.
        ui::post_to_ui([a = app] { a->quit(); });
    }

    void run_next(const std::shared_ptr<Scenario>& self) {
        // Getting past the last step means that each one passed, which is why the report can write
        // its two `true` values as constants. The doubled braces are literal braces to the
        // formatter.
        if (next == steps.size()) {
            finish(fmt::format(R"({{"test":"recording_ui_smoke","frames":{},"bytes":{},"previewPositionMs":{},)"
                               R"("idleToolbarWidth":{},"toolbarWidth":{},"tipAndNotice":true,"ok":true}})",
                               frames, bytes, preview_ms, idle_width, finished_width));
            return;
        }
        timer = ui::timer_once(steps[next].wait_ms, [self] {
            auto probe = recording_window::recording_window_probe(*self->app, self->window);
            if (!probe) {
                self->finish(core::Error::not_found({"录屏窗口已关闭", "The recording window is closed"}));
                return;
            }
            const StepResult step = self->steps[self->next].run(*probe);
            if (step.failure) {
                self->finish(core::Error::internal(*step.failure));
                return;
            }
            // On a retry `next` stays, so the same step runs again after its own wait.
            if (!step.retry) ++self->next;
            self->run_next(self);
        });
    }
};

StepResult pass() { return {}; }
StepResult fail(std::string text) { return {std::move(text), false}; }

std::vector<Step> scenario_steps(Scenario& s, std::int32_t work_width) {
    const auto click = [&s](std::string_view id) { return recording_window::click_recording_control(*s.app, s.window, id); };
    // The order is fixed: each step expects the window as the one before left it.
    return {
        {400,
         [&s, work_width](RecordingWindowProbe& p) {
             // The bar stands beside the region and fits the screen.
             if (p.bounds.width <= 0 || p.bounds.width > work_width)
                 return fail(fmt::format("待录工具栏宽度 {}，期望不超过 {}", p.bounds.width, work_width));
             s.idle_width = p.bounds.width;
             s.idle_height = p.bounds.height;
             if (!p.border_shown) return fail("选区边框未创建：" + p.status.value_or(""));
             // The frame rate's tip shows on hover and goes when the pointer leaves.
             const auto tip = [&s] {
                 // Probes again, since `p` was taken before the hover and cannot show its effect.
                 const auto q = recording_window::recording_window_probe(*s.app, s.window);
                 return q ? q->tooltip : std::nullopt;
             };
             (void)recording_window::hover_recording_control(*s.app, s.window, "rec-fps");
             // Read before the pointer leaves, because leaving is meant to remove the tip.
             const bool shown = tip().has_value();
             (void)recording_window::hover_recording_control(*s.app, s.window, std::nullopt);
             if (!shown) return fail("悬停后没有显示说明气泡");
             if (tip()) return fail("离开按钮后说明气泡没有收起");
             (void)recording_window::show_recording_notice(*s.app, s.window, {"冒烟消息", "Smoke notice"});
             return pass();
         }},
        {200,
         [&s, click](RecordingWindowProbe& p) {
             if (p.status != std::optional<std::string>("Smoke notice") || !p.notice_bounds)
                 return fail("警告消息没有显示消息条");
             if (p.bounds.width != s.idle_width) return fail("消息条改变了工具栏宽度");
             if (p.bounds.height != s.idle_height)
                 return fail(fmt::format("消息条改变了工具栏高度 {} → {}", s.idle_height, p.bounds.height));
             // Starts the recording; the next step's 1600 ms wait is its length.
             if (auto pressed = click("rec-record"); !pressed) return fail(pressed.error().message().zh);
             return pass();
         }},
        {1600,
         [&s, click](RecordingWindowProbe& p) {
             if (p.phase != WindowPhase::recording) return fail("开始录制后没有录制会话：" + p.status.value_or(""));
             if (p.frames == 0) return fail("录制 1.6 秒没有采集到帧");
             s.frames = p.frames;
             // The same control now stops the recording.
             if (auto pressed = click("rec-record"); !pressed) return fail(pressed.error().message().zh);
             return pass();
         }},
        {50,
         [&s](RecordingWindowProbe& p) {
             if (p.phase == WindowPhase::finished && p.preview && p.preview->playing) return pass();
             // Polls for the preview. Each try waits 50 ms and the 300th miss fails, so it gives
             // up after about 15 seconds.
             if (++s.retries >= 300)
                 return fail(fmt::format("停止后未进入框内预览：{} {}", static_cast<int>(p.phase), p.status.value_or("")));
             return StepResult{std::nullopt, true};
         }},
        {600,
         [&s, click](RecordingWindowProbe& p) {
             s.take = p.take.value_or(std::filesystem::path());
             std::error_code error;
             const auto size = std::filesystem::file_size(s.take, error);
             // An unreadable or missing file counts as 0 bytes and fails the size check below, as
             // does a file of up to 999 bytes.
             s.bytes = error ? 0 : size;
             if (s.bytes <= 999) return fail("录屏文件无效：" + s.take.string());
             if (!p.preview || p.preview->position.count() == 0) return fail("框内预览没有自动播放");
             // Integer division to milliseconds: a count of 600'000'000 gives 600, and a position
             // under one million is reported as 0 although it passes the check above.
             s.preview_ms = p.preview->position.count() / 1'000'000;
             s.finished_width = p.bounds.width;
             if (auto pressed = click("preview-rerecord"); !pressed) return fail(pressed.error().message().zh);
             return pass();
         }},
        {300,
         [&s](RecordingWindowProbe& p) {
             std::error_code error;
             if (p.phase != WindowPhase::ready || p.preview || std::filesystem::exists(s.take, error))
                 return fail("重新录制没有回到待录或未删除本次文件");
             return pass();
         }},
    };
}

}  // namespace

core::Result<std::string> run_recording_ui_smoke(const std::filesystem::path& data_dir) {
    BRIVANTA_TRY(auto app, ui::App::create());
    auto scenario = std::make_shared<Scenario>();
    scenario->app = app.get();
    // Returns only once the loop has quit, so the lambda may refer to this function's locals.
    app->run([&](ui::App& running) {
        // Stands in when the desktop's rectangle cannot be read.
        platform::PhysicalRect work{0, 0, 1920, 1080};
        if (auto root = platform::virtual_desktop_rect()) work = *root;
        const core::DesktopRect region{work.x + 80, work.y + 80, 361, 201};
        auto opened = recording_window::open_recording_window(running, {region, data_dir, {}, {}});
        if (!opened) {
            // No step has run yet and there is no window to close, so this sets the result and
            // quits directly without `finish`.
            scenario->result = opened.error();
            running.quit();
            return;
        }
        scenario->window = *opened;
        scenario->steps = scenario_steps(*scenario, work.width);
        scenario->run_next(scenario);
    });
    // If the loop ended for another reason a step may still be waiting; it must not run now. In
    // that case there is no result either, which the next line turns into an error.
    scenario->timer.cancel();
    if (!scenario->result) return core::Error::internal("录屏界面冒烟未完成");
    return std::move(*scenario->result);
}

}  // namespace brivanta::selftest
