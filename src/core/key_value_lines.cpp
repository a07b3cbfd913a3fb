/*
 * Cuts text into key and value views in one forward pass, with no copying or trimming, so the text
 * must outlive the result.
 */
#include "core/key_value_lines.hpp"

namespace brivanta::core {

std::vector<KeyValueLine> key_value_lines(std::string_view text) {
    std::vector<KeyValueLine> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        // "a=b=c" gives the key "a" and the value "b=c"; "=x" gives an empty key.
        lines.push_back({line.substr(0, equals), line.substr(equals + 1)});
    }
    return lines;
}

}  // namespace brivanta::core
