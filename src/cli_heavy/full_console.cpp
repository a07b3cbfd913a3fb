/*
 * Joins the console's heavy commands to their implementations through one table that the
 * command-line code receives. The adapters reduce differing results to success or an error: some
 * print one finished line and add its line feed, others hand the stdout writer down as the sink.
 * Errors are returned, not printed here.
 */
#include "cli_heavy/full_console.hpp"

#include "cli/console_output.hpp"
#include "cli_heavy/drawing_self_tests.hpp"
#include "cli_heavy/file_launch.hpp"
#include "cli_heavy/gif_command.hpp"
#include "cli_heavy/media_playback_smoke.hpp"
#include "cli_heavy/ocr_commands.hpp"
#include "cli_heavy/record_self_test.hpp"
#include "cli_heavy/recording_codec_benchmark.hpp"
#include "core/data_directory.hpp"
#include "selftest/long_smoke.hpp"
#include "settings/quick_action_recipe.hpp"
#include "settings/quick_action_store.hpp"

namespace brivanta::cli_heavy {

namespace {

core::Result<void> run_ocr(const std::vector<std::string>& args, const core::Environment& environment) {
    // The views borrow the strings in `args`, which must stay alive and unchanged until the
    // command returns.
    const std::vector<std::string_view> views(args.begin(), args.end());
    BRIVANTA_TRY(const std::string line, run_ocr_command(views, environment));
    cli::write_stdout(line + "\n");
    return core::ok();
}

core::Result<void> run_drawing(const std::string& option) {
    return run_drawing_self_test(option, cli::write_stdout);
}

// Resolves a quick-action id from the data folder and packs its recipe into the quick-action code.
core::Result<std::uint32_t> resolve_quick_action_code(const std::string& id,
                                                      const core::Environment& environment) {
    BRIVANTA_TRY(const auto data_dir, core::resolve_data_dir(core::data_directory_inputs(environment)));
    BRIVANTA_TRY(const auto recipe, settings::resolve_quick_action(settings::load_quick_actions(data_dir), id));
    return settings::encode_quick_action_code(recipe);
}

core::Result<void> run_gif(const std::vector<std::string>& args) {
    BRIVANTA_TRY(const std::string line, run_gif_file_command(args));
    cli::write_stdout(line + "\n");
    return core::ok();
}

core::Result<void> run_media_smoke(const std::string& folder) {
    BRIVANTA_TRY(const auto report, run_media_playback_smoke(folder));
    // Printed before the verdict is looked at, so a failed run still leaves its stage errors in
    // the JSON; the error below then makes the command itself fail.
    cli::write_stdout(report.dump() + "\n");
    if (report["ok"] != true) return std::unexpected(core::Error::untranslated(core::ErrorKind::bad_input, "合成媒体编解码自检失败，详见 JSON 中的阶段错误"));
    return core::ok();
}

core::Result<void> run_codec_benchmark() { return run_recording_codec_benchmark(cli::write_stdout); }

core::Result<void> run_record_self_test() {
    BRIVANTA_TRY(const std::string line, run_recording_self_test());
    cli::write_stdout(line + "\n");
    return core::ok();
}

core::Result<void> run_long_smoke() { return selftest::run_long_self_test(cli::write_stdout); }

}  // namespace

const cli::HeavyCommands& full_console_commands() {
    // Filled by position, so the order must follow the fields of `cli::HeavyCommands`. Swapping
    // two entries with the same signature, such as `run_record_self_test` and
    // `run_codec_benchmark`, would still compile and run the wrong command.
    static constexpr cli::HeavyCommands kCommands{launch_studio_and_wait, run_ocr, run_drawing,
                                                  resolve_quick_action_code, run_gif, run_record_self_test,
                                                  run_codec_benchmark, run_media_smoke, run_long_smoke};
    // Static storage keeps the returned reference valid for the rest of the program.
    return kCommands;
}

}  // namespace brivanta::cli_heavy
