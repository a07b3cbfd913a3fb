#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace brivanta::core::json {

// Where report lines go: one JSON object per line, written as each step finishes.
using LineSink = void (*)(const std::string& line);

// One compact JSON object written as a line: members in the order they are added, no blanks
// between tokens. Numbers are formatted here because the reports fix their decimals.
class JsonLine {
public:
    JsonLine& text(std::string_view key, std::string_view value) {
        begin(key);
        line_ += '"';
        for (char c : value) {
            switch (c) {
            case '"': line_ += "\\\""; break;
            case '\\': line_ += "\\\\"; break;
            case '\n': line_ += "\\n"; break;
            case '\r': line_ += "\\r"; break;
            case '\t': line_ += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) line_ += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
                else line_ += c;
            }
        }
        line_ += '"';
        return *this;
    }
    JsonLine& integer(std::string_view key, std::uint64_t value) {
        begin(key);
        line_ += std::to_string(value);
        return *this;
    }
    JsonLine& boolean(std::string_view key, bool value) {
        begin(key);
        line_ += value ? "true" : "false";
        return *this;
    }
    // Milliseconds with exactly three decimals.
    JsonLine& milliseconds(std::string_view key, double value) { return fixed(key, value, 3); }
    // MiB with exactly two decimals; NaN (an unreadable counter) is written as null.
    JsonLine& mebibytes(std::string_view key, double value) { return fixed(key, value, 2); }

    // A number with a fixed count of decimals.
    JsonLine& decimal(std::string_view key, double value, int decimals) { return fixed(key, value, decimals); }
    // A value the caller has already written as JSON text.
    JsonLine& raw(std::string_view key, std::string_view json) {
        begin(key);
        line_ += json;
        return *this;
    }

    // The finished line with its line feed.
    std::string str() const { return line_ + "}\n"; }
    // The finished object without the line feed, as report files hold it.
    std::string object() const { return line_ + "}"; }

private:
    void begin(std::string_view key) {
        line_ += line_.empty() ? "{\"" : ",\"";
        line_ += key;
        line_ += "\":";
    }
    JsonLine& fixed(std::string_view key, double value, int decimals) {
        begin(key);
        line_ += std::isfinite(value) ? fmt::format("{:.{}f}", value, decimals) : std::string("null");
        return *this;
    }

    std::string line_;
};

}  // namespace brivanta::core::json
