#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../ui/display_fixture.hpp"
#include "capture_view/view_fixture.hpp"
#include "capture_window/capture_window_root.hpp"
#include "detection/form_peer.hpp"
#include "detection/hover_query.hpp"
#include "platform/process.hpp"
#include "platform/window_system.hpp"
#include "settings/preferences.hpp"

// The capture window's hover frame under Xvfb and openbox: other programs' windows under the
// pointer, which XTest moves, and the frame the window draws for each position, read from the
// view after each frame.
namespace brivanta::capture_window {
namespace {

using namespace std::chrono_literals;
using capture_view::HoverFrame;
using detection::testing::kDesktop;
using image::PixelRect;

// A plain X client (xmessage: a titled top-level window with a pid, no accessibility) at a place.
platform::Process message_window(const std::string& title, const std::string& geometry) {
    auto spawned = platform::Process::spawn({"/usr/bin/xmessage", {"-title", title, "-geometry", geometry, title}, {}});
    EXPECT_TRUE(spawned) << title;
    return std::move(*spawned);
}

std::optional<detection::WindowTarget> listed(const std::string& title) {
    for (int i = 0; i < 200; ++i) {
        for (const auto& target : detection::list_window_targets(platform::window_system(), kDesktop)) {
            if (target.title == title) return target;
        }
        std::this_thread::sleep_for(25ms);
    }
    return std::nullopt;
}

PixelRect pixels(const core::Rect<std::int32_t>& r) {
    return {static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y), static_cast<std::uint32_t>(r.width),
            static_cast<std::uint32_t>(r.height)};
}

class HoverFeedbackDisplay : public ui::testing::UiDisplayTest {
protected:
    void TearDown() override {
        for (auto& process : processes_) {
            (void)process.kill(SIGKILL);
            (void)process.wait(5000);
        }
        UiDisplayTest::TearDown();
    }

    // The capture window over the whole display, frozen now: the grab tests' pattern as its
    // desktop and the windows on the display as its window list.
    CaptureWindowRoot& open_capture() {
        auto windows = platform::window_system().top_level_windows();
        EXPECT_TRUE(windows);
        capture_view::CaptureViewInput input;
        input.source.canvas = {0, 0, kDesktop.width, kDesktop.height};
        input.source.images = {{capture_view::testing::pattern_screen(0, kDesktop.width, kDesktop.height),
                                {0, 0, kDesktop.width, kDesktop.height}}};
        input.screens = {{0, 0, kDesktop.width, kDesktop.height}};
        input.settings = settings::default_settings({});
        if (windows) input.window_list = std::move(*windows);
        auto view = std::make_shared<capture_view::CaptureView>(capture_view::new_capture_view(std::move(input)));
        ui::WindowOptions options;
        options.bounds = {kDesktop.x, kDesktop.y, static_cast<std::int32_t>(kDesktop.width),
                          static_cast<std::int32_t>(kDesktop.height)};
        options.kind = ui::WindowKind::overlay;
        options.frameless = true;
        options.topmost = true;
        const CaptureWindowServices services;
        auto handle = app_->open_window(options, [&](ui::Window& window) {
            return std::make_shared<CaptureWindowRoot>(window, std::move(*view), services, kDesktop);
        });
        EXPECT_TRUE(handle);
        window_ = app_->window(*handle);
        EXPECT_TRUE(wait_until([&] { return window_->present_serial() > 0; }));
        auto& root = dynamic_cast<CaptureWindowRoot&>(window_->root());
        root.activate_without_surface();
        return root;
    }

    // XTest moves the pointer, as xdotool does it for any other program.
    void move_pointer(core::Point<std::int32_t> to) {
        auto xdotool = platform::Process::spawn(
            {"/usr/bin/xdotool", {"mousemove", std::to_string(to.x), std::to_string(to.y)}, {}});
        ASSERT_TRUE(xdotool);
        ASSERT_TRUE(xdotool->wait(5000));
    }

    // The frames drawn while the event loop runs, until one satisfies `done` (true) or 10 s pass.
    bool frames_until(CaptureWindowRoot& root, const std::function<bool(const std::optional<HoverFrame>&)>& done,
                      std::vector<std::optional<HoverFrame>>* seen = nullptr) {
        std::uint64_t serial = 0;
        return wait_until([&] {
            if (window_->present_serial() == serial) return false;
            serial = window_->present_serial();
            const auto& frame = root.view().selection.hover_frame();
            if (seen && (seen->empty() || seen->back() != frame)) seen->push_back(frame);
            return done(frame);
        });
    }

