#include "studio/gui_main.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <fmt/format.h>

#include "capture/capture_failure.hpp"
#include "capture/capture_run.hpp"
#include "capture/first_surface_control.hpp"
#include "capture/panic_hook.hpp"
#include "capture/standby_process.hpp"
#include "capture/startup_probe.hpp"
#include "capture/startup_records.hpp"
#include "capture_window/capture_window_host.hpp"
#include "capture_window/image_editor_window.hpp"
#include "capture_window/save_panel_fields.hpp"
#include "core/data_directory.hpp"
#include "core/product.hpp"
#include "core/time.hpp"
#include "long_capture/long_capture_outputs.hpp"
#include "pin_window/live/live_pin_window.hpp"
#include "pin_window/pin_opener.hpp"
#include "pin_window/pin_process.hpp"
#include "pin_window/pin_process_end.hpp"
#include "settings/file_launch_command.hpp"
#include "settings/preferences.hpp"
#include "settings/ui_language.hpp"
#include "platform/runtime_dir.hpp"
#include "selftest/customization_smoke.hpp"
#include "selftest/startup_surface_case.hpp"
#include "studio/command_line.hpp"
#include "studio/edit_file_mode.hpp"
#include "studio/long_clip_editor_opener.hpp"
#include "studio/error_box.hpp"
#include "studio/main_window_mode.hpp"
#include "studio/pin_modes.hpp"
#include "studio/recording_modes.hpp"
#include "studio/resident_notice.hpp"
#include "settings_window/tray_popup_bench.hpp"
#include "settings_window/tray_popup_standby.hpp"
#include "studio/settings_mode.hpp"
#include "studio/tool_modes.hpp"
#include "studio/view_modes.hpp"
#include "toolbar/toolbar_store.hpp"

