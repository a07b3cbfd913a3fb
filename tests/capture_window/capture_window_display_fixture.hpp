#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../ui/display_fixture.hpp"
#include "../ui/xdotool.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_window/capture_window_root.hpp"
#include "clipboard/clipboard_write.hpp"
#include "core/environment.hpp"
#include "image/bgra_image.hpp"
#include "settings/ui_language.hpp"
#include "support/language_scope.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::capture_window::testing {

// A capture window over an 800 × 600 canvas at the top-left corner of the display, so window
// points are screen points; the interface speaks English. Tests drive it through XTest.
class CaptureWindowDisplayTest : public ui::testing::UiDisplayTest {
protected:
    static constexpr std::int32_t kWidth = 800;
    static constexpr std::int32_t kHeight = 600;

    brivanta::testing::LanguageScope english_{settings::UiLanguage::english};

    // A canvas of one grey.
    static std::shared_ptr<image::BgraImage> plain_canvas() {
        auto layer = std::make_shared<image::BgraImage>();
        layer->width = kWidth;
        layer->height = kHeight;
        layer->pixels.assign(std::size_t{kWidth} * kHeight * 4, 0x90);
        return layer;
    }

    // Opens the window over `layer` with `area` selected (none: before an area), lets `adjust`
    // change the view's input, and waits until it is presented and active.
    ui::Window& open_capture_window(std::shared_ptr<const image::BgraImage> layer, std::optional<image::PixelRect> area,
                                    const CaptureWindowServices& services,
                                    const std::function<void(capture_view::CaptureViewInput&)>& adjust = {}) {
        capture_view::CaptureViewInput input;
        input.source.canvas = {0, 0, kWidth, kHeight};
        input.source.images.push_back({std::move(layer), {0, 0, kWidth, kHeight}});
        input.screens = {{0, 0, kWidth, kHeight}};
        input.initial_area = area;
        if (adjust) adjust(input);
        auto view = capture_view::new_capture_view(std::move(input));
        ui::WindowOptions options;
        options.bounds = {0, 0, kWidth, kHeight};
        options.kind = ui::WindowKind::overlay;
        options.frameless = true;
        options.topmost = true;
        auto handle = app_->open_window(options, [&](ui::Window& window) {
            return std::make_shared<CaptureWindowRoot>(window, std::move(view), services,
                                                       core::DesktopRect{0, 0, kWidth, kHeight});
        });
        EXPECT_TRUE(handle);
        handle_ = *handle;
        ui::Window& window = *app_->window(handle_);
        EXPECT_TRUE(wait_until([&] { return window.present_serial() > 0; }));
        root().activate_without_surface();
        EXPECT_TRUE(wait_until([&] { return window.is_active(); }));
        return window;
    }

    CaptureWindowRoot& root() {
        CaptureWindowRoot* found = nullptr;
        (void)app_->update_root<CaptureWindowRoot>(handle_, [&](CaptureWindowRoot& r, ui::Window&) { found = &r; });
        return *found;
    }
    capture_view::CaptureView& view() { return root().view(); }

    // Opens the toolbar's recognition flyout under the pointer and clicks its row `id`.
    void choose_recognition_row(ui::Window& window, std::string_view id) {
        const auto at = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
        const auto group = root().bars().registry()->find("group-recognize");
        ASSERT_TRUE(group);
        ui::testing::xdotool({"mousemove", at(group->x), at(group->y)});
        ASSERT_TRUE(wait_until([&] {
            draw_frame(window);
            return root().bars().registry()->find(id).has_value();
        })) << id;
        const auto row = *root().bars().registry()->find(id);
        ui::testing::xdotool({"mousemove", at(row.x), at(group->y), "mousemove", at(row.x), at(row.y), "click", "1"});
    }

    // The texts drawn under the element `id` in this frame of the capture window.
    std::vector<std::string> texts_under(ui::Window& window, std::string_view id) {
        std::vector<std::string> texts;
        std::function<void(const ui::Element&, bool)> collect = [&](const ui::Element& e, bool inside) {
            inside = inside || (e.id && *e.id == id);
            if (inside && !e.text.empty()) texts.push_back(e.text);
            for (const auto& child : e.children) collect(child, inside);
        };
        collect(root().render(window), false);
        return texts;
    }

    // Services whose recognition finds its models through the program's environment (with its
    // data in the test's folder) and whose copies go to `resident`.
    CaptureWindowServices recognition_services(clipboard::ResidentClipboard& resident) {
        CaptureWindowServices services;
        services.places = {data_.path(), data_.path()};
        services.environment = core::Environment::from_process();
        services.environment.data_dir = data_.path().string();
        services.resident_clipboard = &resident;
        return services;
    }

    // Presses R and draws frames until the result is shown.
    ::testing::AssertionResult recognise_with_key(ui::Window& window) {
        ui::testing::xdotool({"key", "r"});
        if (wait_until([&] {
                draw_frame(window);
                return (view().recognised.ocr() != nullptr);
            }, 120'000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << view().output.status_message();
    }

    ::brivanta::testing::TempDataDir data_;
    ui::WindowHandle handle_{};
};

}  // namespace brivanta::capture_window::testing
