#pragma once

#include <string>

namespace brivanta::translate {

// One text cell of a translation request. Cells without text to translate stay in the layout
// but are not sent.
struct TranslationCell {
    std::string id;
    std::string text;
    bool translate = false;
};

} // namespace brivanta::translate
