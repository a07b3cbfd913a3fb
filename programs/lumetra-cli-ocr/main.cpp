#include <string>
#include <vector>

#include "cli/console_output.hpp"
#include "cli/drawing_self_tests.hpp"
#include "cli/ocr_commands.hpp"
#include "cli/qr_command.hpp"

// The heavy half of the console program: `lumetra-cli` hands OCR commands, the QR self-test, the
// drawing self-tests and quick-action captures to this program in place of itself, so that its
// capture road never loads the recognition libraries, Qt or the settings store.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (brivanta::cli::is_qr_self_test(args)) {
        return brivanta::cli::exit_status_after(brivanta::cli::run_qr_self_test(args[1]));
    }
    if (brivanta::cli::is_drawing_self_test(args)) {
        return brivanta::cli::exit_status_after(
            brivanta::cli::run_drawing_self_test(args[0], brivanta::cli::write_stdout));
    }
    return brivanta::cli::ocr_cli_main(argc, argv);
}
