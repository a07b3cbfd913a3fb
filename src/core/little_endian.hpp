#pragma once

#include <cstddef>
#include <cstdint>

namespace brivanta::core {

// Fixed-width integers in the little-endian byte order of stored records and wire messages,
// whatever the machine's own order.
template <class T>
void store_little_endian(std::uint8_t* at, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <class T>
T load_little_endian(const std::uint8_t* at) {
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value = static_cast<T>(value | static_cast<T>(at[i]) << (8 * i));
    return value;
}

}  // namespace brivanta::core
