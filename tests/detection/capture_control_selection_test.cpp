#include <gtest/gtest.h>

#include "detection/capture_control_selection.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::detection {
namespace {

using namespace std::chrono_literals;

constexpr platform::NativeWindow kEditor = 11;
constexpr platform::NativeWindow kTerminal = 12;

// The frozen desktop sits at screen (100, 50): canvas points are screen points less that origin.
const core::DesktopRect kDesktop{100, 50, 1600, 900};

WindowTarget window(platform::NativeWindow handle, core::Rect<std::int32_t> rect,
                    const char* title) {
    WindowTarget t;
    t.title = title;
    t.rect = rect;
    t.window_rect = {rect.x + 100, rect.y + 50, rect.x + rect.width + 100,
                     rect.y + rect.height + 50};
    t.window = handle;
    t.process_id = 4000 + static_cast<std::uint32_t>(handle);
    t.thread_id = 900;
    return t;
}

const WindowTarget kEditorWindow = window(kEditor, {0, 0, 800, 600}, "Editor");
const WindowTarget kTerminalWindow = window(kTerminal, {800, 0, 800, 600}, "Terminal");

struct FakeHost final : ControlSelectionHost {
    bool allowed = true;
    bool blocked = false;
    std::optional<core::Rect<std::int32_t>> explicit_target;
    ControlInstant clock{};
    std::vector<std::chrono::nanoseconds> scheduled;
    int redraws = 0;

    bool control_detection_allowed() const override { return allowed; }
    bool hover_selection_blocked() const override { return blocked; }
    std::optional<core::Rect<std::int32_t>> explicit_hover_target() const override {
        return explicit_target;
    }
    ControlInstant now() const override { return clock; }
    void schedule_requery(std::chrono::nanoseconds delay) override { scheduled.push_back(delay); }
    void redraw() override { ++redraws; }
};

struct FakeProbe final : ControlProbeLink {
    bool running = false;
    int arms = 0;
    std::vector<ControlQueryContext> sent;

    bool started() const override { return running; }
    bool start() override { return running = true; }
    void note_target(const core::DesktopRect&, const WindowTarget*,
                     core::Point<std::int32_t>) override {}
    void arm() override { ++arms; }
    void send(const core::DesktopRect&, const WindowTarget&, core::Point<std::int32_t>,
              ControlQueryContext context) override {
        sent.push_back(std::move(context));
    }
};

// Button inside a panel inside the editor window, as the probe reports them.
std::vector<ControlLayer> editor_layers() {
    return {{"OK", {100, 100, 80, 30}},
            {std::string(), {50, 50, 400, 300}},
            {"Editor", {0, 0, 800, 600}}};
}

ControlProbeResult answer(const ControlQueryContext& sent, bool complete = true,
                          std::vector<ControlLayer> layers = editor_layers()) {
    return {std::move(layers), sent.screen_point, complete, complete,
            ControlSource::UiaControlView};
}

struct Fixture {
    FakeHost host;
    FakeProbe probe;
    CaptureControlSelection selection;

    explicit Fixture(bool auto_snap = true) : selection(setup(auto_snap), host, probe) {}

    static CaptureControlSetup setup(bool auto_snap) {
        CaptureControlSetup s;
        s.auto_snap = auto_snap;
        s.desktop = kDesktop;
        s.windows = {kEditorWindow, kTerminalWindow};
        s.screens.screens = {{0, 0, 800, 900}, {800, 0, 800, 900}};
        return s;
    }

