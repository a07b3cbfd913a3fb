#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

// The 64-bit FNV-1a hash: a short, fast fingerprint of bytes, for telling apart values that are
// compared often (never for security).
namespace brivanta::core {

inline constexpr std::uint64_t kFnvBasis64 = 0xcbf29ce484222325ULL;

// `hash` carried on over `bytes`: chains over several pieces give the hash of their concatenation.
constexpr std::uint64_t fnv1a_64(std::string_view bytes, std::uint64_t hash = kFnvBasis64) {
    for (const char c : bytes) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// The hash carried on over the bytes of a number (equal numbers whose bytes differ, as 0 and −0,
// hash apart).
template <class T> std::uint64_t fnv1a_64_of(T value, std::uint64_t hash = kFnvBasis64) {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    return fnv1a_64({bytes, sizeof(T)}, hash);
}

}  // namespace brivanta::core