    std::vector<platform::Process> processes_;
    ui::Window* window_ = nullptr;
};

// Three overlapping windows: the frame drawn at each pointer position is the top-most window
// there, with its frame extents and its title, and it is what a click selects; over the bare
// desktop no frame is drawn.
TEST_F(HoverFeedbackDisplay, FrameFollowsTheWindowsInStackingOrder) {
    const char* titles[] = {"Lumetra bottom", "Lumetra middle", "Lumetra top"};
    const char* places[] = {"300x200+100+100", "300x200+250+180", "300x200+400+260"};
    detection::WindowTarget targets[3];
    for (int i = 0; i < 3; ++i) {
        processes_.push_back(message_window(titles[i], places[i]));
        const auto target = listed(titles[i]);
        ASSERT_TRUE(target) << titles[i];
        targets[i] = *target;
    }
    auto& root = open_capture();
    // As the capture listed them, frames included.
    for (int i = 0; i < 3; ++i) targets[i] = listed(titles[i]).value_or(targets[i]);
    struct Step {
        core::Point<std::int32_t> at;
        int window;  // -1: none
    };
    const auto inside = [&](int i, std::int32_t dx, std::int32_t dy) {
        return core::Point<std::int32_t>{targets[i].rect.x + dx, targets[i].rect.y + dy};
    };
    // Where two overlap the upper one wins; each window also where only it lies.
    const Step steps[] = {{inside(0, 20, 20), 0}, {inside(1, 20, 20), 1}, {inside(2, 20, 20), 2},
                          {inside(2, 280, 190), 2}, {inside(0, 20, 190), 0}, {{1800, 1000}, -1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.window);
        move_pointer(step.at);
        const std::optional<HoverFrame> want =
            step.window < 0 ? std::nullopt
                            : std::optional(HoverFrame{pixels(targets[step.window].rect), titles[step.window]});
        EXPECT_TRUE(frames_until(root, [&](const auto& frame) { return frame == want; }))
            << (root.view().selection.hover_frame() ? root.view().selection.hover_frame()->label : "no frame");
        EXPECT_EQ(root.view().selection.hover_target(), want ? std::optional(want->rect) : std::nullopt);
    }
}

// A control lingers: after the pointer leaves the form's button for the form's title bar (the
// form stopped, so no answer can come), the button's frame stays drawn while a click would select
// nothing, and then, with no further input, the window's frame takes over.
TEST_F(HoverFeedbackDisplay, ControlFrameLingersThenTheWindowFrameTakesOver) {
    detection::testing::Form form("Lumetra hover form");
    ASSERT_TRUE(form.process && form.target.window != 0 && form.rects.contains("button"));
    // The form answers on the accessibility bus a little after it shows.
    for (int i = 0; i < 40; ++i) {
        const auto answer = detection::query_control_at_point_once(platform::window_system(), kDesktop, form.target,
                                                                   form.centre("button"));
        if (answer && answer->layers.size() >= 2) break;
        std::this_thread::sleep_for(100ms);
    }
    auto& root = open_capture();
    const auto button = pixels(form.rects.at("button"));
    const auto window = pixels(form.target.rect);

    // Resting over the button, its frame is drawn once the probe has answered.
    const auto centre = form.centre("button");
    move_pointer(centre);
    move_pointer({centre.x + 1, centre.y});
    ASSERT_TRUE(frames_until(root, [&](const auto& frame) { return frame && frame->rect == button; }));

    ASSERT_TRUE(form.process->kill(SIGSTOP));
    move_pointer({form.target.rect.x + 40, form.target.rect.y + 6});
    std::vector<std::optional<HoverFrame>> seen;
    bool held_back = false;
    EXPECT_TRUE(frames_until(
        root,
        [&](const auto& frame) {
            if (frame && frame->rect == button && !root.view().selection.hover_target()) held_back = true;
            return frame && frame->rect == window;
        },
        &seen));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front() ? std::optional(seen.front()->rect) : std::nullopt, button) << "the button lingers first";
    EXPECT_TRUE(held_back) << "while the button lingers a click selects nothing";
    ASSERT_TRUE(seen.back());
    EXPECT_EQ(seen.back()->label, form.target.title);
    (void)form.process->kill(SIGCONT);
}

}  // namespace
}  // namespace brivanta::capture_window