    void move(std::int32_t x, std::int32_t y) {
        selection.update_pointer_window_target({x, y});
        selection.query_control_layers(false);
    }
    void advance(std::chrono::nanoseconds d) { host.clock += d; }
    void reply(const ControlProbeReply& r) {
        selection.apply_control_probe_reply(r, probe.sent.back());
    }
};

TEST(CaptureControlSelection, HoverProbesOnceAndInstallsTheInnermostControl) {
    Fixture f;
    f.selection.update_pointer_window_target({110, 110});
    f.selection.arm_control_detection();
    ASSERT_EQ(f.probe.sent.size(), 1U);
    // The screen point is the canvas point plus the frozen desktop's origin.
    EXPECT_EQ(f.probe.sent[0].screen_point, (core::Point<std::int32_t>{210, 160}));

    // Another move while the query is out sends nothing: one query at a time.
    f.advance(20ms);
    f.move(111, 110);
    EXPECT_EQ(f.probe.sent.size(), 1U);

    f.reply(answer(f.probe.sent[0]));
    const auto state = f.selection.current_control_layers();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->index, 0U);
    EXPECT_EQ(f.selection.hover_target(), (HoverTarget{"OK", {100, 100, 80, 30}, false}));
    // The pointer moved since the query, but the fresh finished answer still holds it: no new
    // query.
    EXPECT_EQ(f.probe.sent.size(), 1U);
    // Leaving the control for the panel around it asks again.
    f.move(300, 300);
    EXPECT_EQ(f.probe.sent.size(), 2U);
}

TEST(CaptureControlSelection, QueriesAreThrottledToOnePerSixteenMilliseconds) {
    Fixture f;
    f.selection.update_pointer_window_target({110, 110});
    f.selection.arm_control_detection();
    f.reply(ControlProbeReply(
        std::unexpected(core::Error::untranslated(core::ErrorKind::not_found, "gone"))));
    const auto sent = f.probe.sent.size();
    f.advance(5ms);
    f.move(300, 300);
    f.move(301, 300);
    EXPECT_EQ(f.probe.sent.size(), sent);
    // The unsatisfying reply asked for a retry timer first; the throttle's deferred query shares
    // it.
    ASSERT_EQ(f.host.scheduled.size(), 1U);
    f.selection.run_deferred_requery();
    f.advance(11ms);
    f.move(302, 300);
    EXPECT_EQ(f.probe.sent.size(), sent + 1);
}

TEST(CaptureControlSelection, AnIncompleteAnswerAtARestingPointerIsRetriedOnce) {
    Fixture f;
    f.selection.update_pointer_window_target({110, 110});
    f.selection.arm_control_detection();
    f.reply(answer(f.probe.sent[0], false));
    ASSERT_EQ(f.host.scheduled, (std::vector<std::chrono::nanoseconds>{125ms}));

    f.advance(125ms);
    f.selection.run_deferred_requery();
    ASSERT_EQ(f.probe.sent.size(), 2U);
    f.reply(answer(f.probe.sent[1], false));
    EXPECT_EQ(f.host.scheduled.size(), 1U) << "a second retry at the same point";

    // Moving the pointer makes a retry possible again.
    f.advance(30ms);
    f.move(112, 110);
    ASSERT_EQ(f.probe.sent.size(), 3U);
    f.reply(answer(f.probe.sent[2], false));
    EXPECT_EQ(f.host.scheduled.size(), 2U);
}

TEST(CaptureControlSelection, AnAnswerForAWindowThePointerLeftIsNotInstalled) {
    Fixture f;
    f.selection.update_pointer_window_target({110, 110});
    f.selection.arm_control_detection();
    f.advance(20ms);
    f.selection.update_pointer_window_target({900, 100});
    f.reply(answer(f.probe.sent[0]));
    EXPECT_FALSE(f.selection.current_control_layers());
    ASSERT_EQ(f.probe.sent.size(), 2U);
    EXPECT_EQ(f.probe.sent[1].window_handle, kTerminal);
}

