#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Watching the real pointer while a test drives the keyboard: what a held nudge key does to it.
namespace brivanta::testing {

// The pointer's x from before `during` runs until it has rested for 300 ms after it, one entry
// per change, read straight from the server. A busy machine may let a sample slip between two
// moves.
std::vector<std::int32_t> pointer_x_changes(const std::function<void()>& during);

// The positions a held nudge key can take the pointer to from `start`: the press and each
// auto-repeat step 1, 1, 2, 2, 3, 3, … pixels, at most 20.
std::vector<std::int32_t> nudge_positions_from(std::int32_t start);

}  // namespace brivanta::testing
