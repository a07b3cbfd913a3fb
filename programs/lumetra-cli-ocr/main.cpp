#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "cli/console_output.hpp"
#include "cli_heavy/full_console.hpp"

// The heavy half of the console program: `lumetra-cli` hands it every command that needs OCR, QR
// reading, the scene renderer (Qt) or the settings store, in place of itself, so that its capture
// road never loads those libraries. It runs the same dispatch with those commands in process.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return brivanta::cli::exit_status_after(brivanta::cli::run_cli(args, &brivanta::cli_heavy::full_console_commands()));
}