TEST(CaptureControlSelection, ReturningToAControlWithinTheFreshnessWindowUsesTheCache) {
    Fixture f;
    f.selection.update_pointer_window_target({110, 110});
    f.selection.arm_control_detection();
    f.reply(answer(f.probe.sent[0]));
    ASSERT_EQ(f.selection.result_cache().size(), 1U);

    f.advance(100ms);
    f.move(900, 100); // away to the terminal
    f.selection.apply_control_probe_reply(
        ControlProbeReply(
            std::unexpected(core::Error::untranslated(core::ErrorKind::not_found, "x"))),
        f.probe.sent.back());
    f.advance(100ms);
    f.selection.update_pointer_window_target({120, 115});
    EXPECT_EQ(f.selection.hover_target(), (HoverTarget{"OK", {100, 100, 80, 30}, false}));

    // After 750 ms the entry is gone and the window stands in until the probe answers again.
    f.advance(600ms);
    EXPECT_EQ(f.selection.hover_target(), (HoverTarget{"Editor", {0, 0, 800, 600}, true}));
    f.selection.query_control_layers(false);
    EXPECT_TRUE(f.selection.result_cache().empty());
}

TEST(CaptureControlSelection, WheelOverABareWindowBuildsAStackAndKeepsStepsForTheAnswer) {
    Fixture f(false);
    f.selection.update_pointer_window_target({110, 110});
    f.selection.arm_control_detection();
    EXPECT_TRUE(f.probe.sent.empty()) << "without auto-snap only the wheel probes";

    // One notch toward the user over the bare window: consumed, a window stack, a forced probe.
    EXPECT_TRUE(f.selection.step_control_layer(-1.0F));
    ASSERT_EQ(f.probe.sent.size(), 1U);
    auto state = f.selection.current_control_layers();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->answer.source, ControlSource::WindowOnly);
    EXPECT_EQ(f.selection.hover_target(), (HoverTarget{"Editor", {0, 0, 800, 600}, false}));

    // The answer starts at its window layer and takes the kept step inward to the panel, whose
    // empty label shows the kind of control.
    f.reply(answer(f.probe.sent[0]));
    state = f.selection.current_control_layers();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->index, 1U);
    EXPECT_TRUE(state->wheel_chosen);
    settings::resolve_ui_language(settings::UiLanguage::english);
    EXPECT_EQ(f.selection.hover_target()->label, "UI control");
    settings::resolve_ui_language(settings::UiLanguage::chinese);
    EXPECT_EQ(f.selection.hover_target()->label, "界面控件");

    // Half notches add up; rolling inward past the innermost control of a fresh answer ends there.
    EXPECT_TRUE(f.selection.step_control_layer(-0.5F));
    EXPECT_EQ(f.selection.current_control_layers()->index, 1U);
    EXPECT_TRUE(f.selection.step_control_layer(-0.5F));
    EXPECT_EQ(f.selection.current_control_layers()->index, 0U);
    const auto sent = f.probe.sent.size();
    EXPECT_TRUE(f.selection.step_control_layer(-3.0F));
    EXPECT_EQ(f.selection.current_control_layers()->index, 0U);
    EXPECT_EQ(f.probe.sent.size(), sent);
    // Outward walks skip nothing that holds the pointer and stop at the window.
    EXPECT_TRUE(f.selection.step_control_layer(5.0F));
    EXPECT_EQ(f.selection.current_control_layers()->index, 2U);
}

TEST(CaptureControlSelection, TheGateClosesDetectionAndResetsOnce) {
    Fixture f;
    f.selection.update_pointer_window_target({110, 110});
    f.selection.arm_control_detection();
    f.probe.running = true;
    f.host.allowed = false;
    const int arms = f.probe.arms;
    f.move(111, 110);
    f.move(112, 110);
    EXPECT_EQ(f.probe.arms, arms + 1) << "one reset while the gate stays closed";
    EXPECT_FALSE(f.selection.step_control_layer(1.0F));
    // A reply sent before the reset belongs to an old generation.
    f.host.allowed = true;
    f.reply(answer(f.probe.sent[0]));
    EXPECT_FALSE(f.selection.current_control_layers());
}

