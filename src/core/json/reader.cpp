/*
 * Strict pull parsing of JSON text, where a cursor, `pos_`, moves forward over `input_` and a
 * method consumes one value or one piece of punctuation, or returns the error that ends the read.
 * Containers are driven by the caller: a `begin_...` call, then `next_element` or `next_key` with
 * `read_colon`, one value read or skipped per turn, until the closing bracket is reported.
 * `read_tree` and `skip_value` instead walk a whole value themselves, with a stack of their own.
 * Nested reads share the depth budget `remaining_depth_`, and strings with escapes share the
 * buffer `scratch_`, so a string view lasts only until the next string is scanned. Line and column
 * are worked out from `pos_` only when an error is built.
 */
#include "core/json/reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/json/utf8.hpp"
#include "core/utf8.hpp"

namespace brivanta::core::json {

// Compares the message with fixed openings, so the wording of the messages built in this file
// decides their kind: "missing field `x`" gives `missing_field`, while "number out of range"
// matches no opening and falls through to `syntax`. Rewording an opening means changing this table
// with it.
ReadErrorKind ReadError::kind() const {
    static constexpr std::pair<std::string_view, ReadErrorKind> kFamilies[] = {
        {"invalid type: ", ReadErrorKind::invalid_type},       {"invalid value: ", ReadErrorKind::invalid_value},
        {"invalid length ", ReadErrorKind::invalid_length},    {"unknown field `", ReadErrorKind::unknown_field},
        {"duplicate field `", ReadErrorKind::duplicate_field}, {"missing field `", ReadErrorKind::missing_field},
        {"unknown variant `", ReadErrorKind::unknown_variant},
    };
    for (const auto& [start, kind] : kFamilies) {
        if (message.starts_with(start)) return kind;
    }
    return ReadErrorKind::syntax;
}

std::string ReadError::text() const {
    return fmt::format("{} at line {} column {}", message, line, column);
}

std::string array_expectation(std::size_t length) {
    return fmt::format("an array of length {}", length);
}

namespace {

// Which end-of-input message applies depends on what was awaited: `[1` lacks a list's comma or
// bracket, `[1,` lacks a value, and `{"a"` lacks the rest of an object. None of these texts, nor
// the ones below, starts like a family in `ReadError::kind`, so they count as `syntax`.
constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kEofString = "EOF while parsing a string";
constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kEofObject = "EOF while parsing an object";
constexpr std::string_view kInvalidNumber = "invalid number";
constexpr std::string_view kInvalidEscape = "invalid escape";
constexpr std::string_view kTrailingComma = "trailing comma";
constexpr std::string_view kTrailingCharacters = "trailing characters";

// Takes an int so that the -1 `skip_whitespace` returns at the end of the input can be passed
// directly and is simply not a digit.
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Gives -1 for a character that is no hex digit; `read_hex_escape` relies on the negative sign to
// notice it.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether a decimal text too large or too small for a double overflows (rather than underflows):
// the power of ten of its first significant digit decides.
bool decimal_overflows(std::string_view text) {
    // Counts the digits before the point from the first nonzero one, or counts down the zeros
    // between the point and the first nonzero digit. `123e400` gives 3 + 400, an overflow;
    // `0.001e-400` gives -2 - 400, an underflow. A leading minus is neither a digit nor a point
    // and is passed over.
    std::int64_t leading_exponent = 0;
    bool seen_point = false;
    bool seen_significant = false;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        const char c = text[i];
        if (c == '.') {
            seen_point = true;
        } else if (is_digit(c)) {
            if (!seen_significant && c != '0') seen_significant = true;
            if (seen_significant && !seen_point) ++leading_exponent;
            if (!seen_significant && seen_point) --leading_exponent;
        }
    }
    std::int64_t exponent = 0;
    if (i < text.size()) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
        for (; i < text.size(); ++i) {
            // The cap keeps an exponent of very many digits from overflowing the 64-bit integer;
            // beyond a billion only the sign of the sum matters for texts of ordinary length.
            exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
        }
        if (negative) exponent = -exponent;
    }
    // The sign is enough because callers ask only after `from_chars` has reported the text as out
    // of range, so the value is far from 1 in one direction or the other.
    return leading_exponent + exponent > 0;
}

// The found value of an invalid-type message for a number that is not an integer: the shortest
// digits that read back to the same double, never in exponent form, with a ".0" for whole values.
std::string float_found_text(double value) {
    // Fixed notation is long at the extremes: the largest double has 309 digits before the point,
    // and the smallest ones need well over 300 after it. The buffer holds either with room to
    // spare, which is why the result's error code is not looked at.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    // A whole value such as 1e2 prints as `100`; the added ".0" keeps the message from showing a
    // floating-point number as if it were an integer.
    if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
    return text;
}

