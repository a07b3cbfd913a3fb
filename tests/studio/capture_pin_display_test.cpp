// The capture window's pin with the program's own opener, in one process: a rectangle drawn in
// the capture stays editable on the pin that takes the capture's place, over the capture's pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../ui/display_fixture.hpp"
#include "../ui/xdotool.hpp"
#include "annotation/editor/render_list.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_window/capture_window_root.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin_window/pin_annotation.hpp"
#include "pin_window/pin_context.hpp"
#include "pin_window/pin_process.hpp"
#include "pin_window/pin_view.hpp"
#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"
#include "settings/ui_language.hpp"
#include "support/pattern_image.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::studio {
namespace {

using ui::testing::xdotool;

// Rounds a bar position to the whole pixel that xdotool takes as an argument.
std::string at(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

// An 800 × 600 capture whose every pixel differs from its neighbours and its mirror images.
std::shared_ptr<image::BgraImage> pattern_capture() {
    return std::make_shared<image::BgraImage>(::brivanta::testing::asymmetric_pattern(800, 600));
}

// Keeps the pin's workspace and runtime folders inside a temporary directory and registers them as
// the app's PinContext before a test opens a window.
class CapturePinDisplay : public ui::testing::UiDisplayTest {
protected:
    void SetUp() override {
        UiDisplayTest::SetUp();
        settings::resolve_ui_language(settings::UiLanguage::english);
        pin_window::PinContext context;
        context.data_dir = data_.path();
        context.workspace_root = pin::pin_workspace_root(data_.path());
        context.runtime_dir = data_.path() / "runtime";
        app_->set_global(std::move(context));
    }

    // Lets the test reach the capture's root between events instead of inside a callback. It needs
    // handle_ to name an open window with this root type, so it must not be called once the pin
    // has replaced the capture.
    capture_window::CaptureWindowRoot& root() {
        capture_window::CaptureWindowRoot* found = nullptr;
        (void)app_->update_root<capture_window::CaptureWindowRoot>(
            handle_, [&](capture_window::CaptureWindowRoot& r, ui::Window&) { found = &r; });
        return *found;
    }

    ::brivanta::testing::TempDataDir data_;
    ui::WindowHandle handle_{};
};

TEST_F(CapturePinDisplay, ARectangleDrawnInTheCaptureStaysEditableOnThePin) {
    const auto capture = pattern_capture();
    // Spans x 100 to 400 and y 80 to 280. The same rectangle serves as the initial selection, the
    // region rendered for comparison and the bounds expected of the pin.
    const image::PixelRect area{100, 80, 300, 200};
    capture_view::CaptureViewInput input;
    input.source.canvas = {0, 0, 800, 600};
    input.source.images.push_back({capture, {0, 0, 800, 600}});
    input.screens = {{0, 0, 800, 600}};
    input.initial_area = area;
    capture_window::CaptureWindowServices services;
    services.places = {data_.path(), data_.path()};
    // As the program opens a capture's pin.
    services.open_pin = [](ui::App& app, const capture_view::PinHandoffRequest& request,
                           capture_view::PinReport report) -> core::Result<void> {
        BRIVANTA_TRY(auto pin, pin_window::capture_pin_request(request, std::move(report)));
        return pin_window::open_capture_pin(app, {}, std::move(pin));
    };
    ui::WindowOptions options;
    // The window, the screen and the capture's canvas all start at 0,0 with the same size, so one
    // pair of numbers means the same point in each, and in xdotool's coordinates too.
    options.bounds = {0, 0, 800, 600};
    options.kind = ui::WindowKind::overlay;
    options.frameless = true;
    options.topmost = true;
    auto captured = capture_view::new_capture_view(std::move(input));
    auto handle = app_->open_window(options, [&](ui::Window& window) {
        return std::make_shared<capture_window::CaptureWindowRoot>(window, std::move(captured), services,
                                                                   core::DesktopRect{0, 0, 800, 600});
    });
    ASSERT_TRUE(handle);
    handle_ = *handle;
    ui::Window& window = *app_->window(handle_);
    // Input is sent only after a frame has been presented and the window is active; a click or
    // drag sent earlier could miss it.
    ASSERT_TRUE(wait_until([&] { return window.present_serial() > 0; }));
    root().activate_without_surface();
    ASSERT_TRUE(wait_until([&] { return window.is_active(); }));
    draw_frame(window);
    draw_frame(window);

    // The shape group's main part chooses the rectangle; a drag inside the selection draws one.
    const auto shapes = root().bars().registry()->find("group-shape");
    ASSERT_TRUE(shapes);
    // Seven pixels left of the registered point lies on the main part, clear of the group's
    // chevron. The pointer then leaves the bar for a point inside the selection, so that it does
    // not rest over the group.
    xdotool({"mousemove", at(shapes->x - 7), at(shapes->y), "click", "1", "mousemove", "200", "150"});
    ASSERT_TRUE(wait_until([&] { return root().view().editing.editor().tool == annotation::Tool::Rectangle; }));
    draw_frame(window);
    // The drag runs from (160, 120) to (280, 220), wholly inside the selection, and passes through
    // its midpoint so that the window sees motion while the button is down.
    xdotool({"mousemove", "160", "120", "mousedown", "1", "mousemove", "220", "170", "mousemove", "280", "220",
             "mouseup", "1"});
    ASSERT_TRUE(wait_until([&] { return root().view().editing.editor().document.entries.size() == 1; }));
    draw_frame(window);
    draw_frame(window);

    // The selection with the drawing, rendered straight from the capture's objects.
    render::SceneSource source;
    source.images.push_back({capture, {0, 0, 800, 600}});
    source.canvas = {0, 0, 800, 600};
    const auto scene = render::build_scene(render::new_empty_scene(),
                                           annotation::editor_render_objects(root().view().editing.editor()), source);
    auto expected = render::render_scene_region(*scene, source, area);
    ASSERT_TRUE(expected) << expected.error().message().zh;

    const auto pin_button = root().bars().registry()->find("pin");
    ASSERT_TRUE(pin_button);
    xdotool({"mousemove", at(pin_button->x), at(pin_button->y), "click", "1"});
    // From here on neither the window reference nor root() may be used, since the window they
    // refer to is gone.
    ASSERT_TRUE(wait_until([&] { return app_->window(handle_) == nullptr; })) << "the pin took the capture's place";

    std::optional<ui::WindowHandle> pin;
    for (const auto other : app_->windows()) {
        // The opener hands back no handle, so the pin is found by its root type: update_root
        // yields a value only for a window whose root is a PinView.
        if (app_->update_root<pin_window::PinView>(other, [](pin_window::PinView&, ui::Window&) { return true; })) pin = other;
    }
    ASSERT_TRUE(pin);
    const auto checked = app_->update_root<pin_window::PinView>(*pin, [&](pin_window::PinView& view, ui::Window& w) {
        // The pin has to cover exactly the selected area, in place and in size.
        EXPECT_EQ(w.physical_bounds(), (platform::PhysicalRect{100, 80, 300, 200}));
        EXPECT_TRUE(view.annotations().capture_source());
        EXPECT_TRUE(view.annotations().layer());
        // A fatal assertion cannot be used in a lambda that returns a value, so a pin without a
        // layer leaves here with false, before the layer is dereferenced.
        if (!view.annotations().layer()) return false;
        EXPECT_EQ(view.annotations().layer()->editor.document.entries.size(), 1u);
        // Pixel equality shows that the pin draws the rectangle just as the capture's own objects
        // do, with no shift or change of style.
        EXPECT_EQ(view.output_frame()->pixels, expected->pixels);
        // Undone on the pin, the rectangle goes and the capture's own pixels show.
        pin_window::step_pin_history(view, w, false);
        EXPECT_TRUE(view.annotations().layer()->editor.document.entries.empty());
        EXPECT_EQ(view.output_frame()->pixels, view.base()->pixels);
        // Guards the two pixel checks above: if the rectangle had left no mark, both would pass
        // without proving anything.
        EXPECT_NE(view.base()->pixels, expected->pixels);
        return true;
    });
    // False stands both for the early return and for a callback that never ran, so skipped checks
    // cannot pass unnoticed.
    EXPECT_TRUE(checked.value_or(false));
}

}  // namespace
}  // namespace brivanta::studio
