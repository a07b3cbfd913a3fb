#pragma once

#include <string_view>
#include <vector>

// The "key=value" lines of the small state files several processes write (a pin's closed state,
// the resident's hotkey report): split at line feeds, a carriage return before one dropped, and at
// the first "=" of each line. Keys are compared as they stand.
namespace brivanta::core {

struct KeyValueLine {
    std::string_view key;
    std::string_view value;
};

// Every line that holds an "=", in file order; views into `text`.
std::vector<KeyValueLine> key_value_lines(std::string_view text);

}  // namespace brivanta::core