// A string as the invalid-type message quotes it: between double quotes, with quotes, backslashes
// and control characters escaped so the message stays on one line.
std::string quoted_for_message(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Without the cast, the bytes of a multi-byte UTF-8 character would be negative where
            // char is signed and would be escaped as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
            } else {
                out.push_back(c);
            }
        }
    }
    out += '"';
    return out;
}

}  // namespace

// One scanned number. `kind` tells which of the value members holds the result, and `text` views
// the number's own characters in the input. How much is filled in depends on the `NumberValue`
// given to `scan_number`: after `syntax_only` nothing but `text` has meaning, and after `integers`
// a floating number has its kind but not its value.
struct Reader::Number {
    enum class Kind : std::uint8_t { unsigned_integer, negative_integer, floating };
    Kind kind = Kind::unsigned_integer;
    std::string_view text;
    std::uint64_t unsigned_value = 0;
    std::int64_t negative_value = 0;
    double float_value = 0.0;

    std::string found_text() const {
        switch (kind) {
        case Kind::unsigned_integer: return fmt::format("integer `{}`", unsigned_value);
        case Kind::negative_integer: return fmt::format("integer `{}`", negative_value);
        case Kind::floating: return fmt::format("floating point `{}`", float_found_text(float_value));
        }
        return {};
    }
};

// Stops at the next significant byte without consuming it, and returns it as 0 to 255, or -1 at
// the end of the input. The cast matters: a byte 0xFF held in a signed char would otherwise look
// like the end.
int Reader::skip_whitespace() {
    while (pos_ < input_.size()) {
        const char c = input_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return static_cast<unsigned char>(c);
        ++pos_;
    }
    return -1;
}

ReadError Reader::error_at(std::string message, std::size_t index) const {
    const std::string_view before = input_.substr(0, index);
    const std::size_t line_start = before.rfind('\n');
    ReadError error;
    error.message = std::move(message);
    error.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    error.column = line_start == std::string_view::npos ? index : index - line_start - 1;
    return error;
}

// For faults whose text has already been consumed, or that belong just before the cursor;
// `peek_error` is for a byte that is still ahead.
ReadError Reader::error_here(std::string message) const { return error_at(std::move(message), pos_); }

// A syntax error names the byte where reading stopped, counting that byte in the column.
ReadError Reader::peek_error(std::string message) const {
    // At the end of the input there is no byte to count, so the bound keeps the column at the end
    // instead of one past it.
    return error_at(std::move(message), std::min(input_.size(), pos_ + 1));
}

ReadError Reader::invalid_length(std::size_t length, std::string_view expectation) const {
    return error_here(fmt::format("invalid length {}, expected {}", length, expectation));
}

ReadResult<void> Reader::open_bracket() {
    // The budget is lowered before the test, so a remaining depth of 3 admits two nested brackets
    // and refuses the third. The refused bracket is not consumed, which lets `peek_error` point at
    // it. The methods that consume a closing bracket of such a container call `close_bracket` in
    // turn.
    if (--remaining_depth_ == 0) return peek_error("recursion limit exceeded");
    ++pos_;
    return {};
}

// Called after the literal's first letter has been consumed. The mismatching byte is consumed too,
// so `nulx` is reported at column 4. What follows the literal is not examined: in `nullx` the `x`
// is left for the next read to refuse.
ReadResult<void> Reader::expect_ident(std::string_view rest) {
    for (const char expected : rest) {
        if (pos_ >= input_.size()) return peek_error(std::string(kEofValue));
        if (input_[pos_++] != expected) return error_here("expected ident");
    }
    return {};
}

