/*
 * Chooses one of three drawing quality checks by the option's text and returns its result. Any
 * text other than the two compared names runs the mask check.
 */
#include "cli_heavy/drawing_self_tests.hpp"

#include "selftest/mask_quality.hpp"
#include "selftest/pencil_quality.hpp"
#include "selftest/vector_quality.hpp"

namespace brivanta::cli_heavy {

core::Result<void> run_drawing_self_test(std::string_view option, cli::LineSink sink) {
    if (option == "--pencil-self-test") return selftest::run_pencil_quality_check(sink);
    if (option == "--vector-self-test") return selftest::run_vector_quality_check(sink);
    return selftest::run_mask_quality_check(sink);
}

} // namespace brivanta::cli_heavy
