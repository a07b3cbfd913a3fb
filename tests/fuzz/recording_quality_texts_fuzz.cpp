// fuzz-links: lumetra_recording_window
// Feeds arbitrary text to the advanced quality editor's explicit-number parsing, as an integer or
// as a decimal of 3 or 6 places (by the first byte). A value it takes must be exactly what the
// text says, worked out independently: the text's digits with the point removed and the missing
// places filled with zeros, read by strtoull.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "recording_window/recording_quality_draft.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brivanta::recording_window;
    if (size == 0) return 0;
    const int choice = data[0] % 3;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const brivanta::core::BilingualText label{"平均码率", "Mean bitrate"};
    const std::uint32_t places = choice == 0 ? 0 : choice == 1 ? 3 : 6;
    const auto parsed = choice == 0 ? parse_explicit_integer(text, label) : parse_explicit_decimal(text, places, label);
    if (!parsed) {
        if (parsed.error().message().en.rfind("Mean bitrate: ", 0) != 0) std::abort();
        return 0;
    }
    if (text.empty() || text.size() > 64) std::abort();
    std::string digits;
    std::size_t fraction = 0;
    bool point = false;
    for (const char c : text) {
        if (c == '.' && choice != 0 && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') std::abort();
        digits += c;
        if (point) ++fraction;
    }
    if (fraction > places || (point && fraction == 0) || digits.size() == fraction) std::abort();
    digits.append(places - fraction, '0');
    // Leading zeros aside, at most 10 digits fit below 2^32.
    const auto first = digits.find_first_not_of('0');
    if (first != std::string::npos && digits.size() - first > 10) std::abort();
    if (std::strtoull(digits.c_str(), nullptr, 10) != *parsed) std::abort();
    return 0;
}
