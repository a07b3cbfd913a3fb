#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "cli/console_output.hpp"
#include "cli_heavy/full_console.hpp"
#include "core/environment.hpp"
#include "settings/ui_language.hpp"

// The heavy half of the console program: `lumetra-cli` hands it every command that needs OCR, QR
// reading, the scene renderer (Qt) or the settings store, in place of itself, so that its capture
// road never loads those libraries. It runs the same dispatch with those commands in process.
int main(int argc, char** argv) {
    using namespace brivanta;
    // Read once, before any thread: the lines it prints in one language follow the interface
    // language of the stored settings and the environment.
    const auto environment = core::Environment::from_process();
    settings::resolve_ui_language_at_start(environment);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return cli::exit_status_after(cli::run_cli(args, environment, &cli_heavy::full_console_commands()));
}
