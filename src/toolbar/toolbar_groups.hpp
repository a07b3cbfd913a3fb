#pragma once

#include <array>
#include <cstdint>

namespace brivanta::toolbar {

// The last-used tool of each of the six tool groups, all unset (the no-tool code).
std::array<std::uint8_t, 6> no_group_tools();

}  // namespace brivanta::toolbar
