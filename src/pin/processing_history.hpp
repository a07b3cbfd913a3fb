#pragma once

#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "pin/wire_read.hpp"

namespace brivanta::pin {

// A complete set of a pin's image adjustments (not a difference).
struct WireAdjustments {
    std::uint8_t turns = 0;
    bool flip_x = false;
    bool flip_y = false;
    bool grayscale = false;
    bool invert = false;
    std::int16_t brightness = 0;
    friend bool operator==(const WireAdjustments&, const WireAdjustments&) = default;
};

// The undo and redo stacks of the adjustments, oldest first. Refuses keys it does not know.
struct WireProcessingStacks {
    std::uint32_t version = 1;
    std::vector<WireAdjustments> undo;
    std::vector<WireAdjustments> redo;
    friend bool operator==(const WireProcessingStacks&, const WireProcessingStacks&) = default;
};

struct WireProcessingHistory {
    std::uint32_t version = 1;
    std::uint32_t original_width = 0;
    std::uint32_t original_height = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    WireAdjustments current;
    std::optional<WireProcessingStacks> history;
    friend bool operator==(const WireProcessingHistory&, const WireProcessingHistory&) = default;
};

// The adjustments' keys, all required, for the adjustments record and the pin's window state,
// which stores the current adjustments as its last six keys.
constexpr auto adjustment_fields() {
    using A = WireAdjustments;
    return std::tuple{field("turns", &A::turns),         field("flipX", &A::flip_x), field("flipY", &A::flip_y),
                      field("grayscale", &A::grayscale), field("invert", &A::invert),
                      field("brightness", &A::brightness)};
}

constexpr auto describe(Type<WireAdjustments>) {
    return record("WireAdjustments", UnknownKeys::refuse, adjustment_fields());
}

constexpr auto describe(Type<WireProcessingStacks>) {
    using S = WireProcessingStacks;
    return record("WireProcessingStacks", UnknownKeys::refuse, field("version", &S::version),
                  field("undo", &S::undo), field("redo", &S::redo));
}

constexpr auto describe(Type<WireProcessingHistory>) {
    using H = WireProcessingHistory;
    return record("WireProcessingHistory", UnknownKeys::refuse, field("version", &H::version),
                  field("originalWidth", &H::original_width), field("originalHeight", &H::original_height),
                  field("width", &H::width), field("height", &H::height), field("current", &H::current),
                  field<core::json::NonNull<core::json::Codec<WireProcessingStacks>>>(
                      "history", &H::history, Presence::omissible, Write::unless_empty));
}

}  // namespace brivanta::pin
