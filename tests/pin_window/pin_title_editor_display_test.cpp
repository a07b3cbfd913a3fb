// The title input of a pin as a user drives it: F2 opens it with the title, Enter stores the
// edited title in the record and on the pin, Escape closes without storing, and a press elsewhere
// on the pin commits. A new title side reaches every pin of the process.
#include <gtest/gtest.h>

#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "pin_window/pin_context.hpp"
#include "pin_window/pin_opener.hpp"
#include "pin_window/pin_view.hpp"
#include "support/temp_data_dir.hpp"
#include "toolbar/text_field.hpp"
#include "ui/display_fixture.hpp"
#include "ui/xdotool.hpp"

namespace brivanta::pin_window {
namespace {

class PinTitleEditorTest : public ui::testing::UiDisplayTest {
protected:
    void SetUp() override {
        UiDisplayTest::SetUp();
        PinContext context;
        context.data_dir = data_.path();
        context.workspace_root = pin::pin_workspace_root(data_.path());
        context.runtime_dir = data_.path() / "runtime";
        app_->set_global(std::move(context));
    }

    ui::WindowHandle open_pin(std::int32_t x, std::int32_t y) {
        image::BgraImage image;
        image.width = 240;
        image.height = 120;
        image.pixels.assign(240 * 120 * 4, 180);
        PinOpenRequest request;
        request.image = std::make_shared<const image::BgraImage>(std::move(image));
        request.x = x;
        request.y = y;
        bool shown = false;
        request.presented = [&shown](core::Result<ui::WindowHandle> result) { shown = result.has_value(); };
        auto opened = open_raster_pin(*app_, std::move(request));
        EXPECT_TRUE(opened) << opened.error().message().zh;
        EXPECT_TRUE(wait_until([&] { return shown; }));
        return opened ? *opened : ui::WindowHandle{};
    }

    template <class F> void with_pin(ui::WindowHandle handle, F f) {
        const auto ran = app_->update_root<PinView>(handle, [&](PinView& view, ui::Window& window) {
            f(view, window);
            return true;
        });
        EXPECT_TRUE(ran.value_or(false));
    }

    std::string stored_title() const {
        auto workspace = pin::open_and_load_pin_workspace(pin::pin_workspace_root(data_.path()));
        return workspace && workspace->pins.size() == 1 ? workspace->pins.front().title : "?";
    }

    bool editor_open(ui::WindowHandle pin) {
        bool open = false;
        with_pin(pin, [&](PinView& view, ui::Window&) { open = view.mode().title_editor() != nullptr; });
        return open;
    }

    // Opens the input with F2 on the active pin and replaces its text.
    void edit_to(ui::WindowHandle pin, const std::string& text) {
        ui::Window* window = app_->window(pin);
        window->activate();
        ASSERT_TRUE(wait_until([&] { return window->is_active(); }));
        ui::testing::xdotool({"key", "F2"});
        ASSERT_TRUE(wait_until([&] { return editor_open(pin); }));
        with_pin(pin, [&](PinView& view, ui::Window& w) {
            view.mode().title_editor()->model().set_text(text);
            w.refresh();
        });
        draw_frame(*window);
    }

    testing::TempDataDir data_;
};

TEST_F(PinTitleEditorTest, EnterStoresEscapeDiscardsAndAPressElsewhereCommits) {
    const ui::WindowHandle pin = open_pin(200, 150);
    ASSERT_TRUE(wait_until([&] { return stored_title() == "贴图"; }));

    // The default title opens as an empty input.
    edit_to(pin, "");
    with_pin(pin, [](PinView& view, ui::Window&) { EXPECT_EQ(view.mode().title_editor()->model().text(), ""); });
    with_pin(pin, [](PinView& view, ui::Window& window) {
        view.mode().title_editor()->model().set_text("  Q3 report  ");
        window.refresh();
    });
    ui::testing::xdotool({"key", "Return"});
    ASSERT_TRUE(wait_until([&] { return !editor_open(pin); }));
    EXPECT_EQ(stored_title(), "Q3 report");
    with_pin(pin, [](PinView& view, ui::Window&) { EXPECT_EQ(view.title().title(), "Q3 report"); });

    // Escape keeps the stored title; the input opened with it.
    edit_to(pin, "discarded");
    ui::testing::xdotool({"key", "Escape"});
    ASSERT_TRUE(wait_until([&] { return !editor_open(pin); }));
    EXPECT_EQ(stored_title(), "Q3 report");
    EXPECT_TRUE(app_->window(pin)) << "Escape in the input does not close the pin";

    // The input stands at the bottom; a press near the top of the pin commits.
    edit_to(pin, "kept by a click");
    ui::testing::xdotool({"mousemove", "320", "160"});
    ui::testing::xdotool({"click", "1"});
    ASSERT_TRUE(wait_until([&] { return !editor_open(pin); }));
    EXPECT_EQ(stored_title(), "kept by a click");
}

TEST_F(PinTitleEditorTest, ANewTitleSideReachesEveryPin) {
    const ui::WindowHandle first = open_pin(100, 100);
    const ui::WindowHandle second = open_pin(400, 300);
    broadcast_to_pin_views(1, *app_);
    for (const auto pin : {first, second}) {
        with_pin(pin, [](PinView& view, ui::Window&) { EXPECT_EQ(view.title().position(), 1); });
    }
    broadcast_to_pin_views(0, *app_);
    with_pin(second, [](PinView& view, ui::Window&) { EXPECT_EQ(view.title().position(), 0); });
}

}  // namespace
}  // namespace brivanta::pin_window
