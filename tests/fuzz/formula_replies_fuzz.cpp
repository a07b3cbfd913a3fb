// fuzz-links: lumetra_formula
// Feeds arbitrary bytes to the readers of what the formula service sends back: a streamed and a
// whole reply, and the source taken from whatever content they hold. Every input must end in a
// result or an error, never in a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formula/formula_reply.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brivanta::formula;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const bool stream : {true, false}) {
        if (auto reply = parse_formula_reply(input, stream)) (void)finish_formula_text(*reply);
    }
    (void)finish_formula_text({std::string(input), "stop", false});
    return 0;
}
