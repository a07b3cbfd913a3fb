#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "capture_window/long_clip_editor_window.hpp"
#include "ui/display_fixture.hpp"
#include "ui/xdotool.hpp"

namespace brivanta::capture_window::testing {

// A clip editor over a long image with the default toolbar (Shapes, Lines, Markup, Text, Redact
// and Erase, grouped), driven by real pointer input through XTest and by dispatched keys.
class LongClipEditorDisplayTest : public ui::testing::UiDisplayTest {
protected:
    void open(image::BgraImage image, LongClipEditorOutputs outputs) {
        auto opened = open_long_clip_editor(*app_, std::move(image), false, std::move(outputs), toolbar::default_toolbar_config());
        ASSERT_TRUE(opened) << opened.error().message().en;
        editor_ = *opened;
        window_ = app_->window(editor_);
        ASSERT_TRUE(window_);
        ASSERT_TRUE(wait_until([&] { return window_->present_serial() > 0; }));
        draw_frame(*window_);
    }

    LongClipEditorProbe probe() {
        auto p = long_clip_editor_probe(*app_, editor_);
        EXPECT_TRUE(p);
        return p.value_or(LongClipEditorProbe{});
    }

    // The pointer to a logical point of the editor window.
    void pointer_to(float x, float y) {
        const platform::PhysicalRect at = window_->physical_bounds();
        const float s = window_->scale_factor();
        ui::testing::xdotool({"mousemove", std::to_string(at.x + static_cast<int>(std::lround(x * s))),
                              std::to_string(at.y + static_cast<int>(std::lround(y * s)))});
        spin(100);
    }

    void click(float x, float y) {
        pointer_to(x, y);
        ui::testing::xdotool({"click", "1"});
        spin(200);
        draw_frame(*window_);
    }

    void key(const char* name, ui::Modifiers m = {}) {
        window_->dispatch_input(ui::KeyDownEvent{name, "", m, false});
        draw_frame(*window_);
    }

    // The column (70 px wide below the 48-px top bar, 10 px of padding) holds 49-px buttons 3 px
    // apart: Clip, Select, a divider with 6 px on each side, then the toolbar's entries.
    static constexpr float kColumnX = 35, kSelectY = 48 + 10 + 49 + 3 + 24.5f, kFirstEntryY = 178 + 24.5f;
    // The palette stands 12 px inside the canvas (which starts at x 70, y 48) with 14 px of
    // padding; its 26-px header and 10 px below it come before the first 39-px tool button.
    static constexpr float kFirstPaletteToolX = 70 + 12 + 14 + 64, kFirstPaletteToolY = 48 + 12 + 14 + 26 + 10 + 19.5f;
    static constexpr float kCloseX = 70 + 12 + 288 - 14 - 13, kCloseY = 48 + 12 + 14 + 13;

    ui::WindowHandle editor_;
    ui::Window* window_ = nullptr;
};

}  // namespace brivanta::capture_window::testing
