#pragma once

#include <string>

namespace brivanta::core {

// Every text a user can see exists in Chinese and English; the interface language picks one at the
// point of display, never earlier, so an error can travel across threads and processes as the pair.
struct BilingualText {
    std::string zh;
    std::string en;

    friend bool operator==(const BilingualText&, const BilingualText&) = default;
};

}  // namespace brivanta::core
