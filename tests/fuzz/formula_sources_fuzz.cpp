// fuzz-links: lumetra_formula
// Feeds arbitrary text to the checks every formula source passes before typesetting, and to the
// readers they are built of, from every position. Every input must end in a prepared body or a
// message, never in a crash, a hang or a read past the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formula/latex_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brivanta::formula;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto prepared = prepare_formula_latex(input)) (void)prepare_formula_latex(*prepared);
    for (std::size_t at = 0; at < input.size(); ++at) {
        if (input[at] == '\\') (void)read_latex_command_name(input, at);
        (void)read_braced_argument(input, at);
    }
    (void)is_blank_brace_base(input);
    return 0;
}