// Reads the syntax of one number and classifies it; the caller decides what kinds it accepts.
ReadResult<Reader::Number> Reader::scan_number(NumberValue value) {
    const std::size_t start = pos_;
    // Reading past the end gives a NUL, which matches none of the characters tested below, so the
    // grammar needs no bounds checks of its own.
    const auto at = [&](std::size_t i) { return i < input_.size() ? input_[i] : '\0'; };
    if (at(pos_) == '-') ++pos_;
    if (at(pos_) == '0') {
        ++pos_;
        // A zero may not be followed by another digit: `01` is refused at the `1`, while `0`, `-0`
        // and `0.5` go on.
        if (is_digit(at(pos_))) return peek_error(std::string(kInvalidNumber));
    } else if (is_digit(at(pos_))) {
        while (is_digit(at(pos_))) ++pos_;
    } else {
        return peek_error(std::string(kInvalidNumber));
    }
    // The spelling decides, not the value: `1.0` and `1e2` are floating, and the integer readers
    // refuse them as an invalid type.
    bool integer = true;
    if (at(pos_) == '.') {
        integer = false;
        ++pos_;
        if (!is_digit(at(pos_))) return peek_error(std::string(kInvalidNumber));
        while (is_digit(at(pos_))) ++pos_;
    }
    if (at(pos_) == 'e' || at(pos_) == 'E') {
        integer = false;
        ++pos_;
        if (at(pos_) == '+' || at(pos_) == '-') ++pos_;
        if (!is_digit(at(pos_))) return peek_error(std::string(kInvalidNumber));
        while (is_digit(at(pos_))) ++pos_;
    }
    Number number;
    number.text = input_.substr(start, pos_ - start);
    // `kind` still has its initial value here, whatever the text looks like, so this mode suits
    // callers that use only `text` or nothing at all.
    if (value == NumberValue::syntax_only) return number;
    const char* first = number.text.data();
    const char* last = first + number.text.size();
    if (integer) {
        // An integer beyond the 64-bit range is taken as a floating-point number.
        if (number.text.front() != '-') {
            // On overflow `from_chars` leaves the value untouched and control falls through to the
            // floating case. So `18446744073709551616`, one above the 64-bit maximum, is refused
            // by `read_u64` as an invalid type, not as an invalid value.
            if (std::from_chars(first, last, number.unsigned_value).ec == std::errc{}) return number;
        } else if (std::from_chars(first, last, number.negative_value).ec == std::errc{}) {
            // `-0` becomes the unsigned 0, `unsigned_value` still being at its initial zero, so
            // the unsigned readers accept it. `read_tree` recovers the sign from `text`.
            number.kind = number.negative_value == 0 ? Number::Kind::unsigned_integer
                                                     : Number::Kind::negative_integer;
            return number;
        }
    }
    number.kind = Number::Kind::floating;
    // A caller that wants integers needs only to know that this is not one, so the cost of parsing
    // the double is saved.
    if (value == NumberValue::integers) return number;
    const auto parsed = std::from_chars(first, last, number.float_value);
    if (parsed.ec == std::errc::result_out_of_range) {
        // `from_chars` reports overflow and underflow with the same code and stores nothing, so
        // the text has to tell them apart: `1e400` is an error, while `-1e-400` becomes -0.0.
        if (decimal_overflows(number.text)) return error_here("number out of range");
        number.float_value = number.text.front() == '-' ? -0.0 : 0.0;
    }
    return number;
}

// A number for a numeric kind; any other value fails with the invalid-type message.
ReadResult<Reader::Number> Reader::read_number(std::string_view expectation, NumberValue value) {
    const int c = skip_whitespace();
    if (c < 0) return peek_error(std::string(kEofValue));
    // Only the first byte is needed to tell a number from any other value. A quoted number is a
    // string here, and is refused as one.
    if (c != '-' && !is_digit(c)) return invalid_type(expectation);
    return scan_number(value);
}

// The kind of fault picks the family: for `read_u8`, `1.5` is an invalid type, while `256` and
// `-1` are invalid values. The number has been consumed by then, so the error lies just after its
// last character.
ReadResult<std::uint64_t> Reader::read_unsigned(std::uint64_t max, std::string_view expectation) {
    BRIVANTA_TRY(const Number number, read_number(expectation));
    if (number.kind == Number::Kind::floating) {
        return error_here(fmt::format("invalid type: {}, expected {}", number.found_text(), expectation));
    }
    if (number.kind == Number::Kind::negative_integer || number.unsigned_value > max) {
        return error_here(fmt::format("invalid value: {}, expected {}", number.found_text(), expectation));
    }
    return number.unsigned_value;
}

ReadResult<std::uint8_t> Reader::read_u8() {
    BRIVANTA_TRY(const auto value, read_unsigned(0xFF, "u8"));
    // The maximum passed above makes this narrowing lossless; the other fixed-width readers depend
    // on their bounds in the same way.
    return static_cast<std::uint8_t>(value);
}

ReadResult<std::uint16_t> Reader::read_u16() {
    BRIVANTA_TRY(const auto value, read_unsigned(0xFFFF, "u16"));
    return static_cast<std::uint16_t>(value);
}

