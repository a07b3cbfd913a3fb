/*
 * Turns the command line into a pin process. Arguments are first read as a file launch, which can
 * carry a path or a position, and what that reading leaves over is looked up as a table job. Modes
 * that start a process meet in `run_pin`, which settles the interface language and gathers the
 * shared services before handing over the request. Throughout, an empty optional means "not a pin
 * mode, let the caller go on", while a held result, even a failed one, ends the search.
 */
#include "studio/pin_modes.hpp"

#include <cstdlib>
#include <vector>

#include "capture/capture_failure.hpp"
#include "capture_window/save_panel_fields.hpp"
#include "core/data_directory.hpp"
#include "pin/workspace/ids.hpp"
#include "pin_window/chrome/pin_menu_chrome.hpp"
#include "pin_window/pin_process.hpp"
#include "pin_window/pin_smoke_folder.hpp"
#include "platform/clipboard_owner.hpp"
#include "platform/runtime_dir.hpp"
#include "settings/file_launch_command.hpp"
#include "settings/preferences.hpp"
#include "settings/ui_language.hpp"
#include "studio/command_line.hpp"
#include "studio/image_editor_services.hpp"
#include "studio/resident_notice.hpp"

namespace brivanta::studio {

core::Result<pin_window::PinProcessServices> pin_process_services(const core::Environment& environment) {
    BRIVANTA_TRY(auto data_dir, core::resolve_data_dir(core::data_directory_inputs(environment)));
    BRIVANTA_TRY(auto runtime_dir, platform::ensure_runtime_dir(platform::runtime_dir_inputs(environment)));
    pin_window::PinProcessServices services;
    // Both folders are still whole here: the settings places are derived from `data_dir` before
    // the next lines move it into the services.
    services.places = settings::settings_places(data_dir, environment);
    services.data_dir = std::move(data_dir);
    services.runtime_dir = std::move(runtime_dir);
    services.chrome = pin_window::pin_menu_chrome_factory();
    services.save_fields = [](bool light) { return capture_window::save_panel_text_fields(light); };
    // A missing clipboard owner program fails the whole start, whereas the resident set next may
    // be null.
    BRIVANTA_TRY(services.clipboard.owner, platform::own_clipboard_owner_program());
    services.clipboard.resident = resident_clipboard(environment);
    services.environment = environment;
    services.open_editor = pin_editor_opener(environment);
    // Lets the pin process ask whether an editor opened from a pin is still up once the pins
    // themselves are gone.
    services.others_open = image_editor_keeps_process;
    return services;
}

namespace {

core::Result<void> run_pin(pin_window::PinProcessRequest request, const core::Environment& environment) {
    settings::resolve_ui_language_at_start(environment);
    BRIVANTA_TRY(auto services, pin_process_services(environment));
    return pin_window::run_pin_process(request, std::move(services));
}

std::optional<std::pair<std::int32_t, std::int32_t>> point_of(const std::optional<settings::ScreenPosition>& at) {
    if (!at) return std::nullopt;
    return std::pair{at->x, at->y};
}

// The file options that pin: a file (checked to be a plain file), a file to annotate, or the
// clipboard.
std::optional<core::Result<void>> run_pin_file_launch(std::span<const std::string> args,
                                                      const core::Environment& environment) {
    const std::vector<std::string> arguments(args.begin(), args.end());
    // A lone "--pin-file" has no path to parse. It is passed over here and picked up by the table
    // jobs in `run_pin_mode_of`, which start the process with the option and no file.
    if (arguments.size() == 1 && arguments.front() == "--pin-file") return std::nullopt;
    auto parsed = settings::parse_file_launch_command(arguments);
    // A malformed launch is an outcome, not a miss: wrapping the error in a held result keeps the
    // caller from trying the table jobs with the same arguments.
    if (!parsed) return core::Result<void>(std::unexpected(std::move(parsed).error()));
    // Three layers are peeled in turn: the parse result, the optional that is empty when the
    // arguments are no file launch, and the variant naming the kind of launch.
    if (!*parsed) return std::nullopt;
    if (const auto* file = std::get_if<settings::PinFile>(&**parsed)) {
        // The check comes before `run_pin`, so a rejected file ends the mode without folders being
        // resolved or a process started.
        if (auto checked = settings::check_launch_input_file(file->path); !checked) return checked;
        return run_pin({"--pin-file", file->path, point_of(file->position), std::nullopt}, environment);
    }
    if (const auto* edit = std::get_if<settings::PinEditFile>(&**parsed)) {
        if (auto checked = settings::check_launch_input_file(edit->path); !checked) return checked;
        // A file to annotate carries no position, unlike the other two launches.
        return run_pin({"--pin-edit-file", edit->path, std::nullopt, std::nullopt}, environment);
    }
    if (const auto* clipboard = std::get_if<settings::PinClipboard>(&**parsed)) {
        return run_pin({"--pin-clipboard", std::nullopt, point_of(clipboard->position), std::nullopt}, environment);
    }
    // The launch parsed, but as a kind that does not pin; the caller goes on to the table jobs.
    return std::nullopt;
}

// A pin self-test runs in a data folder of its own under target/qa, chosen before anything opens.
core::Result<void> run_pin_smoke(const core::Environment& environment) {
    // An unset case counts as the empty name, which takes the branch for every case but "menu".
    const std::string smoke_case = environment.pin_smoke_case.value_or("");
    std::error_code ec;
    const auto working_dir = std::filesystem::current_path(ec);
    if (ec) return core::Error::io({"无法读取工作目录：" + ec.message(), "Can't read the working folder: " + ec.message()});
    std::filesystem::path data_dir = working_dir / pin_window::pin_smoke_settings_folder(smoke_case);
    if (smoke_case == "menu") {
        // The menu case gets its folders from the resolver, and its settings folder replaces the
        // path computed above; the other cases create that path themselves.
        BRIVANTA_TRY(auto folders, pin_window::resolve_pin_menu_qa_dir(working_dir, environment.pin_menu_qa_dir));
        // Published for the rest of the run.
        ::setenv("BRIVANTA_PIN_MENU_QA_DIR", folders.case_dir.c_str(), 1);
        data_dir = std::move(folders.settings_dir);
    } else {
        std::filesystem::create_directories(data_dir, ec);
        if (ec) return core::Error::io({"无法创建专项数据目录：" + ec.message(), "Can't create the self-test data folder: " + ec.message()});
    }
    ::setenv("BRIVANTA_DATA_DIR", data_dir.c_str(), 1);
    return capture::not_built_error({"贴图专项未完成全部步骤", "The pin self-test did not complete all its steps"});
}

}  // namespace

std::optional<core::Result<void>> run_pin_mode_of(std::span<const std::string> args,
                                                  const core::Environment& environment) {
    // File launches go first because they keep the path and position; the table branch below would
    // start "--pin-clipboard" without its position.
    if (auto launched = run_pin_file_launch(args, environment)) return launched;
    const TableJob job = pick_table_job(args);
    if (job.option == "--pin-record") {
        // The stored record's id is checked before it reaches the pin process as the request's
        // last field.
        if (auto checked = pin::check_pin_id(job.value); !checked) return checked;
        return run_pin({"--pin-record", std::nullopt, std::nullopt, job.value}, environment);
    }
    if (job.option == "--pin-smoke") return run_pin_smoke(environment);
    if (job.option == "--pin-restore" || job.option == "--pin-session-restore" || job.option == "--pin-file" ||
        job.option == "--pin-clipboard") {
        // These options need no further data, so the option's own name is all the process is told.
        return run_pin({job.option, std::nullopt, std::nullopt, std::nullopt}, environment);
    }
    return std::nullopt;
}

}  // namespace brivanta::studio
