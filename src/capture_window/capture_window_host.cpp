#include "capture_window/capture_window_host.hpp"

#include <fmt/format.h>

#include "capture/capture_failure.hpp"
#include "capture/capture_mode.hpp"
#include "capture/last_region.hpp"
#include "capture/session_lock.hpp"
#include "capture/startup_records.hpp"
#include "capture_view/initial_area.hpp"
#include "capture_window/capture_window_root.hpp"
#include "capture_window/first_present.hpp"
#include "capture_window/startup_probe_acceptance.hpp"
#include "core/time.hpp"
#include "grab/startup_trace.hpp"
#include "selection_finish/style.hpp"
#include "settings/selection_style_store.hpp"
#include "ui/app.hpp"

namespace brivanta::capture_window {

namespace {

image::PixelRect relative_to(const core::DesktopRect& desktop, const core::DesktopRect& rect) {
    return {static_cast<std::uint32_t>(rect.x - desktop.x), static_cast<std::uint32_t>(rect.y - desktop.y), rect.width,
            rect.height};
}

capture_view::CaptureViewInput view_input(capture::CaptureWindowInput& input, const CaptureWindowServices& services,
                                          std::optional<core::BilingualText>& notice) {
    const auto& frozen = *input.prepared.frozen;
    const auto desktop = frozen.bounds;
    capture_view::CaptureViewInput out;
    out.source.canvas = {0, 0, desktop.width, desktop.height};
    for (const auto& screen : frozen.screens) {
        const auto rect = relative_to(desktop, screen.bounds());
        out.source.images.push_back({screen.shared_image(), rect});
        out.screens.push_back(rect);
    }
    out.screen_index = input.prepared.current_screen;
    // The area to start with; the first surface's own selection replaces it at the hand-over.
    capture_view::InitialAreaRequest initial;
    initial.recipe = input.quick_action;
    if (input.active_window.valid) initial.window = input.active_window.rect;
    initial.desktop = desktop;
    if (out.screen_index < out.screens.size()) initial.current_screen = out.screens[out.screen_index];
    if (services.data_dir) {
        initial.last_region = [&services, desktop]() -> std::optional<image::PixelRect> {
            return capture::read_last_region(*services.data_dir, desktop);
        };
    }
    out.initial_area = capture_view::initial_capture_area(initial);
    if (!out.initial_area) notice = unavailable_source_notice(input.quick_action);
    if (!out.initial_area && input.prepared.initial_selection) {
        out.initial_area = relative_to(desktop, *input.prepared.initial_selection);
    }
    out.session_lock = input.session;
    out.cursor_overlay = cursor_overlay_of(input.prepared.cursor, desktop);
    out.window_list = std::move(input.prepared.window_targets);
    out.desktop_origin = {desktop.x, desktop.y};
    if (services.data_dir) {
        out.settings = settings::load_settings(services.places);
        out.finish_style =
            settings::load_selection_style(*services.data_dir, selection_finish::list_selection_finish_presets()).current;
    } else {
        out.settings = settings::default_settings(services.places);
    }
    return out;
}

// With the start-up trace on: the window's geometry (created at the desktop's rectangle at once:
// an override-redirect X window is placed where it is created, so there is no small first
// window to move) and the build's stage.
void trace_window_build(bool trace, const core::DesktopRect& desktop, std::int64_t build_start) {
    if (!trace) return;
    grab::emit_startup_trace_text(fmt::format(
        R"({{"phase":"startup_window_geometry","legacy":true,"initial_width":{},"initial_height":{},)"
        R"("final_width":{},"final_height":{}}})",
        desktop.width, desktop.height, desktop.width, desktop.height));
    capture::trace_startup_stage(trace, "window_create", core::qpc_elapsed_ms(build_start, core::qpc_now()));
}

}  // namespace

std::optional<core::BilingualText> unavailable_source_notice(const std::optional<settings::QuickActionRecipe>& recipe) {
    if (!recipe) return std::nullopt;
    switch (recipe->source) {
        case 1: return core::BilingualText{"上次区域不可用，请重新框选", "Last region unavailable; select a new region"};
        case 4: return core::BilingualText{"当前窗口不可用，请重新框选", "Window unavailable; select a region"};
        default: return std::nullopt;
    }
}

std::optional<capture_view::CursorOverlay> cursor_overlay_of(const std::optional<grab::CursorSnapshot>& snapshot,
                                                             const core::DesktopRect& desktop) {
    if (!snapshot) return std::nullopt;
    const auto& cursor = snapshot->image;
    if (cursor.width == 0 || cursor.height == 0 || cursor.pixels.size() != std::size_t{cursor.width} * cursor.height * 4) {
        return std::nullopt;
    }
    const std::int64_t x = std::int64_t{snapshot->x} - cursor.hot_x - desktop.x;
    const std::int64_t y = std::int64_t{snapshot->y} - cursor.hot_y - desktop.y;
    if (x < 0 || y < 0 || x + cursor.width > desktop.width || y + cursor.height > desktop.height) return std::nullopt;
    auto image = std::make_shared<image::BgraImage>();
    image->width = cursor.width;
    image->height = cursor.height;
    image->pixels = cursor.pixels;
    return capture_view::CursorOverlay{std::move(image), {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                                           cursor.width, cursor.height}};
}

core::Result<void> CaptureWindowRunner::run(capture::CaptureWindowInput input) {
    if (!input.prepared.frozen || input.prepared.frozen->screens.empty()) {
        return core::Error::internal("截图窗口缺少冻结画面");
    }
    // The self-test scenarios drive the window with their own steps, which this program does not
    // have yet: such a run reaches the hand-over, as far as it goes.
    const bool probe = input.mode == capture::CaptureRunMode::StartupProbe;
    if (input.mode != capture::CaptureRunMode::Normal && !probe) {
        if (input.prepared.first_surface) BRIVANTA_TRY_VOID(input.prepared.first_surface->close());
        return capture::not_built_error({"截图窗口的自检场景尚未构建：自检只运行到快速首屏的交接",
                                         "The capture window's self-test scenarios are not built yet: the self-test "
                                         "runs as far as the first surface's hand-over"});
    }
    // Once claimed, the first surface no longer gives the session back on a cancel.
    if (!input.session || !input.session->try_claim()) {
        if (input.prepared.first_surface) return input.prepared.first_surface->close();
        return core::ok();
    }
    BRIVANTA_TRY(auto app, ui::App::create());
    const auto build_start = core::qpc_now();
    const auto desktop = input.prepared.frozen->bounds;
    auto surface = input.prepared.first_surface;
    std::optional<core::BilingualText> notice;
    auto view = capture_view::new_capture_view(view_input(input, services_, notice));
    // The user selects by hand when the asked-for quick source is not there.
    if (notice && !capture_view::selection_rect(view)) capture_view::set_status(view, *notice);

    ui::WindowOptions options;
    options.bounds = {desktop.x, desktop.y, static_cast<std::int32_t>(desktop.width), static_cast<std::int32_t>(desktop.height)};
    options.kind = ui::WindowKind::overlay;
    options.title = "截图";
    options.frameless = true;
    options.topmost = true;
    const auto services = services_;
    auto opened = app->open_window(options, [&view, &services, desktop](ui::Window& window) {
        return std::make_shared<CaptureWindowRoot>(window, std::move(view), services, desktop);
    });
    if (!opened) {
        if (surface) (void)surface->close();
        return opened.error();
    }
    ui::Window* window = app->window(*opened);
    trace_window_build(input.trace, desktop, build_start);
    StartupProbeArming arming{desktop, input.prepared.frozen->screens.size(), input.prepared.freeze_ms,
                              input.start_qpc, capture::capture_request_qpc(), input.error, {}, {}};
    const auto arm_probe = [probe](ui::Window& shown, CaptureWindowRoot& root, StartupProbeArming armed) {
        if (!probe || root.view().closing) return;
        armed.view = [&root] { return &root.view(); };
        armed.close = [&root] { root.close_window(); };
        arm_startup_probe_acceptance(shown, std::move(armed));
    };
    // The hand-over needs the window on screen at the surface's rectangle, proved by its present.
    window->on_next_frame([surface, arming, arm_probe, desktop, trace = input.trace, error = input.error,
                           started = input.start_qpc](ui::Window& shown) {
        auto* root = dynamic_cast<CaptureWindowRoot*>(&shown.root());
        if (!root) return;
        if (!surface) {
            root->activate_without_surface();
            return arm_probe(shown, *root, arming);
        }
        FirstPresentWait wait;
        wait.desktop = desktop;
        wait.armed_qpc = core::qpc_now();
        wait.proved = [surface, arming, arm_probe, trace, started](ui::Window& proved) {
            auto* taking = dynamic_cast<CaptureWindowRoot*>(&proved.root());
            if (!taking) return;
            const auto taken = taking->take_over(*surface);
            if (!taken) return;  // cancelled on the surface
            if (trace) {
                grab::emit_startup_trace_text(
                    fmt::format(R"({{"phase":"startup_surface_handoff","elapsed_ms":{},"ok":{}}})",
                                capture::format_trace_ms(core::qpc_elapsed_ms(started, core::qpc_now())), *taken));
            }
            arm_probe(proved, *taking, arming);
        };
        wait.failed = [surface, error](ui::Window& failing, std::string message) {
            if (error != nullptr) error->set(std::move(message));
            (void)surface->close();
            if (auto* closing = dynamic_cast<CaptureWindowRoot*>(&failing.root())) closing->close_window();
        };
        await_first_present(shown, std::move(wait));
    });
    app->run([](ui::App&) {});
    if (surface) (void)surface->close();
    input.session->release();
    return core::ok();
}

}  // namespace brivanta::capture_window