ReadResult<std::uint32_t> Reader::read_u32() {
    BRIVANTA_TRY(const auto value, read_unsigned(0xFFFF'FFFF, "u32"));
    return static_cast<std::uint32_t>(value);
}

ReadResult<std::uint64_t> Reader::read_u64() {
    return read_unsigned(std::numeric_limits<std::uint64_t>::max(), "u64");
}

// Same range as `read_u64`; only the name of the expected type in the messages differs.
ReadResult<std::uint64_t> Reader::read_index() {
    return read_unsigned(std::numeric_limits<std::uint64_t>::max(), "usize");
}

ReadResult<std::int64_t> Reader::read_signed(std::int64_t min, std::int64_t max, std::string_view expectation) {
    BRIVANTA_TRY(const Number number, read_number(expectation));
    const auto invalid = [&](std::string_view what) {
        return error_here(fmt::format("{}: {}, expected {}", what, number.found_text(), expectation));
    };
    switch (number.kind) {
    case Number::Kind::floating: return invalid("invalid type");
    case Number::Kind::unsigned_integer:
        // The comparison is made unsigned, because a number up to the 64-bit maximum may not fit
        // the signed type. It needs a `max` that is not negative, and it makes the cast on the
        // next line lossless.
        if (number.unsigned_value > static_cast<std::uint64_t>(max)) return invalid("invalid value");
        return static_cast<std::int64_t>(number.unsigned_value);
    case Number::Kind::negative_integer:
        if (number.negative_value < min) return invalid("invalid value");
        return number.negative_value;
    }
    // Each kind returns inside the switch; this line only gives the function a result on the path
    // after it.
    return invalid("invalid type");
}

ReadResult<std::int16_t> Reader::read_i16() {
    BRIVANTA_TRY(const auto value, read_signed(INT16_MIN, INT16_MAX, "i16"));
    return static_cast<std::int16_t>(value);
}

ReadResult<std::int32_t> Reader::read_i32() {
    BRIVANTA_TRY(const auto value, read_signed(INT32_MIN, INT32_MAX, "i32"));
    return static_cast<std::int32_t>(value);
}

ReadResult<float> Reader::read_f32() {
    // The hot path of every coordinate: the float is parsed once, and only a text beyond the float
    // range is measured against the double range.
    const std::size_t start = pos_;
    BRIVANTA_TRY(const Number number, read_number("f32", NumberValue::syntax_only));
    float value = 0.0F;
    const char* first = number.text.data();
    // Parsing the text straight into a float rounds once; going through a double would round twice
    // and could give a neighbouring float.
    const auto parsed = std::from_chars(first, first + number.text.size(), value);
    if (parsed.ec == std::errc::result_out_of_range) {
        // Goes back to read the same number again, this time as a double. The second read leaves
        // the cursor after the number once more, and `number.text` stays usable because it views
        // the input.
        pos_ = start;
        BRIVANTA_TRY_VOID(read_number("f32"));  // "number out of range" beyond the double range
        // Beyond the float range it becomes infinite, below it zero, keeping the sign.
        const bool negative = number.text.front() == '-';
        // For `1e39`, past the float range but not the double range, the sum in
        // `decimal_overflows` is 1 + 39, so the result is infinity; for `1e-50` it is 1 - 50, so
        // the result is zero.
        const float magnitude =
            decimal_overflows(number.text) ? std::numeric_limits<float>::infinity() : 0.0F;
        value = negative ? -magnitude : magnitude;
    }
    return value;
}

ReadResult<double> Reader::read_f64() {
    BRIVANTA_TRY(const Number number, read_number("f64"));
    // `scan_number` sets `float_value` only for floating numbers, so an integer such as `5` has to
    // be converted from its integer member; returning `float_value` for it would give 0.
    switch (number.kind) {
    case Number::Kind::unsigned_integer: return static_cast<double>(number.unsigned_value);
    case Number::Kind::negative_integer: return static_cast<double>(number.negative_value);
    case Number::Kind::floating: break;
    }
    return number.float_value;
}

ReadResult<bool> Reader::read_bool() {
    const int c = skip_whitespace();
    if (c < 0) return peek_error(std::string(kEofValue));
    if (c == 't') {
        ++pos_;
        BRIVANTA_TRY_VOID(expect_ident("rue"));
        return true;
    }
    if (c == 'f') {
        ++pos_;
        BRIVANTA_TRY_VOID(expect_ident("alse"));
        return false;
    }
    return invalid_type("a boolean");
}

ReadResult<std::string> Reader::read_string() { return read_string_as("a string"); }

ReadResult<std::string> Reader::read_string_as(std::string_view expectation) {
    const int c = skip_whitespace();
    if (c < 0) return peek_error(std::string(kEofValue));
    if (c != '"') return invalid_type(expectation);
    ++pos_;
    BRIVANTA_TRY(const std::string_view text, scan_string(true));
    // The view may point into `scratch_`, which the next scanned string overwrites, so the caller
    // gets a copy of its own.
    return std::string(text);
}

ReadResult<bool> Reader::read_null() {
    const int c = skip_whitespace();
    if (c < 0) return peek_error(std::string(kEofValue));
    // False means that a value is present and still unread, with only the whitespace before it
    // consumed, so the caller goes on to read it. A word that starts with `n` but is not `null` is
    // an error, not false.
    if (c != 'n') return false;
    ++pos_;
    BRIVANTA_TRY_VOID(expect_ident("ull"));
    return true;
}

// Expects the cursor just after the `u` of the escape. Returns one code point, joining a surrogate
// pair into one; with `validate` off it reads a single group of four digits and accepts a lone
// surrogate.
ReadResult<char32_t> Reader::read_hex_escape(bool validate) {
    const auto four_hex = [&]() -> ReadResult<char32_t> {
        // Fewer than four bytes left means the string cannot be complete, even if one of them is a
        // quote, so the error is put at the end of the input. `pos_` never exceeds the size here,
        // so the subtraction cannot wrap.
        if (input_.size() - pos_ < 4) {
            pos_ = input_.size();
            return error_here(std::string(kEofString));
        }
        char32_t value = 0;
        bool valid = true;
        for (int i = 0; i < 4; ++i) {
            const int digit = hex_value(input_[pos_ + static_cast<std::size_t>(i)]);
            valid = valid && digit >= 0;
            // A bad digit counts as 0 so that -1 does not flood the value with set bits; `valid`
            // remembers it, and the error is reported after all four characters have been
            // consumed.
            value = (value << 4) | static_cast<char32_t>(std::max(digit, 0));
        }
        pos_ += 4;
        if (!valid) return error_here(std::string(kInvalidEscape));
        return value;
    };
    BRIVANTA_TRY(const char32_t first, four_hex());
    if (!validate) return first;
    if (first >= 0xDC00 && first <= 0xDFFF) return error_here("lone leading surrogate in hex escape");
    if (first < 0xD800 || first > 0xDBFF) return first;
    // A leading surrogate must be followed at once by `\u` and a trailing surrogate.
    for (const char expected : {'\\', 'u'}) {
        if (pos_ >= input_.size()) return peek_error(std::string(kEofString));
        if (input_[pos_++] != expected) return error_here("unexpected end of hex escape");
    }
    BRIVANTA_TRY(const char32_t second, four_hex());
    if (second < 0xDC00 || second > 0xDFFF) return error_here("lone leading surrogate in hex escape");
    return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
}

// Reads a string body after its opening quote. Without escapes the result views the input; with
// them it views the scratch buffer. `validate` is off for skipped values, whose strings are checked
// only for JSON syntax.
ReadResult<std::string_view> Reader::scan_string(bool validate) {
    const std::size_t start = pos_;
    bool escaped = false;
    // This ends the life of an earlier view into `scratch_`. A key from `next_key` must therefore
    // be used or copied before the next string, key or value, is read.
    scratch_.clear();
    // Start of the stretch of plain characters not yet copied to `scratch_`. In `a\nb` the `a` is
    // copied when the backslash is met and the `b` after the closing quote; a string without
    // escapes is never copied.
    std::size_t run_start = pos_;
    for (;;) {
        if (pos_ >= input_.size()) return error_here(std::string(kEofString));
        const auto c = static_cast<unsigned char>(input_[pos_]);
        if (c == '"') break;
        if (c < 0x20) {
            // Consumes the offending byte so that the column counts it, as `peek_error` would.
            ++pos_;
            return error_here("control character (\\u0000-\\u001F) found while parsing a string");
        }
        if (c != '\\') {
            ++pos_;
            continue;
        }
        if (!escaped) escaped = true;
        scratch_.append(input_.substr(run_start, pos_ - run_start));
        ++pos_;
        if (pos_ >= input_.size()) return error_here(std::string(kEofString));
        const char kind = input_[pos_++];
        switch (kind) {
        case '"': scratch_ += '"'; break;
        case '\\': scratch_ += '\\'; break;
        case '/': scratch_ += '/'; break;
        case 'b': scratch_ += '\b'; break;
        case 'f': scratch_ += '\f'; break;
        case 'n': scratch_ += '\n'; break;
        case 'r': scratch_ += '\r'; break;
        case 't': scratch_ += '\t'; break;
        case 'u': {
            BRIVANTA_TRY(const char32_t code_point, read_hex_escape(validate));
            // In a skipped string the value may be a lone surrogate, which has no UTF-8 form, so
            // nothing is appended; such callers ignore the returned text.
            if (validate) core::append_utf8(scratch_, code_point);
            break;
        }
        default: return error_here(std::string(kInvalidEscape));
        }
        run_start = pos_;
    }
    std::string_view text = input_.substr(start, pos_ - start);
    if (escaped) {
        scratch_.append(input_.substr(run_start, pos_ - run_start));
        text = scratch_;
    }
    ++pos_;  // the closing quote
    // Runs on the decoded text, and only for input given as raw bytes. The closing quote has been
    // passed by now, so the error lies after the string.
    if (validate && kind_ == InputKind::bytes && !is_valid_utf8(text)) {
        return error_here("invalid unicode code point");
    }
    return text;
}

// The invalid-type message for the value at the current position. Reading that value may itself
// fail first (a malformed literal or string), and then that error is the one reported.
ReadError Reader::invalid_type(std::string_view expectation) {
    // Consumes a refused scalar in order to describe it, which places the error after its last
    // character; a refused array or object stays unread. The result always ends the read, so
    // callers must not go on from where the cursor is left.
    const int c = skip_whitespace();
    std::string found;
    switch (c) {
    case 'n':
        ++pos_;
        if (auto ident = expect_ident("ull"); !ident) return ident.error();
        found = "null";
        break;
    case 't':
    case 'f': {
        ++pos_;
        const bool value = c == 't';
        if (auto ident = expect_ident(value ? "rue" : "alse"); !ident) return ident.error();
        found = value ? "boolean `true`" : "boolean `false`";
        break;
    }
    case '"': {
        ++pos_;
        auto text = scan_string(true);
        if (!text) return text.error();
        found = "string " + quoted_for_message(*text);
        break;
    }
    case '[':
    case '{':
        // A refused array or object is reported before its opening bracket.
        return error_here(
            fmt::format("invalid type: {}, expected {}", c == '[' ? "sequence" : "map", expectation));
    default:
        if (c == '-' || is_digit(c)) {
            // The number is fully scanned, so a faulty one reports its own error first: `1e400`
            // where a string is expected says that the number is out of range.
            auto number = scan_number();
            if (!number) return number.error();
            found = number->found_text();
            break;
        }
        if (c < 0) return peek_error(std::string(kEofValue));
        return peek_error("expected value");
    }
    return error_here(fmt::format("invalid type: {}, expected {}", found, expectation));
}

ReadResult<Reader::Container> Reader::begin_sequence(std::string_view expectation) {
    const int c = skip_whitespace();
    if (c < 0) return peek_error(std::string(kEofValue));
    if (c != '[') return invalid_type(expectation);
    BRIVANTA_TRY_VOID(open_bracket());
    // The caller keeps this object and passes it to each `next_element` call of the same sequence,
    // since it remembers whether a comma is due.
    return Container{};
}

// True leaves the cursor at an element, and the caller must read or skip exactly one value before
// asking again; false means the closing bracket has been consumed. So `[1 2]` fails at the `2` for
// want of a comma, and `[1,]` as a trailing comma.
ReadResult<bool> Reader::next_element(Container& sequence) {
    int c = skip_whitespace();
    if (c < 0) return peek_error(std::string(kEofList));
    if (c == ']') {
        ++pos_;
        close_bracket();
        return false;
    }
    if (sequence.first) {
        // No comma is due before the first element. In `[,1]` this still returns true, and the
        // read of the value then refuses the comma.
        sequence.first = false;
        return true;
    }
    if (c != ',') return peek_error("expected `,` or `]`");
    ++pos_;
    c = skip_whitespace();
    if (c < 0) return peek_error(std::string(kEofValue));
    if (c == ']') return peek_error(std::string(kTrailingComma));
    return true;
}

// For a sequence whose expected elements have all been read: only the closing bracket may follow.
// With two elements expected, `[1,2,]` is a trailing comma and `[1,2,3]` fails with trailing
// characters at the `3`.
ReadResult<void> Reader::end_fixed_sequence() {
    int c = skip_whitespace();
    if (c < 0) return peek_error(std::string(kEofList));
    if (c == ']') {
        ++pos_;
        close_bracket();
        return {};
    }
    if (c == ',') {
        ++pos_;
        c = skip_whitespace();
        return peek_error(std::string(c == ']' ? kTrailingComma : kTrailingCharacters));
    }
    return peek_error(std::string(kTrailingCharacters));
}

// Accepts both stored forms of a record. The returned form tells the caller how to continue: with
// `next_key` for an object, or by position with `next_element` for a sequence. Either way one
// level of the depth budget is in use until the closing bracket is read.
ReadResult<Reader::RecordForm> Reader::begin_record(std::string_view type_name, std::string_view prefix) {
    const int c = skip_whitespace();
    if (c < 0) return peek_error(std::string(kEofValue));
    if (c != '{' && c != '[') return invalid_type(fmt::format("{}{}", prefix, type_name));
    BRIVANTA_TRY_VOID(open_bracket());
    return c == '{' ? RecordForm::object : RecordForm::sequence;
}

ReadResult<Reader::Container> Reader::begin_object(std::string_view expectation) {
    const int c = skip_whitespace();
    if (c < 0) return peek_error(std::string(kEofValue));
    if (c != '{') return invalid_type(expectation);
    BRIVANTA_TRY_VOID(open_bracket());
    return Container{};
}

// Returns the next key with the cursor before its colon, so `read_colon` and one value read must
// follow; an empty optional means the object has been closed. The key may view `scratch_` and then
// lasts only until the next string is scanned.
ReadResult<std::optional<std::string_view>> Reader::next_key(Container& object) {
    int c = skip_whitespace();
    if (c < 0) return peek_error(std::string(kEofObject));
    if (c == '}') {
        ++pos_;
        close_bracket();
        return std::optional<std::string_view>{};
    }
    if (object.first) {
        object.first = false;
    } else {
        if (c != ',') return peek_error("expected `,` or `}`");
        ++pos_;
        c = skip_whitespace();
    }
    if (c == '"') {
        ++pos_;
        BRIVANTA_TRY(const std::string_view key, scan_string(true));
        return std::optional<std::string_view>{key};
    }
    // Reached only after a comma, because a brace straight after the opening one or after a value
    // has already closed the object above.
    if (c == '}') return peek_error(std::string(kTrailingComma));
    if (c < 0) return peek_error(std::string(kEofValue));
    return peek_error("key must be a string");
}

ReadResult<void> Reader::read_colon() {
    const int c = skip_whitespace();
    if (c < 0) return peek_error(std::string(kEofObject));
    if (c != ':') return peek_error("expected `:`");
    ++pos_;
    return {};
}

// Walks one value of any shape with an explicit stack of open brackets, so that hostile nesting
// costs memory proportional to the input, never call depth, and draws nothing from the budget.
Reader Reader::reread_at(std::size_t position, int opened) const {
    // A separate reader over the same input, with its own cursor and buffer, so this one keeps its
    // place. `opened` is the number of brackets entered on the way to `position`; taking it off
    // the budget keeps the nesting limit the same as for reading in place.
    Reader reader(input_, kind_);
    reader.pos_ = position;
    reader.remaining_depth_ = remaining_depth_ - opened;
    reader.rereads_gathered_ = true;
    return reader;
}

// Each turn picks a slot (the root, a new array element or an object member) and reads one value
// into it. A scalar fills the slot; an opening bracket makes it a container and pushes it on
// `open`, so the next turn works inside it. For `[[1]]` the slots are the root, its element, then
// that array's element, and the two closing brackets pop the stack until it is empty. Nesting is
// limited by the depth budget, through `open_bracket`.
ReadResult<nlohmann::ordered_json> Reader::read_tree(RepeatedKeys repeated) {
    using Json = nlohmann::ordered_json;
    // The open containers, innermost last; a member's value is appended to the innermost one.
    // Members go onto the object's member list directly: the map's own insertion finds a key by a
    // linear scan (quadratic in the key count) and would merge a repeated key that
    // `RepeatedKeys::keep` must keep. The other policies find a repeat through a hashed index.
    struct Open {
        // Points into the parent's own storage. It stays valid because only the innermost
        // container grows: the parent gets no new element until this one has been closed and
        // popped.
        Json* node;
        Container container;
        // Position in the member list of each key seen so far; stays empty under
        // `RepeatedKeys::keep`.
        std::unordered_map<std::string, std::size_t> index_of_key;
    };
    Json root;
    std::vector<Open> open;
    for (;;) {
        Json* slot = &root;
        if (!open.empty()) {
            Open& frame = open.back();
            if (frame.node->is_array()) {
                BRIVANTA_TRY(const bool more, next_element(frame.container));
                if (!more) {
                    open.pop_back();
                    if (open.empty()) return root;
                    continue;
                }
                // The slot starts as null, so a `null` in the text needs no assignment further
                // down.
                frame.node->push_back(nullptr);
                slot = &frame.node->back();
            } else {
                BRIVANTA_TRY(const auto key, next_key(frame.container));
                if (!key) {
                    open.pop_back();
                    if (open.empty()) return root;
                    continue;
                }
                // The ordered object is a vector of key and value pairs, which allows appending
                // and indexing without a search.
                auto& members = frame.node->get_ref<Json::object_t&>();
                std::size_t index = members.size();
                // For `{"a":1,"b":2,"a":3}`, `keep` holds three members and `refuse` fails at the
                // second `a`. Otherwise the index found is 0, so the second `a` takes over the
                // first one's slot and the order stays a, b.
                if (repeated != RepeatedKeys::keep) {
                    const auto [known, fresh] = frame.index_of_key.try_emplace(std::string(*key), index);
                    if (!fresh && repeated == RepeatedKeys::refuse) {
                        return error_here(fmt::format("duplicate field `{}`", *key));
                    }
                    index = known->second;
                }
                // The key is copied here, before the member's value is read, since a string value
                // would overwrite the buffer it may view.
                if (index == members.size()) members.emplace_back(std::string(*key), nullptr);
                slot = &(members.begin() + static_cast<std::ptrdiff_t>(index))->second;
                *slot = nullptr;  // a repeated key's earlier value goes
                BRIVANTA_TRY_VOID(read_colon());
            }
        }
        const int c = skip_whitespace();
        switch (c) {
        case -1: return peek_error(std::string(kEofValue));
        case 'n': ++pos_; BRIVANTA_TRY_VOID(expect_ident("ull")); break;
        case 't': ++pos_; BRIVANTA_TRY_VOID(expect_ident("rue")); *slot = true; break;
        case 'f': ++pos_; BRIVANTA_TRY_VOID(expect_ident("alse")); *slot = false; break;
        case '"': {
            ++pos_;
            BRIVANTA_TRY(const std::string_view text, scan_string(true));
            *slot = std::string(text);
            break;
        }
        case '[':
        case '{':
            BRIVANTA_TRY_VOID(open_bracket());
            *slot = c == '[' ? Json::array() : Json::object();
            // The matching `close_bracket` happens inside `next_element` or `next_key`, once they
            // meet the closing bracket in a later turn.
            open.push_back({slot, Container{}, {}});
            continue;
        default: {
            if (c != '-' && !is_digit(c)) return peek_error("expected value");
            BRIVANTA_TRY(const Number number, scan_number());
            switch (number.kind) {
            case Number::Kind::unsigned_integer:
                // "-0" scans as the unsigned 0; the tree keeps it signed, as it was written and as
                // nlohmann's own parser holds it.
                if (number.text.front() == '-') *slot = std::int64_t{0};
                else *slot = number.unsigned_value;
                break;
            case Number::Kind::negative_integer: *slot = number.negative_value; break;
            case Number::Kind::floating: *slot = number.float_value; break;
            }
        }
        }
        // A scalar with no container open is the whole value. Text after it is left unread, for
        // the caller or `finish` to judge.
        if (open.empty()) return root;
    }
}

// Repeated keys stay in the tree, so whoever reads it later can still see the repetition.
ReadResult<nlohmann::ordered_json> Reader::read_buffered_value() { return read_tree(RepeatedKeys::keep); }

// Leaves the cursor just after one value of any shape and checks only its syntax: a number such as
// `1e999` or a lone surrogate escape passes. `open` holds one character per open bracket, so
// nesting uses heap memory, not call depth.
ReadResult<void> Reader::skip_value(Budget budget) {
    std::string open;
    for (;;) {
        // One value, or the opening of a container.
        const int c = skip_whitespace();
        // True while the container just entered has no member yet, when neither a comma is due nor
        // an empty container wrong.
        bool opened = false;
        switch (c) {
        case -1: return peek_error(std::string(kEofValue));
        case 'n': ++pos_; BRIVANTA_TRY_VOID(expect_ident("ull")); break;
        case 't': ++pos_; BRIVANTA_TRY_VOID(expect_ident("rue")); break;
        case 'f': ++pos_; BRIVANTA_TRY_VOID(expect_ident("alse")); break;
        case '"': {
            ++pos_;
            BRIVANTA_TRY_VOID(scan_string(false));
            break;
        }
        case '[':
        case '{':
            // Gives the same limit as `open_bracket` without changing the budget: with 3
            // remaining, two brackets pass (3 - 0, 3 - 1) and the third is refused (3 - 2 = 1).
            if (budget == Budget::count && remaining_depth_ - static_cast<int>(open.size()) <= 1) {
                return peek_error("recursion limit exceeded");
            }
            open.push_back(static_cast<char>(c));
            ++pos_;
            opened = true;
            break;
        default:
            if (c != '-' && !is_digit(c)) return peek_error("expected value");
            BRIVANTA_TRY_VOID(scan_number(NumberValue::syntax_only));
        }
        // Close what ends here, then position before the next member's value.
        for (;;) {
            if (open.empty()) return {};
            const char frame = open.back();
            const char close = frame == '[' ? ']' : '}';
            int next = skip_whitespace();
            if (next < 0) return peek_error(std::string(frame == '[' ? kEofList : kEofObject));
            if (next == close) {
                ++pos_;
                open.pop_back();
                // The container just closed was itself a member of the one around it, so there a
                // comma or a closing bracket must come next.
                opened = false;
                continue;
            }
            if (!opened) {
                if (next != ',') return peek_error(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
                ++pos_;
                next = skip_whitespace();
                // For `[1,` followed by the end of the input, nothing fails here; the next turn of
                // the outer loop reports the missing value.
                if (next == close) return peek_error(std::string(kTrailingComma));
            }
            if (frame == '{') {
                if (next < 0) return peek_error(std::string(kEofObject));
                if (next != '"') return peek_error("key must be a string");
                ++pos_;
                BRIVANTA_TRY_VOID(scan_string(false));
                BRIVANTA_TRY_VOID(read_colon());
            }
            break;
        }
    }
}

// Places an error about an element after the punctuation that follows it: in `[1,2]`, an error
// about the `1` falls at column 3, past the comma, and one about the `2` at column 5, past the
// bracket. The bracket is consumed without `close_bracket`, since the read ends with this error.
ReadError Reader::error_after_element(std::string message) {
    int c = skip_whitespace();
    if (c == ',') {
        ++pos_;
        c = skip_whitespace();
    } else if (c == ']') {
        ++pos_;
    }
    return error_here(std::move(message));
}

// To be called once the top-level value has been read, which does not itself look at what follows.
// In `{} x` it fails at the `x`, column 4.
ReadResult<void> Reader::finish() {
    if (skip_whitespace() >= 0) return peek_error(std::string(kTrailingCharacters));
    return {};
}

}  // namespace brivanta::core::json
