#include "core/display_text.hpp"

#include <cstdint>

#include <unicode/unistr.h>

namespace brivanta::core {

std::string display_text(std::string_view bytes) {
    std::string text;
    icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<std::int32_t>(bytes.size())))
        .toUTF8String(text);
    return text;
}

}  // namespace brivanta::core
