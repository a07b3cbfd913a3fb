#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "grab/capture_helpers.hpp"

namespace brivanta::cli {

// The program entry: runs the command the arguments name; on failure prints
// "Lumetra：<message>" on standard error. Returns the exit status (0 or 1).
int cli_main(int argc, char** argv);

// Resolves a quick-action id from the data folder and packs its recipe into the quick-action code.
// It reads the settings store, which only the sibling program links.
using QuickActionResolver = core::Result<std::uint32_t> (*)(const std::string& id);
core::Result<std::uint32_t> resolve_quick_action_code(const std::string& id);

// Decides which command the arguments (without the program name) name and runs it. Commands that
// need libraries the capture road never loads (OCR, the settings store behind quick actions) run in
// the sibling program: without a resolver this process is replaced by it for them; the sibling (and
// tests) pass the resolver and run every non-OCR command in process.
core::Result<void> run_cli(const std::vector<std::string>& args, QuickActionResolver resolver = nullptr);

// True when the list holds an option whose command runs in the sibling program.
bool needs_sibling_program(std::span<const std::string> args);

bool has_help_flag(std::span<const std::string> args);

// "x,y,width,height" as four unsigned 32-bit numbers.
core::Result<grab::Region> parse_region_arg(std::string_view text);

// An unsigned 32-bit decimal number with an optional leading "+", with the standard parsing
// messages ("invalid digit found in string", "cannot parse integer from empty string", …).
core::Result<std::uint32_t> parse_u32(std::string_view text);

// The usage text, as written by --help.
std::string usage_text();

}  // namespace brivanta::cli
