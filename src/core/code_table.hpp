#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

// An enumeration's numbers where they leave the program: a wire message, a stored record, a
// packed command word. Inside the program a value stays typed; its number is written once, in its
// row of one table, and read both ways through it. A number the table lacks reads as none, so a
// stray one from outside never becomes a value.
namespace brivanta::core {

template <class E, class N, std::size_t Size>
class CodeTable {
public:
    struct Row {
        E value;
        N number;
    };

    // A value or a number given twice stops the build.
    consteval explicit CodeTable(const std::array<Row, Size>& rows) : rows_(rows) {
        for (std::size_t i = 0; i < Size; ++i) {
            for (std::size_t j = i + 1; j < Size; ++j) {
                if (rows[i].value == rows[j].value || rows[i].number == rows[j].number) {
                    throw "a code table gives a value or a number twice";
                }
            }
        }
    }

    // Every enumerator from 0 through `last` has a row; each table asserts it beside itself, so
    // `number` always finds its value.
    consteval bool covers_through(E last) const {
        for (std::size_t n = 0; n <= static_cast<std::size_t>(std::to_underlying(last)); ++n) {
            bool found = false;
            for (const Row& row : rows_) found = found || static_cast<std::size_t>(std::to_underlying(row.value)) == n;
            if (!found) return false;
        }
        return Size == static_cast<std::size_t>(std::to_underlying(last)) + 1;
    }

    constexpr N number(E value) const {
        for (const Row& row : rows_) {
            if (row.value == value) return row.number;
        }
        std::unreachable();
    }

    constexpr std::optional<E> value(N number) const {
        for (const Row& row : rows_) {
            if (row.number == number) return row.value;
        }
        return std::nullopt;
    }

    constexpr std::span<const Row> rows() const { return rows_; }

private:
    std::array<Row, Size> rows_;
};

}  // namespace brivanta::core
