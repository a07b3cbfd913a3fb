#include "cli/cli.hpp"

// The console program: one command per process, JSON lines on standard output. The capture road
// never starts the GUI toolkit.
int main(int argc, char** argv) { return brivanta::cli::cli_main(argc, argv); }
