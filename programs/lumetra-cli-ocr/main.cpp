#include "cli/ocr_commands.hpp"

// The heavy half of the console program: `lumetra-cli` hands OCR commands and quick-action
// captures to this program in place of itself, so that its capture road never loads the
// recognition libraries or the settings store.
int main(int argc, char** argv) { return brivanta::cli::ocr_cli_main(argc, argv); }
