/*
 * Builds JSON text by appending to one string, without a tree in between. One flag carries the
 * comma state: a finished value or a closing bracket sets it, an opening bracket or a key clears
 * it, and whatever starts a member or element calls separate() first. Nesting is not tracked, so
 * the order of keys, values and brackets rests with the caller. Numbers go through std::to_chars,
 * which does not depend on the locale.
 */
#include "core/json/writer.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace brivanta::core::json {

void append_f32(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (value == 0.0F) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    // The shortest round-trip digits come from to_chars in scientific form ("d.ddde±xx"); they are
    // then laid out positionally or with an exponent by the decimal exponent of the first digit.
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = scientific.find('e');
    // A float needs at most 9 significant digits to round-trip, so the digits fit.
    char digits[16];
    int length = 0;
    for (const char c : scientific.substr(0, e)) {
        if (c != '.') digits[length++] = c;
    }
    int exponent = 0;
    const std::string_view exponent_text = scientific.substr(e + 1);
    // from_chars accepts a minus sign but no plus sign, so the plus of "e+03" has to be stepped
    // over.
    std::from_chars(exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0),
                    exponent_text.data() + exponent_text.size(), exponent);
    const std::string_view all(digits, static_cast<std::size_t>(length));
    // value = 0.digits × 10^point, so the first digit stands at 10^(point - 1).
    const int point = exponent + 1;
    if (std::signbit(value)) out.push_back('-');
    // Whole values: 1500 arrives as "1.5e+03", so the digits are "15" and point is 4; two zeros
    // are added and the result is "1500.0".
    if (point >= length && point <= 13) {
        out += all;
        out.append(static_cast<std::size_t>(point - length), '0');
        out += ".0";
    } else if (point > 0 && point <= 13) {
        // The point falls inside the digits: 1234567.5 has the digits "12345675" and point 7.
        out += all.substr(0, static_cast<std::size_t>(point));
        out.push_back('.');
        out += all.substr(static_cast<std::size_t>(point));
    } else if (point > -6 && point <= 0) {
        // 0.00015 arrives as "1.5e-04", so point is -3 and three zeros go before "15". 1e-6 has
        // point -5 and still lands here; 1e-7 has point -6 and gets an exponent.
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += all;
    } else {
        out.push_back(digits[0]);
        if (length > 1) {
            out.push_back('.');
            out += all.substr(1);
        }
        out.push_back('e');
        char exponent_buffer[8];
        const auto written = std::to_chars(exponent_buffer, exponent_buffer + sizeof exponent_buffer, point - 1);
        out.append(exponent_buffer, written.ptr);
    }
}

void append_string(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    // Bytes that need no escape are copied as one run when the next escape or the end is reached.
    // Bytes from 0x80 up belong to such runs and pass through unchecked.
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text, run_start, i - run_start);
        run_start = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    out.append(text, run_start);
    out.push_back('"');
}

void Writer::separate() {
    if (needs_comma_) out_.push_back(',');
}

void Writer::open(char bracket) {
    separate();
    out_.push_back(bracket);
    needs_comma_ = false;
}

void Writer::close(char bracket) {
    out_.push_back(bracket);
    // The closed container is itself a finished value of its parent, so whatever follows it needs
    // a comma.
    needs_comma_ = true;
}

Writer& Writer::begin_object() {
    open('{');
    return *this;
}

Writer& Writer::end_object() {
    close('}');
    return *this;
}

Writer& Writer::begin_array() {
    open('[');
    return *this;
}

Writer& Writer::end_array() {
    close(']');
    return *this;
}

Writer& Writer::key(std::string_view name) {
    separate();
    append_string(out_, name);
    out_.push_back(':');
    // Without this the value would get a comma between the colon and itself.
    needs_comma_ = false;
    return *this;
}

Writer& Writer::null() {
    separate();
    out_ += "null";
    needs_comma_ = true;
    return *this;
}

Writer& Writer::boolean(bool value) {
    separate();
    out_ += value ? "true" : "false";
    needs_comma_ = true;
    return *this;
}

template <class Integer>
void Writer::append_integer(Integer value) {
    separate();
    // The longest 64-bit values take 20 characters, sign included.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
    needs_comma_ = true;
}

Writer& Writer::integer(std::uint64_t value) {
    append_integer(value);
    return *this;
}

Writer& Writer::signed_integer(std::int64_t value) {
    append_integer(value);
    return *this;
}

Writer& Writer::f32(float value) {
    separate();
    append_f32(out_, value);
    needs_comma_ = true;
    return *this;
}

Writer& Writer::f64(double value) {
    separate();
    if (std::isfinite(value)) {
        char buffer[32];
        // Unlike append_f32, this adds no ".0" to whole values: 4.0 is written as "4".
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, result.ptr);
    } else {
        out_ += "null";
    }
    needs_comma_ = true;
    return *this;
}

Writer& Writer::string(std::string_view text) {
    separate();
    append_string(out_, text);
    needs_comma_ = true;
    return *this;
}

}  // namespace brivanta::core::json
