#pragma once
// What the recording windows' display tests share: the open window, its probe, waiting on the
// probe while the event loop runs, and clicks on its controls.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string_view>

#include "recording_window/recording_window.hpp"
#include "ui/display_fixture.hpp"

namespace brivanta::recording_window {

class RecordingWindowDriver : public ui::testing::UiDisplayTest {
protected:
    void TearDown() override {
        if (window_ && app_->window(*window_)) (void)app_->close_window(*window_);
        spin(200);
        UiDisplayTest::TearDown();
    }

    void open_window(RecordingWindowStart start) {
        auto opened = open_recording_window(*app_, std::move(start));
        ASSERT_TRUE(opened) << opened.error().message().en;
        window_ = *opened;
    }
    RecordingWindowProbe probe() {
        auto p = recording_window_probe(*app_, *window_);
        EXPECT_TRUE(p);
        return p.value_or(RecordingWindowProbe{});
    }
    bool wait_for(const std::function<bool(const RecordingWindowProbe&)>& done, int timeout_ms = 20'000) {
        return wait_until([&] {
            auto p = recording_window_probe(*app_, *window_);
            return p && done(*p);
        }, timeout_ms);
    }
    void click(std::string_view id) { ASSERT_TRUE(click_recording_control(*app_, *window_, id)); }

    std::optional<ui::WindowHandle> window_;
};

}  // namespace brivanta::recording_window
