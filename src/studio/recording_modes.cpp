/*
 * Connects the recording window to the capture window and runs the recording self-test from the
 * command line. The opener resolves the data folder, builds a start record with the remote display
 * state and a copy action, and then opens the window. The self-test is separate: it runs to its
 * end first, and its report is then written to a file and to standard output.
 */
#include "studio/recording_modes.hpp"

#include <unistd.h>

#include <algorithm>

#include "core/data_directory.hpp"
#include "core/file_io/atomic_write.hpp"
#include "grab/remote_display.hpp"
#include "platform/clipboard_owner.hpp"
#include "recording_window/recording_window.hpp"
#include "recording_window/take_actions.hpp"
#include "selftest/recording_ui_smoke.hpp"
#include "settings/preferences.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::studio {

capture_window::LongCaptureOpener recording_window_opener(const core::Environment& environment,
                                                          clipboard::ResidentClipboard* resident) {
    // The environment is held by reference and the resident by plain pointer, so both must outlive
    // the opener and the copy action made from it.
    return [&environment, resident](ui::App& app, const core::DesktopRect& area) -> core::Result<void> {
        BRIVANTA_TRY(auto data_dir, core::resolve_data_dir(core::data_directory_inputs(environment)));
        recording_window::RecordingWindowStart start{area, std::move(data_dir), {}, {}};
        start.experimental_media = environment.experimental_media == "1";
        // The folder is read through `start.data_dir` because `data_dir` was moved from above; the
        // reference holds only until `start` is itself moved into the window.
        start.capture_state = grab::detect_remote_display_state(environment, [&environment, &dir = start.data_dir] {
            return settings::load_settings(settings::settings_places(dir, environment)).remote_display;
        });
        start.copy_file = [resident](const std::filesystem::path& file) -> core::Result<void> {
            // The owner program is looked up at each copy, so its absence fails that copy and not
            // the opening of the window.
            BRIVANTA_TRY(auto owner, platform::own_clipboard_owner_program());
            return clipboard::write_clipboard_items(recording_window::take_clipboard_items(file),
                                                    clipboard::ClipboardKeeper{resident, std::move(owner)});
        };
        BRIVANTA_TRY_VOID(recording_window::open_recording_window(app, std::move(start)));
        return core::ok();
    };
}

std::optional<core::Result<void>> run_recording_mode_of(std::span<const std::string> args,
                                                        const core::Environment& environment) {
    if (std::ranges::find(args, "--recording-ui-smoke") == args.end()) return std::nullopt;
    settings::resolve_ui_language_at_start(environment);
    const std::filesystem::path qa = "target/qa";
    // A failed self-test returns here, leaving an earlier report file as it was.
    BRIVANTA_TRY(auto report, selftest::run_recording_ui_smoke(qa / "recording-ui" / "settings"));
    std::error_code error;
    std::filesystem::create_directories(qa, error);
    if (error) return core::Error::from_errno(error.value(), {"无法创建 target/qa", "Cannot create target/qa"});
    const std::string line = report + "\n";
    // Replacing is allowed so that a repeated run overwrites the report of the one before.
    BRIVANTA_TRY_VOID(core::write_file_atomically({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()},
                                                  qa / "recording-ui-smoke.json", {.replace = core::ReplaceExisting::Allow}));
    (void)!::write(STDOUT_FILENO, line.data(), line.size());
    return core::ok();
}

}  // namespace brivanta::studio
