#pragma once

#include <cstdint>
#include <optional>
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

WireReadResult<WireAdjustments> read_wire_adjustments(Reader& reader);
WireReadResult<WireProcessingStacks> read_wire_processing_stacks(Reader& reader);
WireReadResult<WireProcessingHistory> read_wire_processing_history(Reader& reader);

void write_wire_processing_history(Writer& writer, const WireProcessingHistory& history);

}  // namespace brivanta::pin
