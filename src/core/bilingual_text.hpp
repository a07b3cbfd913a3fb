#pragma once

#include <string>
#include <utility>

namespace brivanta::core {

// Every text a user can see exists in Chinese and English; the interface language picks one at the
// point of display, never earlier, so an error can travel across threads and processes as the pair.
struct BilingualText {
    std::string zh;
    std::string en;

    // A text that exists in one language only (a library's or the system's own words, a
    // diagnostic): it fills both halves. Errors of such texts come from `Error::untranslated`.
    static BilingualText untranslated(std::string text) { return {text, std::move(text)}; }

    friend bool operator==(const BilingualText&, const BilingualText&) = default;
};

}  // namespace brivanta::core