namespace brivanta::studio {

namespace {

struct JobError {
    core::Error error;
    int status = kExitFailed;
};

JobError not_built(std::string_view what) {
    return {capture::not_built_error({fmt::format("“{}”所需的功能尚未构建", what),
                                      fmt::format("\"{}\" needs a part of the program that is not built yet", what)}),
            kExitNotBuilt};
}

// A job's error, with the status its kind calls for.
JobError job_error(core::Error error) {
    const int status = capture::is_not_built(error) ? kExitNotBuilt : kExitFailed;
    return {std::move(error), status};
}

void write_error_line(std::string_view label, const core::Error& error) {
    const std::string line = fmt::format("{}{}{}\n", core::kProductName, label, error.message().zh);
    (void)!::write(STDERR_FILENO, line.data(), line.size());
}

// The GUI program's own line and box: "Lumetra Studio：<text>".
int report(const core::Environment& environment, bool self_test, const JobError& failed) {
    write_error_line(fmt::format(" {}：", kStudioLabel), failed.error);
    if (!self_test && failed.status == kExitFailed) show_error_box(environment, failed.error.message());
    return failed.status;
}

// The capture window of this process: the data directory for its settings, save rules and last
// region, and the capture switches for its refresh.
capture_window::CaptureWindowRunner& capture_window_runner(const core::Environment& environment) {
    static capture_window::CaptureWindowRunner runner = [&environment] {
        capture_window::CaptureWindowServices services;
        if (auto data_dir = core::resolve_data_dir(core::data_directory_inputs(environment))) {
            services.data_dir = *data_dir;
            services.places = settings::settings_places(*data_dir, environment);
            // The live pin lives on in this process's app once the capture window is gone; its
            // record goes to the same workspace as every pin's.
            services.open_live_pin = [&environment, data_dir = *data_dir, places = services.places](
                                         ui::App& app, const capture_view::LivePinStart& start) -> core::Result<void> {
                // Its end tells the workspace's pin windows, and "Make static" opens a pin here.
                if (!app.has_global<pin_window::PinContext>()) {
                    BRIVANTA_TRY(auto pin_services, pin_process_services(environment));
                    pin_window::install_pin_context(app, pin_services);
                }
                const bool keep_closed = settings::load_settings(places).restore_closed_pins;
                const auto& window = start.source;
                pin_window::LivePinSource source{window.window, window.process_id, window.thread_id, window.rect};
                return pin_window::open_live_pin(app, {source, start.selection, start.frozen, data_dir, keep_closed});
            };
        }
        // The pin stands where the capture's pixels were, in this process's app, and lives on once
        // the capture window is gone; its services are read when the user pins.
        services.open_pin = [&environment](ui::App& app, const capture_view::PinHandoffRequest& request,
                                           capture_view::PinReport report)
            -> core::Result<void> {
            BRIVANTA_TRY(auto pin_services, pin_process_services(environment));
            BRIVANTA_TRY(auto pin, pin_window::capture_pin_request(request, std::move(report)));
            return pin_window::open_capture_pin(app, pin_services, std::move(pin));
        };
        services.switches = grab::capture_switches(environment);
        services.resident_clipboard = resident_clipboard(environment);
        // The long-image editor's Annotate opens the image editor with these services, filled in
        // once they are complete (without the long capture itself, which would hold them in a cycle).
        auto editor_services = std::make_shared<capture_window::CaptureWindowServices>();
        // The long capture runs on in this process's app once the capture window is gone; its pin
        // output opens a pin beside the captured area.
        services.open_long_capture = [&environment, places = services.data_dir ? std::optional(services.places) : std::nullopt,
                                      resident = services.resident_clipboard, editor_services](ui::App& app, const core::DesktopRect& area)
            -> core::Result<void> {
            auto outputs = long_capture::long_capture_outputs(places, resident, capture_window::save_panel_text_fields(false));
            outputs.pin = [&environment](ui::App& pin_app, image::BgraImage image,
                                         const core::DesktopRect& beside) -> core::Result<void> {
                if (!pin_app.has_global<pin_window::PinContext>()) {
                    BRIVANTA_TRY(auto pin_services, pin_process_services(environment));
                    pin_window::install_pin_context(pin_app, pin_services);
                }
                pin_window::PinOpenRequest request;
                request.image = std::make_shared<const image::BgraImage>(std::move(image));
                request.x = beside.x + static_cast<std::int32_t>(beside.width) + 16;
                request.y = beside.y;
                request.whole_on_work_area = true;
                BRIVANTA_TRY_VOID(pin_window::open_raster_pin_at_point(pin_app, std::move(request)));
                return core::ok();
            };
            outputs.annotate = [editor_services](ui::App& editor_app, image::BgraImage image) -> core::Result<void> {
                BRIVANTA_TRY_VOID(capture_window::open_image_editor_window(editor_app, std::move(image), std::nullopt, *editor_services));
                return core::ok();
            };
            outputs.clip_editor = long_clip_editor_opener(
                outputs, places ? toolbar::load_toolbar_config(places->data_dir) : toolbar::default_toolbar_config());
            BRIVANTA_TRY_VOID(long_capture::open_long_capture(app, {area, {}, std::move(outputs), false}));
            return core::ok();
        };
        services.open_recording = recording_window_opener(environment, services.resident_clipboard);
        services.show_quick_toast = [&environment](const std::string& text, const core::DesktopRect& screen) {
            return show_resident_quick_toast(environment, text, screen);
        };
        services.legacy_bounds = environment.ui_legacy_bounds == "1";
        services.pin_handoff_qa = environment.pin_handoff_qa == "1";
        services.environment = environment;
        // An editor the capture opened (a translated picture) ends the process as pins allow.
        services.process_may_end = [](ui::App& app) { return pin_window::pin_process_may_end(app); };
        services.customization_smoke = [&environment](ui::Window& window, capture::CaptureErrorText& cell) {
            selftest::run_customization_smoke(window, cell, environment);
        };
        *editor_services = services;
        editor_services->open_long_capture = nullptr;
        return capture_window::CaptureWindowRunner(std::move(services));
    }();
    return runner;
}

capture::CaptureRunContext capture_context(const core::Environment& environment, const std::filesystem::path& runtime) {
    capture::CaptureRunContext context;
    context.window_host = &capture_window_runner(environment);
    context.runtime_dir = runtime;
    if (auto data_dir = core::resolve_data_dir(core::data_directory_inputs(environment))) context.data_dir = *data_dir;
    context.switches = grab::capture_switches(environment);
    context.trace = environment.startup_trace.has_value();
    context.startup_serial = environment.startup_serial;
    context.startup_surface = environment.startup_surface;
    context.dxgi_backend = environment.capture_backend == "dxgi";
    if (environment.no_resident_notify != "1") {
        context.notify_resident_capture_started = [] { notify_resident_capture_started(); };
    }
    context.services.windows = &platform::window_system();
    context.services.launch_first_surface = capture::first_surface_launcher(capture::first_surface_switches(environment));
    return context;
}

// The plain capture: a failure is recorded (not in self-tests, not for a stopped standby).
core::Result<void> run_default_capture(const capture::CaptureRunContext& context, const capture::CaptureRunRequest& request,
                                       bool self_test) {
    auto ran = capture::run_capture_session(request, context);
    if (!ran && !self_test && !capture::is_standby_cancelled(ran.error()) && !capture::is_not_built(ran.error())) {
        capture::record_capture_failure(capture::kCaptureSessionStage, ran.error().message().zh);
    }
    return ran;
}

// The start-up self-tests: one capture run in their mode (the surface smoke through its case
// table, which also holds the cases without a run, and checks how its run ended).
core::Result<void> run_startup_job(capture::CaptureRunMode mode, const capture::CaptureRunContext& context,
                                   const core::Environment& environment) {
    const auto run = [mode, &context] { return capture::run_capture_session({false, false, mode, 0}, context); };
    if (mode == capture::CaptureRunMode::StartupSurfaceSmoke) {
        const auto observed_run = [mode, &context]() -> core::Result<capture::CaptureRunExit> {
            capture::CaptureRunExit exit;
            auto observed = context;
            observed.exit = &exit;
            BRIVANTA_TRY_VOID(capture::run_capture_session({false, false, mode, 0}, observed));
            return exit;
        };
        return selftest::run_startup_surface_case({environment, observed_run});
    }
    // The probe's exit check runs after every run; the run's own error wins over the check's.
    const std::int64_t started = core::qpc_now();
    auto ran = run();
    auto verified = capture::verify_startup_probe_exit(started, ran.has_value(), context.runtime_dir);
    if (!ran) return ran;
    return verified;
}

// The customisation self-test: one capture run in its mode, with its own data folder and no
// notices to the resident. The environment it runs with outlives the run: the capture window's
// services, made once per process, keep a reference to it.
core::Result<void> start_customization_smoke(const core::Environment& environment, const std::filesystem::path& runtime) {
    static const core::Environment isolated = selftest::customization_environment(environment, ::getpid());
    return capture::run_capture_session({false, false, capture::CaptureRunMode::CustomizationSmoke, 0},
                                        capture_context(isolated, runtime));
}

// A file option the pin modes left (a viewer, an editor or a tool, with or without its file) may
// not fall through to a screen capture.
bool names_a_file_option(std::span<const std::string> args) { return settings::names_file_option({args.begin(), args.end()}); }

// A plain path with no option: the program cannot tell whether to view, pin or edit it, and must
// not capture the screen instead. It names the options that open a file.
std::optional<std::string> plain_file_argument(std::span<const std::string> args) {
    for (const auto& arg : args) {
        std::error_code ignored;
        if (!arg.starts_with("--") && std::filesystem::is_regular_file(arg, ignored)) return arg;
    }
    return std::nullopt;
}

int report_plain_file(const std::string& path, const core::Environment& environment) {
    settings::resolve_ui_language_at_start(environment);
    const std::string line = fmt::format(
        "{} {}：{}\n", core::kProductName, kStudioLabel,
        settings::pick_ui_text_pair({fmt::format("“{}”前缺少打开方式：查看用 --view-image 或 --view-video，贴图用 --pin-file，编辑用 --edit-file", path),
                                     fmt::format("\"{}\" needs an option to say how to open it: --view-image or --view-video to view, "
                                                 "--pin-file to pin, --edit-file to edit", path)}));
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    return kExitUsage;
}

// `--help` prints the usage; an option the program does not know is refused before anything starts,
// where it used to fall through to a screen capture. Both answer on the standard streams in the
// interface language: a person at a terminal typed them.
int report_command_line(std::span<const std::string> args, const core::Environment& environment) {
    settings::resolve_ui_language_at_start(environment);
    if (asks_for_help(args)) {
        const std::string usage = studio_usage_text();
        (void)!::write(STDOUT_FILENO, usage.data(), usage.size());
        return kExitOk;
    }
    const std::string unknown = *first_unknown_option(args);
    const std::string line = fmt::format(
        "{} {}：{}\n", core::kProductName, kStudioLabel,
        settings::pick_ui_text_pair({fmt::format("未知参数：{}（lumetra-studio --help 列出可用参数）", unknown),
                                     fmt::format("Unknown option: {} (lumetra-studio --help lists the options)", unknown)}));
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    return kExitUsage;
}

}  // namespace

int gui_main(std::span<const std::string> args, const core::Environment& environment) {
    capture::install_capture_panic_hook();
    capture::set_failure_record_folder(capture::diagnostics_dir(environment));
    capture::set_capture_request_qpc(capture::parse_request_qpc(environment.startup_request_qpc));
    const bool trace = environment.startup_trace.has_value();
    capture::init_startup_trace(trace, capture::capture_request_qpc());

    const auto runtime = platform::ensure_runtime_dir(platform::runtime_dir_inputs(environment));

    if (const auto mode = first_argument_mode(args)) {
        core::Result<void> ran = core::ok();
        if (mode->mode == FirstArgumentMode::TrayPopupStandby) {
            ran = settings_window::run_tray_popup_standby(args.subspan(1), environment);
        } else if (mode->mode == FirstArgumentMode::TrayPopupBench) {
            ran = settings_window::bench_tray_popup(args.subspan(1));
        } else if (mode->mode != FirstArgumentMode::CaptureStandby) {
            const auto failed = not_built(args.front());
            write_error_line(mode->label, failed.error);
            return failed.status;
        } else if (!runtime) {
            ran = runtime.error();
        } else {
            auto context = capture_context(environment, *runtime);
            ran = capture::run_capture_standby(args.subspan(1), context, environment);
        }
        if (ran) return kExitOk;
        const auto failed = job_error(ran.error());
        write_error_line(mode->label, failed.error);
        return failed.status;
    }

    if (asks_for_help(args) || first_unknown_option(args)) return report_command_line(args, environment);

    const bool self_test = has_self_test_option(args);
    const bool fullscreen = std::find(args.begin(), args.end(), "--fullscreen") != args.end();
    const bool all_screens = std::find(args.begin(), args.end(), "--all-screens") != args.end();
    const auto code = quick_action_code_argument(args);
    if (!code) return report(environment, self_test, {code.error()});
    if (auto pinned = run_pin_mode_of(args, environment)) {
        if (!*pinned) return report(environment, self_test, job_error(pinned->error()));
        return kExitOk;
    }
    if (auto edited = run_edit_file_mode_of(args, environment)) {
        if (!*edited) return report(environment, self_test, job_error(edited->error()));
        return kExitOk;
    }
    if (auto tool = run_tool_mode_of(args, environment)) {
        if (!*tool) return report(environment, self_test, job_error(tool->error()));
        return kExitOk;
    }
    if (auto viewed = run_view_mode_of(args, environment)) {
        if (!*viewed) return report(environment, self_test, job_error(viewed->error()));
        return kExitOk;
    }
    if (auto recorded = run_recording_mode_of(args, environment)) {
        if (!*recorded) return report(environment, self_test, job_error(recorded->error()));
        return kExitOk;
    }
    if (names_a_file_option(args)) return report(environment, self_test, not_built("file launch"));
    if (const auto path = plain_file_argument(args)) return report_plain_file(*path, environment);

    const TableJob job = pick_table_job(args);
    if (const auto page = main_window_page_of(job, args)) {
        auto ran = run_main_window(environment, *page);
        if (!ran) return report(environment, self_test, job_error(ran.error()));
        return kExitOk;
    }
    if (job.main_window && job.option == "--settings") {
        if (auto shown = run_settings_mode(args, environment); !shown)
            return report(environment, self_test, job_error(std::move(shown).error()));
        return kExitOk;
    }
    if (job.main_window) return report(environment, self_test, not_built(job.option));
    if (job.capture_mode == capture::CaptureRunMode::StartupSurfaceSmoke ||
        job.capture_mode == capture::CaptureRunMode::StartupProbe) {
        if (!runtime) return report(environment, self_test, {runtime.error()});
        auto ran = run_startup_job(*job.capture_mode, capture_context(environment, *runtime), environment);
        if (!ran) return report(environment, self_test, job_error(ran.error()));
        return kExitOk;
    }
    if (job.capture_mode == capture::CaptureRunMode::CustomizationSmoke) {
        if (!runtime) return report(environment, self_test, {runtime.error()});
        auto ran = start_customization_smoke(environment, *runtime);
        if (!ran) return report(environment, self_test, job_error(ran.error()));
        return kExitOk;
    }
    if (!job.capture_mode || (!job.option.empty() && *job.capture_mode != capture::CaptureRunMode::Normal)) {
        // Self-tests and windows of later parts of the program.
        return report(environment, self_test, not_built(job.option));
    }
    if (!runtime) return report(environment, self_test, {runtime.error()});
    const auto context = capture_context(environment, *runtime);
    const capture::CaptureRunRequest request{fullscreen, all_screens,
                                             self_test ? capture::CaptureRunMode::Smoke : capture::CaptureRunMode::Normal,
                                             *code};
    if (self_test) return report(environment, self_test, not_built("--smoke"));
    auto ran = run_default_capture(context, request, self_test);
    if (!ran) return report(environment, self_test, job_error(ran.error()));
    return kExitOk;
}

}  // namespace brivanta::studio
