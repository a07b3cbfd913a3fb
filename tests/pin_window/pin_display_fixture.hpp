#pragma once

// The set-up the in-process pin display tests share: a pin context over a temporary data folder
// whose copies reach a recording clipboard, and pins opened, driven and read on the UI thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "annotation/editor/pointer.hpp"
#include "pin_window/pin_action_runner.hpp"
#include "pin_window/pin_context.hpp"
#include "pin_window/pin_opener.hpp"
#include "pin_window/pin_view.hpp"
#include "pin_window/recording_clipboard.hpp"
#include "settings/preferences.hpp"
#include "support/temp_data_dir.hpp"
#include "ui/display_fixture.hpp"

namespace brivanta::pin_window {

class PinDisplayTest : public ui::testing::UiDisplayTest {
protected:
    void SetUp() override {
        UiDisplayTest::SetUp();
        auto environment = core::Environment::from_process();
        environment.data_dir = data_.path().string();
        PinContext context;
        context.data_dir = data_.path();
        context.places = settings::settings_places(data_.path(), environment);
        context.clipboard.resident = &clipboard_;
        context.environment = environment;
        app_->set_global(std::move(context));
    }

    // A pin of `image` at (x, y), once its first frame is on screen.
    ui::WindowHandle open_pin_of(image::BgraImage image, std::int32_t x, std::int32_t y) {
        PinOpenRequest request;
        request.image = std::make_shared<const image::BgraImage>(std::move(image));
        request.x = x;
        request.y = y;
        bool shown = false;
        request.presented = [&shown](core::Result<ui::WindowHandle> outcome) { shown = outcome.has_value(); };
        auto handle = open_raster_pin(*app_, std::move(request));
        EXPECT_TRUE(handle);
        EXPECT_TRUE(wait_until([&] { return shown; }));
        return handle.value_or(ui::WindowHandle{});
    }

    template <class Fn> auto with_pin(ui::WindowHandle pin, Fn&& fn) {
        auto done = app_->update_root<PinView>(pin, std::forward<Fn>(fn));
        EXPECT_TRUE(done);
        return std::move(done).value();
    }

    void act(ui::WindowHandle pin, PinAction action) {
        with_pin(pin, [action](PinView& view, ui::Window& window) { run_pin_action(view, action, window); });
    }

    std::string status(ui::WindowHandle pin) {
        return with_pin(pin, [](PinView& view, ui::Window&) { return view.status().text().en; });
    }

    // A stroke from (30, 30) through (90, 60), still held (`finish` false) or released at (120, 70).
    static void draw_stroke(PinView& view, bool finish = true) {
        ASSERT_TRUE(view.set_annotation_mode(true));
        auto& editor = view.annotations().layer()->editor;
        annotation::editor_pointer_down(editor, {30, 30}, 3);
        annotation::editor_pointer_move(editor, {90, 60});
        if (finish) annotation::editor_pointer_up(editor, {120, 70});
    }

    testing::TempDataDir data_;
    RecordingClipboard clipboard_;
};

}  // namespace brivanta::pin_window
