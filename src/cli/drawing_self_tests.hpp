#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/console_output.hpp"
#include "core/error.hpp"

namespace brivanta::cli {

// The in-process drawing self-tests: "--pencil-self-test", "--vector-self-test" and
// "--mask-self-test", each the only argument. Inline so that the console program can recognise
// them without linking the scene renderer, whose text path brings Qt; only its sibling program
// runs them.
inline bool is_drawing_self_test(std::span<const std::string> args) {
    if (args.size() != 1) return false;
    const std::string_view option = args[0];
    return option == "--pencil-self-test" || option == "--vector-self-test" ||
           option == "--mask-self-test";
}

// Runs the self-test `option` names (one accepted by `is_drawing_self_test`), its report lines
// going to `sink`.
core::Result<void> run_drawing_self_test(std::string_view option, LineSink sink);

} // namespace brivanta::cli
