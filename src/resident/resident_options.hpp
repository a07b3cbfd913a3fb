#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "core/error.hpp"

namespace brivanta::resident {

// The options of the resident program (anything else is ignored).
struct ResidentOptions {
    // `--action <id>`: the quick action's code, resolved and encoded before anything else.
    std::optional<std::uint32_t> quick_code;
    bool region = false;  // `--region`
    bool tray = false;    // `--tray`: the autostart form, silent
    bool request_at_start() const { return region || quick_code.has_value(); }
};

// Reads the options; `--action` resolves its id against the quick actions of `data_dir`. Errors:
// "--action 缺少动作 ID", an id that does not resolve, a recipe that does not encode.
core::Result<ResidentOptions> parse_resident_options(std::span<const std::string> args,
                                                     const std::filesystem::path& data_dir);

// Exactly one argument, "--exit".
bool is_exit_command(std::span<const std::string> args);

// "--help" or "-h" anywhere: the usage is printed and nothing starts (every other word the
// resident does not know is ignored, as the autostart entries of other versions may pass some).
bool asks_for_help(std::span<const std::string> args);
// The usage of `lumetra`, in the interface language.
std::string resident_usage_text();

}  // namespace brivanta::resident
