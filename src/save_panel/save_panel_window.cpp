/*
 * Opens the save panel in a window of its own and connects the panel to the application around it.
 * The image is checked first, then the window is sized and centred from the primary display, and
 * the callback given to open_window builds the panel and its root view. In that callback the panel
 * receives closures for background work, posting, redrawing and closing. Stacking and the draw
 * trace wait for the window's next frame.
 */
#include "save_panel/save_panel_window.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "capture/startup_records.hpp"
#include "platform/window_at_point.hpp"
#include "platform/primary_monitor.hpp"
#include "save_panel/folder_picker.hpp"
#include "save_panel/save_panel_view.hpp"
#include "settings/ui_language.hpp"
#include "ui/entity.hpp"
#include "ui/executor.hpp"

namespace brivanta::save_panel {
namespace {

constexpr float kPreferredWidth = 680;
constexpr float kPreferredHeight = 760;

// Used as a divisor later, so a missing screen or a ratio that is not positive falls back to 1.
float primary_scale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr && screen->devicePixelRatio() > 0 ? static_cast<float>(screen->devicePixelRatio()) : 1.0f;
}

// Puts the asking window right below the panel's top-level window (its frame under a window
// manager). A failure leaves the stacking as it was: the panel still works, only hidden.
void stack_below_panel(ui::App& app, ui::WindowHandle over, ui::Window& panel) {
    const auto frame = platform::top_level_of(panel.native_window());
    if (!frame || !*frame) return;
    (void)app.update_window(over, [sibling = **frame](ui::Window& asking) { (void)asking.stack_below(sibling); });
}

}  // namespace

core::BilingualText capture_save_title() { return {"保存图片", "Save image"}; }
core::BilingualText pin_save_title() { return {"保存贴图", "Save pin"}; }
core::BilingualText long_capture_save_title() { return {"保存长截图", "Save long capture"}; }
core::BilingualText save_panel_opened_status() {
    return {"选择保存格式、名称和位置…", "Choose format, name and location…"};
}

core::Result<void> check_save_image(const image::BgraImage& image) {
    // Casting the first factor makes the whole product 64-bit: 40000 × 30000 × 4 is 4,800,000,000,
    // more than 32 bits hold.
    const auto expected = static_cast<std::uint64_t>(image.width) * image.height * 4;
    // The zero tests are needed beside the length test, since a 0 × 0 image without pixels has
    // exactly the expected 0 bytes.
    if (image.width == 0 || image.height == 0 || image.pixels.size() != expected) {
        return core::Error::bad_input({"保存图像尺寸或像素无效", "The image size or pixels to save are invalid"});
    }
    return {};
}

// A 1920 × 1080 display gives the full 680 × 760. At 800 × 600 the height becomes 600 − 72 = 528,
// and at 280 × 300 both floors apply, giving 240 × 260.
core::SizeF save_window_size(std::optional<core::SizeF> display) {
    if (!display) return {kPreferredWidth, kPreferredHeight};
    return {std::min(kPreferredWidth, std::max(240.0f, display->width - 48)),
            std::min(kPreferredHeight, std::max(260.0f, display->height - 72))};
}

core::Result<ui::WindowHandle> open_save_panel_window(ui::App& app, SavePanelWindowRequest request) {
    if (!request.image) return core::Error::bad_input({"保存图像尺寸或像素无效", "The image size or pixels to save are invalid"});
    BRIVANTA_TRY_VOID(check_save_image(*request.image));
    // X11 reports the display in physical pixels; the window's size is logical, so both go through
    // the primary screen's device pixels per logical pixel (1 unless Qt is told to scale).
    const auto display = platform::primary_monitor_rect();
    const float scale = primary_scale();
    std::optional<core::SizeF> display_size;
    if (display) {
        display_size = core::SizeF{static_cast<float>(display->width) / scale, static_cast<float>(display->height) / scale};
    }
    const auto size = save_window_size(display_size);
    const auto width = static_cast<std::int32_t>(std::lround(size.width * scale));
    const auto height = static_cast<std::int32_t>(std::lround(size.height * scale));
    platform::PhysicalRect bounds{0, 0, width, height};
    // A 3840 × 2160 display at scale 2 gives a 1360 × 1520 physical window, offset by 1240 and 320
    // from the display's own origin, which need not be 0, 0. With no display known the window
    // stays at 0, 0.
    if (display) {
        bounds.x = display->x + (display->width - width) / 2;
        bounds.y = display->y + (display->height - height) / 2;
    }
    if (!request.pick_folder) request.pick_folder = desktop_folder_picker(app);

    ui::WindowOptions options;
    options.bounds = bounds;
    options.title = settings::pick_ui_text_pair(request.title);
    options.topmost = true;
    const auto opened_at = std::chrono::steady_clock::now();
    const bool trace = request.startup_trace;
    // The callback is mutable because it moves on_finish out of the captured request. It holds app
    // by reference, as do closures made below, so app has to outlive the window.
    return app.open_window(options, [&app, request = std::move(request), trace, opened_at](ui::Window& window) mutable {
        const ui::WindowHandle handle = window.handle();
        raise_window_topmost(window);
        if (request.opened_over) {
            // By the first frame the window manager has framed and mapped the panel.
            window.on_next_frame([&app, over = *request.opened_over](ui::Window& panel) {
                stack_below_panel(app, over, panel);
            });
        }
        SavePanelSetup setup;
        setup.places = request.places;
        setup.image = request.image;
        setup.source_path = request.source_path;
        setup.on_finish = std::move(request.on_finish);
        setup.make_field = request.make_field;
        setup.pick_folder = request.pick_folder;
        // A background job returns a second function, which is called once the job completes; that
        // is how a job hands back the step that uses its result.
        setup.background = [&app](std::function<std::function<void()>()> job) {
            app.background()
                .spawn<std::function<void()>>(std::move(job), [](std::function<void()> then) { then(); })
                .detach();
        };
        setup.post = [](std::function<void()> fn) { ui::spawn(std::move(fn)).detach(); };
        setup.redraw = [&app, handle] { ui::redraw_window(app, handle); };
        setup.close_window = [&app, handle] { (void)app.update_window(handle, [](ui::Window& w) { w.close(); }); };
        auto panel = SavePanel::create(std::move(setup));
        window.focus(panel->field(SavePanel::Field::name).focus_handle());
        // The weak pointer keeps the close handler from owning the panel. While the panel exists
        // its request_close decides; once it is gone nothing holds the window open.
        window.on_should_close([weak = std::weak_ptr<SavePanel>(panel)](ui::Window&) {
            auto self = weak.lock();
            return !self || self->request_close();
        });
        if (trace) {
            window.on_next_frame([opened_at](ui::Window&) {
                const std::chrono::duration<double, std::milli> drawn = std::chrono::steady_clock::now() - opened_at;
                capture::trace_startup_stage(true, "initial_draw", drawn.count());
            });
        }
        return std::make_shared<SavePanelView>(std::move(panel));
    });
}

void raise_window_topmost(ui::Window& window) {
    if (QWindow* native = window.qwindow()) native->setFlag(Qt::WindowStaysOnTopHint, true);
    window.activate();
}

void bring_window_to_front(ui::Window& window) {
    QWindow* native = window.qwindow();
    // The flag is set only around the first activate; clearing it afterwards is the difference
    // from raise_window_topmost.
    if (native) native->setFlag(Qt::WindowStaysOnTopHint, true);
    window.activate();
    if (native) native->setFlag(Qt::WindowStaysOnTopHint, false);
    window.activate();
}

}  // namespace brivanta::save_panel
