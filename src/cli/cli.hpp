#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/environment.hpp"
#include "core/error.hpp"
#include "image/pixel_rect.hpp"

namespace brivanta::cli {

// The program entry of `lumetra-cli`: reads the environment, runs the command the arguments name;
// on failure prints "Lumetra：<message>" on standard error. Returns the exit status (0 or 1).
int cli_main(int argc, char** argv);

enum class FileLaunchOutcome { not_a_file_command, handled };

// The commands that need libraries the capture road never loads: OCR, the scene
// renderer (its text path is Qt's) and the settings store (behind quick actions and the file
// options' texts). They live in the area cli_heavy, which only the sibling program
// `lumetra-cli-ocr` links; it passes their table (`cli_heavy::full_console_commands`) to
// `run_cli`. `lumetra-cli` passes none and hands every such command to the sibling in place of
// itself, so one dispatcher decides the order for both.
struct HeavyCommands {
    core::Result<FileLaunchOutcome> (*file_launch)(const std::vector<std::string>& args);
    core::Result<void> (*ocr)(const std::vector<std::string>& args,
                              const core::Environment& environment);
    core::Result<void> (*drawing_self_test)(const std::string& option);
    core::Result<std::uint32_t> (*resolve_quick_action)(const std::string& id,
                                                        const core::Environment& environment);
    core::Result<void> (*convert_gif)(const std::vector<std::string>& args);
    core::Result<void> (*record_self_test)();
    core::Result<void> (*record_codec_benchmark)();
    core::Result<void> (*media_playback_smoke)(const std::string& folder);
    core::Result<void> (*long_self_test)();
};

// Decides which command the arguments (without the program name) name and runs it, with the
// environment the program read at start.
core::Result<void> run_cli(const std::vector<std::string>& args, const core::Environment& environment,
                           const HeavyCommands* heavy = nullptr);

// Starts the GUI program beside this one with `args` and the "NAME=value" entries of
// `environment` on top of this process's environment, inheriting the standard streams and the
// current folder, and waits for it: whether it exited with status 0. The child is told that the
// console waits for it (`BRIVANTA_CONSOLE_CHILD`), so it shows no error box.
core::Result<bool> run_gui_worker(std::vector<std::string> args,
                                  std::vector<std::string> environment = {});

// The same, where a non-zero exit status gives `failure_message`.
core::Result<void> run_gui_child(std::vector<std::string> args, const std::string& failure_message,
                                 std::vector<std::string> environment = {});

bool has_help_flag(std::span<const std::string> args);

// "x,y,width,height" as four unsigned 32-bit numbers.
core::Result<image::PixelRect> parse_region_arg(std::string_view text);

// An unsigned 32-bit decimal number with an optional leading "+", with the standard parsing
// messages ("invalid digit found in string", "cannot parse integer from empty string", …).
core::Result<std::uint32_t> parse_u32(std::string_view text);

// The usage text, as written by --help.
std::string usage_text();

}  // namespace brivanta::cli
