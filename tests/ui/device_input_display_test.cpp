// Real device input, typed and clicked through XTest by xdotool, goes through the same translation
// and dispatch as posted input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display_fixture.hpp"
#include <QWindow>

#include "xdotool.hpp"

namespace brivanta::ui {
namespace {

using DeviceInput = testing::UiDisplayTest;

using testing::xdotool;

std::string describe_modifiers(const Modifiers& m) {
    return std::string(m.control ? "ctrl-" : "") + (m.alt ? "alt-" : "") +
           (m.shift ? "shift-" : "");
}

TEST_F(DeviceInput, RealClicksAndKeysArriveWithCountsNamesAndText) {
    std::vector<std::string> log;
    Window& w = open({100, 100, 200, 200}, [&](Window& window) {
        const auto marker = [&window] { return window.current_marker() == kRealInput ? "" : "*"; };
        return div()
            .on(EventType::mouse_down,
                [&log, marker](const InputEvent& e, EventContext&) {
                    const auto& down = std::get<MouseDownEvent>(e);
                    log.push_back(marker() + std::string("down") +
                                  std::to_string(down.click_count));
                })
            .on(EventType::mouse_move,
                [&log, marker](const InputEvent&, EventContext&) {
                    log.push_back(marker() + std::string("move"));
                })
            .on(EventType::key_down, [&log](const InputEvent& e, EventContext&) {
                const auto& key = std::get<KeyDownEvent>(e);
                log.push_back("key " + describe_modifiers(key.modifiers) + key.key + " '" +
                              key.text + "'");
            });
    });
    w.activate();
    ASSERT_TRUE(wait_until([&] { return w.is_active(); }));
    const std::string id = std::to_string(w.native_window());

    xdotool({"mousemove", "--window", id, "20", "20"});
    xdotool({"click", "--repeat", "3", "--delay", "40", "1"});
    xdotool({"key", "grave", "ctrl+shift+a", "Escape"});
    ASSERT_TRUE(wait_until([&] { return !log.empty() && log.back().starts_with("key escape"); }));
    std::erase(log, "move");
    EXPECT_EQ(log, (std::vector<std::string>{"down1", "down2", "down3", "key backtick '`'",
                                             "key ctrl-shift-a ''", "key escape ''"}));

    // With the filter, real moves are dropped while marked ones still arrive.
    log.clear();
    w.set_input_filter([](const InputEvent& e, InputMarker marker) {
        return marker != kRealInput || !std::holds_alternative<MouseMoveEvent>(e);
    });
    xdotool({"mousemove", "--window", id, "60", "60"});
    post_input(w, MouseMoveEvent{{70, 70}, std::nullopt, {}}, 1);
    ASSERT_TRUE(wait_until([&] { return !log.empty(); }));
    spin(100);
    EXPECT_EQ(log, (std::vector<std::string>{"*move"}));
}

TEST_F(DeviceInput, EveryWindowKindOpensWithANativeWindow) {
    struct Case {
        const char* name;
        WindowKind kind;
        bool transparent;
        bool click_through;
    };
    const Case cases[] = {
        {"normal", WindowKind::normal, false, false},
        {"popup", WindowKind::popup, false, false},
        {"tool", WindowKind::tool, true, false},
        {"overlay", WindowKind::overlay, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowOptions options;
        options.kind = c.kind;
        options.transparent = c.transparent;
        options.click_through = c.click_through;
        options.focus = false;
        Window& w = open(
            {10, 10, 120, 80}, [](Window&) { return div().bg(rgb(0x808080)); }, options);
        EXPECT_NE(w.native_window(), 0u);
        EXPECT_EQ(w.scale_factor(), 1.0f); // Xvfb runs at 96 DPI
        EXPECT_EQ(w.viewport_size(), (Size{120, 80}));
        ASSERT_TRUE(app_->close_window(w.handle()));
    }
}

TEST_F(DeviceInput, CursorFollowsTheElementUnderThePointerAndWindowListenersSeeEveryEvent) {
    int window_level = 0;
    Window& w = open({0, 0, 200, 100}, [&](Window& window) {
        window.on_pointer_event(
            [&window_level](const InputEvent&, EventContext&) { ++window_level; });
        return div()
            .child(div().size(50, 50).cursor(CursorKind::pointing_hand))
            .child(div().size(50, 50).cursor(CursorKind::ibeam));
    });
    w.dispatch_input(MouseMoveEvent{{10, 10}, std::nullopt, {}});
    EXPECT_EQ(w.qwindow()->cursor().shape(), Qt::PointingHandCursor);
    w.dispatch_input(MouseMoveEvent{{60, 10}, std::nullopt, {}});
    EXPECT_EQ(w.qwindow()->cursor().shape(), Qt::IBeamCursor);
    w.dispatch_input(MouseMoveEvent{{150, 80}, std::nullopt, {}});
    EXPECT_EQ(w.qwindow()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(window_level, 3);
}

} // namespace
} // namespace brivanta::ui
