#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brivanta::core::json {

// Appends the shortest decimal that reads back to the same 32-bit float, in the stored documents'
// number style: whole values keep ".0" ("4.0"), magnitudes from 1e-6 up to below 1e13 are written
// positionally ("0.000001", "1234567.5"), others with an exponent ("1e-7", "1.5e20"). A non-finite
// value is written as null.
void append_f32(std::string& out, float value);

// A compact JSON writer: no whitespace between tokens, keys in the order the caller writes them,
// strings with only the quotation mark, the backslash and control characters escaped. Commas are
// placed by the writer; the caller only balances begin/end calls.
class Writer {
public:
    Writer& begin_object();
    Writer& end_object();
    Writer& begin_array();
    Writer& end_array();
    Writer& key(std::string_view name);

    Writer& null();
    Writer& boolean(bool value);
    Writer& integer(std::uint64_t value);
    Writer& signed_integer(std::int64_t value);
    Writer& f32(float value);
    // The shortest decimal that reads back to the same double; a non-finite value as null.
    Writer& f64(double value);
    Writer& string(std::string_view text);

    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void separate();
    void open(char bracket);
    void close(char bracket);
    template <class Integer>
    void append_integer(Integer value);

    std::string out_;
    bool needs_comma_ = false;
};

// Appends `text` as a JSON string literal.
void append_string(std::string& out, std::string_view text);

}  // namespace brivanta::core::json
