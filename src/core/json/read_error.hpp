#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

#include "core/error.hpp"  // BRIVANTA_TRY serves ReadResult as well

namespace brivanta::core::json {

// The family of a data error. Every reader words the families alike ("invalid type: ...",
// "missing field `x`"), so the family is told by the words a message starts with; faults of the
// JSON syntax itself (an unexpected character, the end of the input) are `syntax`.
enum class ReadErrorKind : std::uint8_t {
    syntax,
    invalid_type,
    invalid_value,
    invalid_length,
    unknown_field,
    duplicate_field,
    missing_field,
    unknown_variant,
};

// The one failure of every strict reader, over text or over a parsed tree: a message and where
// reading stopped. `line` counts from 1 (one plus the line feeds before the position); `column` is
// the number of bytes from the start of that line up to the position, so an error just after `{}`
// on the first line is column 2. A read from a tree has no position: line and column are 0.
struct ReadError {
    std::string message;
    std::size_t line = 1;
    std::size_t column = 0;

    // An error without a position (a read from a tree).
    static ReadError unplaced(std::string message) { return {std::move(message), 0, 0}; }

    bool has_position() const { return line != 0; }
    ReadErrorKind kind() const;

    // "<message> at line <line> column <column>": the form stored documents report to users.
    std::string text() const;

    friend bool operator==(const ReadError&, const ReadError&) = default;
};

// A reader's result. A class (not an alias) so that [[nodiscard]] catches a dropped error.
template <class T>
class [[nodiscard]] ReadResult : public std::expected<T, ReadError> {
public:
    using std::expected<T, ReadError>::expected;
    ReadResult(ReadError error) : std::expected<T, ReadError>(std::unexpect, std::move(error)) {}
};

}  // namespace brivanta::core::json
