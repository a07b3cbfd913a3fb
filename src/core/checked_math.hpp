#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <utility>

namespace brivanta::core {

// Size and budget arithmetic on outside data must never wrap or truncate silently: each helper
// answers nullopt where the exact result does not fit the target type.

template <std::integral T>
std::optional<T> checked_add(T a, T b) {
    T sum{};
    if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
    return sum;
}

template <std::integral T>
std::optional<T> checked_sub(T a, T b) {
    T difference{};
    if (__builtin_sub_overflow(a, b, &difference)) return std::nullopt;
    return difference;
}

template <std::integral T>
std::optional<T> checked_mul(T a, T b) {
    T product{};
    if (__builtin_mul_overflow(a, b, &product)) return std::nullopt;
    return product;
}

// The value converted to `To` when it is representable there, whatever the signedness of either.
template <std::integral To, std::integral From>
std::optional<To> checked_cast(From value) {
    if (!std::in_range<To>(value)) return std::nullopt;
    return static_cast<To>(value);
}

// Bytes of a width × height image with `bytes_per_pixel`, as size_t, or nullopt on overflow or a
// negative dimension.
std::optional<std::size_t> checked_image_bytes(std::int64_t width, std::int64_t height,
                                               std::int64_t bytes_per_pixel);

}  // namespace brivanta::core
