#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "core/environment.hpp"
#include "core/error.hpp"
#include "image/pixel_rect.hpp"

namespace brivanta::cli {

// Options of the capture parser, gathered before any is acted on.
struct CaptureOptions {
    std::optional<std::string> output;
    std::optional<image::PixelRect> region;
    std::optional<std::uint32_t> benchmark;
    bool capture = false;
    bool ui_smoke = false;
    bool self_test = false;
    bool all_screens = false;
    // The packed recipe of "--action"; the capture worker runs that action.
    std::optional<std::uint32_t> quick_action_code;
};

// The capture options of a command line that no other command claimed; "--action" is resolved
// through `heavy` (refused without it).
core::Result<CaptureOptions> parse_capture_options(const std::vector<std::string>& args,
                                                   const core::Environment& environment,
                                                   const HeavyCommands* heavy);

// Nothing when the options form one command that can run, else the refusal of the combination.
core::Result<void> check_capture_options(const CaptureOptions& options);

}  // namespace brivanta::cli
