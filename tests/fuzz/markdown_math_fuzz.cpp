// fuzz-links: lumetra_markdown
// Feeds arbitrary text to the formula scan of a Markdown text, with protected ranges taken from
// its first bytes, and masks what it found. Every input must end in spans or the too-complex
// message, never in a crash, a hang or a read past the text; the mask keeps the text's length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "markdown/math_scan.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brivanta::markdown;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Up to four ranges from the first eight bytes, anywhere in (or past) the text.
    std::vector<ByteRange> ranges;
    for (std::size_t i = 0; i + 1 < std::min<std::size_t>(size, 8); i += 2) {
        const std::size_t a = data[i] * size / 256, b = data[i + 1] * size / 256;
        ranges.push_back({std::min(a, b), std::max(a, b) + 1});
    }
    if (auto scan = scan_math_spans(input, ranges)) {
        if (mask_math_spans(input, scan->spans).size() != input.size()) std::abort();
    }
    return 0;
}
