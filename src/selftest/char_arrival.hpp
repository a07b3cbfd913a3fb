#pragma once

#include <cstdint>

#include "core/json/description.hpp"

// One line of the character-arrival trace the text-entry self-test writes: which window received
// which UTF-16 unit, on which thread, at which counter time.
namespace brivanta::selftest {

struct CharArrival {
    // The receiving window (an X window id here).
    std::uint64_t hwnd = 0;
    std::uint32_t thread_id = 0;
    // The performance counter (core::qpc_now: CLOCK_MONOTONIC nanoseconds, never negative).
    std::uint64_t qpc = 0;
    std::uint32_t utf16_unit = 0;
    friend bool operator==(const CharArrival&, const CharArrival&) = default;
};
constexpr auto describe(core::json::Type<CharArrival>) {
    using core::json::field;
    return core::json::record("CharArrival", core::json::UnknownKeys::skip, field("hwnd", &CharArrival::hwnd),
                              field("thread_id", &CharArrival::thread_id), field("qpc", &CharArrival::qpc),
                              field("utf16_unit", &CharArrival::utf16_unit));
}

}  // namespace brivanta::selftest