TEST(CaptureControlSelection, SelectionRectangleFollowsMonitorsAndExplicitTargets) {
    // A window over both monitors is offered as the monitor under the pointer.
    Fixture f;
    f.selection.reset_control_detection_for_refresh([] {
        auto s = Fixture::setup(true);
        s.windows = {window(kEditor, {0, 0, 1600, 900}, "Wide")};
        return s;
    }());
    f.selection.update_pointer_window_target({1000, 400});
    EXPECT_EQ(f.selection.hover_selection_rect(), (core::Rect<std::int32_t>{800, 0, 800, 900}));

    f.host.explicit_target = core::Rect<std::int32_t>{5, 6, 7, 8};
    EXPECT_EQ(f.selection.hover_selection_rect(), f.host.explicit_target);
    f.host.blocked = true;
    EXPECT_FALSE(f.selection.hover_selection_rect());

    // Without auto-snap and without a window, a click selects the monitor under the pointer.
    Fixture bare(false);
    bare.selection.reset_control_detection_for_refresh([] {
        auto s = Fixture::setup(false);
        s.windows.clear();
        return s;
    }());
    bare.selection.update_pointer_window_target({200, 700});
    EXPECT_EQ(bare.selection.hover_selection_rect(), (core::Rect<std::int32_t>{0, 0, 800, 900}));
}

TEST(CaptureControlSelection, HoverCandidateCarriesTheOfferedLayerState) {
    Fixture f;
    f.selection.update_pointer_window_target({110, 110});
    f.selection.arm_control_detection();
    // Before any answer: the window itself, with nothing from a layer state.
    auto c = f.selection.hover_candidate();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->rectangle, (CanvasRect{0, 0, 800, 600}));
    EXPECT_EQ(c->window, kEditor);
    EXPECT_TRUE(c->window_level);
    EXPECT_FALSE(c->probe_point);
    EXPECT_FALSE(c->control || c->leaf || c->complete || c->finished || c->wheel_chosen);

    // The finished answer: its innermost control, probed at the screen point less the desktop's
    // origin.
    f.reply(answer(f.probe.sent[0]));
    c = f.selection.hover_candidate();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->label, "OK");
    EXPECT_EQ(c->rectangle, (CanvasRect{100, 100, 80, 30}));
    EXPECT_EQ(c->probe_point, (CanvasPoint{110, 110}));
    EXPECT_FALSE(c->window_level);
    EXPECT_TRUE(c->control && c->leaf && c->complete && c->finished);
    EXPECT_FALSE(c->wheel_chosen || c->recent_repick);

    // Onto the panel: pointer movement repicks the stack there, which auto-snap does not offer.
    f.advance(5ms);
    f.selection.update_pointer_window_target({300, 300});
    EXPECT_TRUE(f.selection.hover_candidate()->window_level);
    // The wheel keeps the repicked panel: chosen with the wheel and a recent repick, no longer
    // the leaf nor finished.
    EXPECT_TRUE(f.selection.step_control_layer(-1.0F));
    c = f.selection.hover_candidate();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->rectangle, (CanvasRect{50, 50, 400, 300}));
    EXPECT_EQ(c->label, f.selection.hover_target()->label);
    EXPECT_TRUE(c->wheel_chosen && c->recent_repick && c->control && c->complete);
    EXPECT_FALSE(c->leaf || c->finished || c->window_level);

    // A window over both monitors is offered as the monitor under the pointer; one partly off the
    // frozen desktop is offered nothing.
    for (const auto& [rect, want] :
         {std::pair{core::Rect<std::int32_t>{0, 0, 1600, 900}, std::optional(CanvasRect{800, 0, 800, 900})},
          std::pair{core::Rect<std::int32_t>{-10, 0, 1000, 900}, std::optional<CanvasRect>()}}) {
        Fixture wide;
        wide.selection.reset_control_detection_for_refresh([&] {
            auto s = Fixture::setup(true);
            s.windows = {window(kEditor, rect, "Wide")};
            return s;
        }());
        wide.selection.update_pointer_window_target({900, 400});
        const auto offered = wide.selection.hover_candidate();
        EXPECT_EQ(offered ? std::optional(offered->rectangle) : std::nullopt, want) << rect.x;
    }
}

