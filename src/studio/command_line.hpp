#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "capture/capture_mode.hpp"
#include "core/error.hpp"

// How `lumetra-studio` reads its command line: one job per process, picked by exact,
// case-sensitive comparison of whole arguments (no abbreviations, no "--option=value"; a value is
// always the next argument).
namespace brivanta::studio {

// The four modes that only count as the first argument.
enum class FirstArgumentMode : std::uint8_t { CaptureStandby, TrayPopupStandby, TrayPopupD3dProbe, TrayPopupBench };

struct FirstArgumentJob {
    FirstArgumentMode mode;
    // The label of its standard-error line: "Lumetra" + label + the error's text.
    std::string_view label;
};

std::optional<FirstArgumentJob> first_argument_mode(std::span<const std::string> args);

// True when one of the 38 self-test options occurs anywhere.
bool has_self_test_option(std::span<const std::string> args);
std::span<const std::string_view> self_test_options();

// The value after the first "--quick": 0 without one; the normalised code of a decoded recipe;
// or the error "--quick 缺少动作编码" / "--quick 动作编码无效".
core::Result<std::uint32_t> quick_action_code_argument(std::span<const std::string> args);

// The page "--page" names: pins 0, history and tools 1, settings 2, help 3; 4 for none.
std::uint8_t parse_main_window_page(std::span<const std::string> args);

// An unsigned 64-bit decimal value (an optional leading "+"), or `fallback`.
std::uint64_t parse_u64_or(std::string_view text, std::uint64_t fallback);

// The job the table picks for arguments that are no first-argument mode and no file launch.
struct TableJob {
    // The option that picked the row ("" for the default capture).
    std::string option;
    // The value that travels with it (the next argument), where the row takes one.
    std::string value;
    // The capture mode when the job is a capture run of this process.
    std::optional<capture::CaptureRunMode> capture_mode;
    bool main_window = false;
};

TableJob pick_table_job(std::span<const std::string> args);

// "--help" or "-h" anywhere.
bool asks_for_help(std::span<const std::string> args);

// The first argument that looks like an option ("-…") and is none of the program's, skipping the
// values of the options that take one; none when every option is known. Lists with a file option
// are the file-launch parser's, which refuses what it does not take with its own messages.
std::optional<std::string> first_unknown_option(std::span<const std::string> args);

// What `--help` prints: the jobs a user starts by hand, in the interface language.
std::string studio_usage_text();

}  // namespace brivanta::studio
