#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <utility>

#include "core/code_table.hpp"

namespace brivanta::testing {

// A code table against its enumeration, every value from 0 through `last`: each has exactly one
// row, its number reads back as itself, the numbers run from `first` without a gap, and every
// other number reads as none (all of them for a type up to 16 bits; for a wider one those up to
// 256 past the last and the largest).
template <class E, class N, std::size_t Size>
void expect_code_table_round_trip(const core::CodeTable<E, N, Size>& table, E last, N first) {
    const auto values = static_cast<std::size_t>(std::to_underlying(last)) + 1;
    EXPECT_EQ(Size, values) << "one row per value";
    std::set<N> numbers;
    for (std::size_t n = 0; n < values; ++n) {
        const auto value = static_cast<E>(n);
        std::size_t rows = 0;
        for (const auto& row : table.rows()) rows += row.value == value ? 1 : 0;
        ASSERT_EQ(rows, 1u) << "value " << n;
        const N number = table.number(value);
        EXPECT_TRUE(numbers.insert(number).second) << "number " << +number << " given twice";
        EXPECT_EQ(table.value(number), value) << "value " << n;
    }
    for (std::size_t k = 0; k < Size; ++k) {
        EXPECT_TRUE(numbers.contains(static_cast<N>(first + k))) << "no value has number " << first + k;
    }
    const auto expect_none = [&](std::uint64_t number) {
        if (!numbers.contains(static_cast<N>(number))) {
            EXPECT_EQ(table.value(static_cast<N>(number)), std::nullopt) << number;
        }
    };
    if constexpr (std::numeric_limits<N>::digits <= 16) {
        for (std::uint64_t number = 0; number <= std::numeric_limits<N>::max(); ++number) expect_none(number);
    } else {
        for (std::uint64_t number = 0; number < first + Size + 256; ++number) expect_none(number);
        expect_none(std::numeric_limits<N>::max());
    }
}

}  // namespace brivanta::testing