TEST(CaptureControlSelection, DrawnFrameLingersOnTheControlWhileAClickSelectsNothing) {
    Fixture f;
    f.selection.update_pointer_window_target({110, 110});
    f.selection.arm_control_detection();
    auto frame = f.selection.update_hover_feedback();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->label, "Editor");
    f.reply(answer(f.probe.sent[0]));
    frame = f.selection.update_hover_feedback();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->rectangle, (CanvasRect{100, 100, 80, 30}));
    EXPECT_FALSE(frame->animating) << "a refinement is drawn at once";

    // Up to the editor's title area, where only the window is under the pointer: the button
    // stays drawn for a second, and meanwhile a click selects nothing.
    f.advance(10ms);
    f.move(400, 20);
    const auto left_at = f.host.clock;
    EXPECT_EQ(f.selection.update_hover_feedback()->label, "OK");
    EXPECT_FALSE(f.selection.hover_selection_rect());
    EXPECT_EQ(f.selection.feedback().next_feedback_deadline(), left_at + 1s);
    f.advance(999ms);
    EXPECT_EQ(f.selection.update_hover_feedback()->label, "OK");
    f.advance(1ms);
    frame = f.selection.update_hover_feedback();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->rectangle, (CanvasRect{0, 0, 800, 600}));
    EXPECT_EQ(f.selection.hover_selection_rect(), (core::Rect<std::int32_t>{0, 0, 800, 600}));
}

TEST(CaptureControlSelection, BlockedOrExplicitTargetsResetTheFeedback) {
    struct Case {
        bool blocked;
        std::optional<core::Rect<std::int32_t>> explicit_target;
        std::optional<CanvasRect> drawn;
    };
    const Case cases[] = {
        {true, std::nullopt, std::nullopt},
        // The window's own rectangle is drawn clipped to the 1600 × 900 canvas.
        {false, core::Rect<std::int32_t>{-5, 880, 50, 40}, CanvasRect{0, 880, 45, 20}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.selection.update_pointer_window_target({110, 110});
        f.selection.arm_control_detection();
        f.reply(answer(f.probe.sent[0]));
        ASSERT_EQ(f.selection.update_hover_feedback()->label, "OK");

        f.host.blocked = c.blocked;
        f.host.explicit_target = c.explicit_target;
        const auto frame = f.selection.update_hover_feedback();
        EXPECT_EQ(frame ? std::optional(frame->rectangle) : std::nullopt, c.drawn);
        if (frame) {
            EXPECT_EQ(frame->label, settings::pick_ui_text("屏幕范围", "Screen area"));
        }

        // The button was forgotten: back over the title area the window shows at once.
        f.host.blocked = false;
        f.host.explicit_target.reset();
        f.advance(10ms);
        f.move(400, 20);
        EXPECT_EQ(f.selection.update_hover_feedback()->label, "Editor");
    }
}

TEST(CaptureControlSelection, PressesStayClicksWithinTwoPixels) {
    struct Case {
        core::Point<std::int32_t> to;
        bool plain;
        bool dragging;
    };
    for (const auto& c : {Case{{12, 8}, true, false}, Case{{13, 10}, true, true},
                          Case{{10, 7}, true, true}, Case{{10, 10}, false, true}}) {
        PressDrag press{{10, 10}, c.plain, false};
        update_press_drag(press, c.to);
        EXPECT_EQ(press.dragging, c.dragging) << c.to.x << "," << c.to.y;
    }
}

TEST(CaptureControlSelection, FrozenColourIsReadAtTheClampedPoint) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> read;
    const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        read.emplace_back(x, y);
        return 0xFF112233U; // BGRA bytes 33 22 11 FF: red 0x11, green 0x22, blue 0x33
    };
    EXPECT_EQ(sample_frozen_color(40, 30, {-5, 99}, pixel), 0x112233U);
    EXPECT_EQ(sample_frozen_color(40, 30, {7, 3}, pixel), 0x112233U);
    EXPECT_EQ(read, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 29}, {7, 3}}));
}

} // namespace
} // namespace brivanta::detection
