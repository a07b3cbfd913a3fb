#include "capture_window/capture_window_host.hpp"

#include <chrono>
#include <cmath>

#include <fmt/format.h>
#include <QGuiApplication>
#include <QScreen>

#include "capture/capture_failure.hpp"
#include "capture/capture_mode.hpp"
#include "capture/last_region.hpp"
#include "capture/session_lock.hpp"
#include "capture/startup_records.hpp"
#include "capture_view/initial_area.hpp"
#include "capture_window/capture_activation.hpp"
#include "capture_window/capture_window_root.hpp"
#include "capture_window/first_present.hpp"
#include "capture_window/initial_window_bounds.hpp"
#include "capture_window/startup_probe_acceptance.hpp"
#include "core/time.hpp"
#include "grab/startup_trace.hpp"
#include "selection_finish/style.hpp"
#include "settings/selection_style_memory.hpp"
#include "settings/selection_style_store.hpp"
#include "toolbar/tool_preset_styles.hpp"
#include "toolbar/toolbar_store.hpp"
#include "ui/app.hpp"

namespace brivanta::capture_window {

namespace {

image::PixelRect relative_to(const core::DesktopRect& desktop, const core::DesktopRect& rect) {
    return {static_cast<std::uint32_t>(rect.x - desktop.x), static_cast<std::uint32_t>(rect.y - desktop.y), rect.width,
            rect.height};
}

// The styles remembered from earlier captures, and the stored form the view saves tool styles in.
// When tool-presets.json cannot be read the tools start from their built-in styles; the store's own
// recovery notices are shown with the others.
capture_view::StyleMemoryInput load_style_memory(const std::filesystem::path& data_dir) {
    capture_view::StyleMemoryInput memory;
    memory.data_dir = data_dir;
    memory.selection_style_record =
        settings::load_selection_style(data_dir, selection_finish::list_selection_finish_presets());
    if (auto tools = toolbar::load_tool_preset_styles(data_dir, annotation::system_font_catalogue())) {
        memory.tool_presets.current = *tools;
        memory.tool_presets.saved = std::move(*tools);
    }
    memory.tool_form.name = [](annotation::Tool tool) { return std::string(toolbar::tool_name(tool)); };
    memory.tool_form.fields = annotation::preset_tree_of;
    return memory;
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
    out.quick_action = input.quick_action;
    if (!out.initial_area) notice = unavailable_source_notice(input.quick_action);
    if (!out.initial_area && input.prepared.initial_selection) {
        out.initial_area = relative_to(desktop, *input.prepared.initial_selection);
    }
    out.session_lock = input.session;
    out.cursor_overlay = cursor_overlay_of(input.prepared.cursor, desktop);
    out.window_list = std::move(input.prepared.window_targets);
    out.desktop_origin = {desktop.x, desktop.y};
    out.pin_handoff_qa = services.pin_handoff_qa;
    if (services.data_dir) {
        out.settings = settings::load_settings(services.places);
        out.settings_places = services.places;
        out.style_memory = load_style_memory(*services.data_dir);
        const auto finish = settings::derive_finish_style(out.style_memory.selection_style_record);
        out.finish_style = finish.style;
        out.finish_looks = finish.table;
        out.finish_preset = static_cast<std::uint8_t>(finish.preset_index);
    } else {
        out.settings = settings::default_settings(services.places);
    }
    return out;
}

// With the start-up trace on: the window's size as created and the desktop's it is moved to.
void trace_window_geometry(bool trace, bool legacy, const platform::PhysicalRect& created,
                           const core::DesktopRect& desktop) {
    if (!trace) return;
    grab::emit_startup_trace_text(fmt::format(
        R"({{"phase":"startup_window_geometry","legacy":{},"initial_width":{},"initial_height":{},)"
        R"("final_width":{},"final_height":{}}})",
        legacy, created.width, created.height, desktop.width, desktop.height));
}

// The window's first rectangle: small (`initial_window_bounds`) in the primary display, so the
// window is placed over the desktop as a step of its own; the desktop's rectangle at once with the
// legacy-bounds switch, or when Qt names no primary display.
platform::PhysicalRect first_window_rect(bool legacy, const platform::PhysicalRect& desktop) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (legacy || primary == nullptr) return desktop;
    const QRect display = primary->geometry();
    const auto logical = initial_window_bounds(
        {static_cast<float>(display.x()), static_cast<float>(display.y()), static_cast<float>(display.width()),
         static_cast<float>(display.height())});
    if (!logical) return desktop;
    const double scale = primary->devicePixelRatio();
    return {static_cast<std::int32_t>(std::lround(logical->x * scale)),
            static_cast<std::int32_t>(std::lround(logical->y * scale)),
            static_cast<std::int32_t>(std::lround(logical->width * scale)),
            static_cast<std::int32_t>(std::lround(logical->height * scale))};
}

// The native steps of the window's opening, timed in the order the window takes them: its style
// (frameless, override-redirect, topmost: set as the window is created), its placement at the
// desktop's rectangle and map (right behind the first surface, not activated, when one shows), the
// foreground (without a first surface only; with one the hand-over activates the window), the
// focus of its content, and the view's build.
struct OpeningStages {
    double style_ms = 0, placement_ms = 0, foreground_ms = 0, view_ms = 0;
    void trace(bool on) const {
        capture::trace_startup_stage(on, "capture_native_style", style_ms);
        capture::trace_startup_stage(on, "capture_native_placement", placement_ms);
        capture::trace_startup_stage(on, "capture_native_foreground", foreground_ms);
        // The content's focus is asked for with the map (the placement): no step of its own.
        capture::trace_startup_stage(on, "capture_focus", 0.0);
        capture::trace_startup_stage(on, "view_initialize", view_ms);
    }
};

// After the hand-over in the start-up surface self-test: the surface must have ended (its window
// thread joined) with the hand-over done; the self-test's capture then ends.
void observe_surface_handover(CaptureWindowRoot& root, capture::FirstSurfaceControl& surface, bool taken,
                              capture::CaptureErrorText* error) {
    auto closed = surface.close();
    std::optional<std::string> failure;
    if (!closed) {
        failure = closed.error().message().zh;
    } else if (!taken) {
        failure = "启动首屏专项未完成快速首屏交接";
    }
    if (failure && error != nullptr) error->set(*failure);
    root.close_window();
}

// How long a refused restack waits for the surface to say it was ended by the user: its window goes
// while the ending is being published.
constexpr std::chrono::milliseconds kSurfaceEndingGrace{250};

// How long the start-up probe waits for the focus the hand-over set.
constexpr int kHandoverFocusWaitMs = 2000;

// The focus the hand-over sets reaches Qt as an event of the display, after the hand-over's own
// step. The start-up probe, which checks that the window is active, is armed once Qt has seen it,
// or after 2 s (when its check then fails).
void once_active(ui::Window& window, std::function<void(ui::Window&)> then) {
    if (window.is_active()) return then(window);
    struct Pending {
        std::function<void(ui::Window&)> then;
        ui::Task limit;
    };
    auto pending = std::make_shared<Pending>();
    pending->then = std::move(then);
    const auto fire = [pending](ui::Window& ready) {
        if (auto run = std::exchange(pending->then, nullptr)) run(ready);
    };
    // The observer lives as long as the window and does nothing once fired.
    window.observe_activation([fire](bool active, ui::Window& observed) {
        if (active) fire(observed);
    }).detach();
    ui::App* app = &window.app();
    const ui::WindowHandle handle = window.handle();
    pending->limit = ui::timer_once(kHandoverFocusWaitMs, [app, handle, fire] {
        if (ui::Window* still = app->window(handle); still != nullptr && !still->is_closing()) fire(*still);
    });
}

// A capture window that did not become active: its message is recorded as a capture failure and
// left for the run, and the window gives the session back (showing the identity message).
std::function<void(ui::Window&, const ActivationOutcome&)> activation_failed(capture::CaptureErrorText* error) {
    return [error](ui::Window& checked, const ActivationOutcome& outcome) {
        if (outcome.verdict != ActivationVerdict::Failed) return;
        capture::record_capture_failure(capture::kCaptureWindowActivationStage, outcome.message);
        if (error != nullptr) error->set(outcome.message);
        if (auto* failed = dynamic_cast<CaptureWindowRoot*>(&checked.root())) {
            failed->deactivate(outcome.identity ? std::optional<std::string>(outcome.message) : std::nullopt);
        }
    };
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

void CaptureWindowRunner::prepare() {
    if (early_app_ || ui::App::exists()) return;
    if (auto app = ui::App::create()) early_app_ = std::move(*app);
}

void CaptureWindowRunner::discard_prepared() { early_app_.reset(); }

core::Result<void> CaptureWindowRunner::run(capture::CaptureWindowInput input) {
    if (!input.prepared.frozen || input.prepared.frozen->screens.empty()) {
        return core::Error::internal("截图窗口缺少冻结画面");
    }
    // The self-test scenarios drive the window with their own steps, which this program has only
    // for the customisation self-test: any other such run reaches the hand-over, as far as it
    // goes. The start-up probe and the start-up surface self-test need no scenario.
    const bool probe = input.mode == capture::CaptureRunMode::StartupProbe;
    const bool surface_smoke = input.mode == capture::CaptureRunMode::StartupSurfaceSmoke;
    const bool customization = input.mode == capture::CaptureRunMode::CustomizationSmoke &&
                               services_.customization_smoke && input.error != nullptr;
    if (input.mode != capture::CaptureRunMode::Normal && !probe && !surface_smoke && !customization) {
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
    std::unique_ptr<ui::App> app = std::exchange(early_app_, nullptr);
    if (!app) {
        BRIVANTA_TRY(app, ui::App::create());
    }
    const auto build_start = core::qpc_now();
    const auto desktop = input.prepared.frozen->bounds;
    auto surface = input.prepared.first_surface;
    OpeningStages stages;
    auto stage_start = core::qpc_now();
    std::optional<core::BilingualText> notice;
    auto view = capture_view::new_capture_view(view_input(input, services_, notice));
    // The user selects by hand when the asked-for quick source is not there.
    if (notice && !capture_view::selection_rect(view)) capture_view::set_status(view, *notice);
    stages.view_ms = core::qpc_elapsed_ms(stage_start, core::qpc_now());

    const platform::PhysicalRect desktop_rect{desktop.x, desktop.y, static_cast<std::int32_t>(desktop.width),
                                              static_cast<std::int32_t>(desktop.height)};
    ui::WindowOptions options;
    options.bounds = first_window_rect(services_.legacy_bounds, desktop_rect);
    options.kind = ui::WindowKind::overlay;
    options.title = kCaptureWindowTitle;
    options.frameless = true;
    options.topmost = true;
    // Mapped below, once created, so that placement and foreground are steps of their own.
    options.show = false;
    const auto services = services_;
    stage_start = core::qpc_now();
    auto opened = app->open_window(options, [&view, &services, desktop](ui::Window& window) {
        return std::make_shared<CaptureWindowRoot>(window, std::move(view), services, desktop);
    });
    if (!opened) {
        if (surface) (void)surface->close();
        return opened.error();
    }
    ui::Window* window = app->window(*opened);
    const platform::NativeWindow created = window->native_window();
    stages.style_ms = core::qpc_elapsed_ms(stage_start, core::qpc_now());
    trace_window_geometry(input.trace, services_.legacy_bounds, window->physical_bounds(), desktop);
    stage_start = core::qpc_now();
    window->set_physical_bounds(desktop_rect);
    core::Result<void> placed = core::ok();
    if (surface) {
        // Right behind the first surface and not activated, so nothing of it shows until the
        // surface ends; the hand-over raises and activates it (and the keyboard comes with that).
        if (const auto behind = surface->window()) placed = window->stack_below(behind);
        // A user who ends the capture on the surface while this window is being built takes the
        // surface's window with it, so there is nothing left to stack behind: that is no placement
        // failure, and the hand-over below carries out how the surface ended.
        if (!placed && surface->wait_ended(kSurfaceEndingGrace)) placed = core::ok();
        if (placed) window->show(false);
    } else {
        window->show(true);
    }
    stages.placement_ms = core::qpc_elapsed_ms(stage_start, core::qpc_now());
    stage_start = core::qpc_now();
    if (!surface) window->activate();
    stages.foreground_ms = core::qpc_elapsed_ms(stage_start, core::qpc_now());
    stages.trace(input.trace);
    if (!placed) {
        // The build completes; the run ends with the message.
        if (input.error != nullptr) input.error->set("截图窗口定位失败：" + placed.error().message().zh);
        (void)surface->close();
        if (auto* root = dynamic_cast<CaptureWindowRoot*>(&window->root())) root->close_window();
    }
    const auto shown_qpc = core::qpc_now();
    StartupProbeArming arming{desktop, input.prepared.frozen->screens.size(), input.prepared.freeze_ms,
                              input.start_qpc, capture::capture_request_qpc(), input.error, {}, {}};
    const auto arm_probe = [probe](ui::Window& shown, CaptureWindowRoot& root, StartupProbeArming armed) {
        if (!probe || root.view().session.closing()) return;
        armed.view = [&root] { return &root.view(); };
        armed.close = [&root] { root.close_window(); };
        arm_startup_probe_acceptance(shown, std::move(armed));
    };
    // The hand-over needs the window on screen at the surface's rectangle, proved by its present.
    const bool normal = input.mode == capture::CaptureRunMode::Normal;
    const auto scenario = customization ? services_.customization_smoke : nullptr;
    if (placed) window->on_next_frame([surface, arming, arm_probe, desktop, surface_smoke, normal, created, trace = input.trace,
                           error = input.error, started = input.start_qpc, build_start, shown_qpc, scenario](ui::Window& shown) {
        // The window's first frame, drawn by the UI layer once mapped, ends its opening.
        capture::trace_startup_stage(trace, "qt_initial_draw", core::qpc_elapsed_ms(shown_qpc, core::qpc_now()));
        capture::trace_startup_stage(trace, "window_create", core::qpc_elapsed_ms(build_start, core::qpc_now()));
        auto* root = dynamic_cast<CaptureWindowRoot*>(&shown.root());
        if (!root) return;
        if (!surface) {
            root->activate_without_surface();
            // An ordinary capture checks that the window really became active; a self-test
            // checks that itself.
            if (normal) await_capture_activation(shown, {created, core::qpc_now(), activation_failed(error)});
            if (scenario) scenario(shown, *error);
            return arm_probe(shown, *root, arming);
        }
        FirstPresentWait wait;
        wait.desktop = desktop;
        wait.armed_qpc = core::qpc_now();
        wait.proved = [surface, arming, arm_probe, surface_smoke, trace, started, error](ui::Window& proved) {
            auto* taking = dynamic_cast<CaptureWindowRoot*>(&proved.root());
            if (!taking) return;
            const auto taken = taking->take_over(*surface, error);
            if (!taken) return;  // cancelled on the surface
            if (trace) {
                grab::emit_startup_trace_text(
                    fmt::format(R"({{"phase":"startup_surface_handoff","elapsed_ms":{},"ok":{}}})",
                                capture::format_trace_ms(core::qpc_elapsed_ms(started, core::qpc_now())), *taken));
            }
            if (surface_smoke) {
                // The start-up surface self-test observes the surface's end on the next frame.
                proved.on_next_frame([surface, taken = *taken, error](ui::Window& observed) {
                    if (auto* root_now = dynamic_cast<CaptureWindowRoot*>(&observed.root())) {
                        observe_surface_handover(*root_now, *surface, taken, error);
                    }
                });
                proved.refresh();
                return;
            }
            once_active(proved, [arm_probe, arming](ui::Window& active) {
                if (auto* root_now = dynamic_cast<CaptureWindowRoot*>(&active.root())) arm_probe(active, *root_now, arming);
            });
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
