// fuzz-links: lumetra_formula
// Feeds arbitrary text to the typesetter's LaTeX parser, as it is and after the source checks
// every formula passes first. Every input must end in atoms or the syntax message, never in a
// crash, a hang, a read past the text or a recursion past the stack.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formula/latex_checks.hpp"
#include "formula/layout/latex_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brivanta::formula;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)parse_latex_math(input);
    if (const auto prepared = prepare_formula_latex(input)) (void)parse_latex_math(*prepared);
    return 0;
}
