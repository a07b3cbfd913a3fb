#include "cli/ocr_commands.hpp"

// The OCR half of the console program: `lumetra-cli` hands every OCR command to this program in
// place of itself, so that its capture road never loads the recognition libraries.
int main(int argc, char** argv) { return brivanta::cli::ocr_cli_main(argc, argv); }
