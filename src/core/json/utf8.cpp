/*
 * Decodes a byte sequence character by character and tests each resulting code point against the
 * UTF-8 rules, stopping at the first fault; empty input passes.
 */
#include "core/json/utf8.hpp"

#include <cstdint>

namespace brivanta::core::json {

bool is_valid_utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        std::uint32_t code_point = 0;
        std::uint32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, code_point = lead & 0x1Fu, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code_point = lead & 0x0Fu, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code_point = lead & 0x07u, minimum = 0x10000;
        } else {
            return false;
        }
        // Tested before the loop below, so that p[i] never reads past the end when the last
        // character is cut short.
        if (end - p < length) return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            code_point = (code_point << 6) | (p[i] & 0x3Fu);
        }
        // `minimum` refuses overlong forms: C0 AF decodes to 0x2F, which is below 0x80. The upper
        // limit catches F4 90 80 80, which decodes to 0x110000.
        if (code_point < minimum || code_point > 0x10FFFF) return false;
        if (code_point >= 0xD800 && code_point <= 0xDFFF) return false;
        p += length;
    }
    return true;
}

}  // namespace brivanta::core::json
