/*
 * Matches the option text exactly to pick one drawing quality check, handing it the caller's sink
 * and returning its result unchanged.
 */
#include "cli/drawing_self_tests.hpp"

#include "cli/mask_quality.hpp"
#include "cli/pencil_quality.hpp"
#include "cli/vector_quality.hpp"

namespace brivanta::cli {

core::Result<void> run_drawing_self_test(std::string_view option, LineSink sink) {
    if (option == "--pencil-self-test") return run_pencil_quality_check(sink);
    if (option == "--vector-self-test") return run_vector_quality_check(sink);
    // No option is refused here: an unknown or misspelt one also runs the mask check, so callers
    // must filter first.
    return run_mask_quality_check(sink);
}

} // namespace brivanta::cli
