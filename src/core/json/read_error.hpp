#pragma once

#include <cstddef>
#include <expected>
#include <string>

#include "core/error.hpp"  // BRIVANTA_TRY serves ReadResult as well

namespace brivanta::core::json {

// The one failure of every strict reader: a message and where reading stopped. `line` counts from
// 1 (one plus the line feeds before the position); `column` is the number of bytes from the start
// of that line up to the position, so an error just after `{}` on the first line is column 2.
struct ReadError {
    std::string message;
    std::size_t line = 1;
    std::size_t column = 0;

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
