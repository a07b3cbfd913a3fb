#pragma once

namespace brivanta::core {

// The product's name as messages and titles show it, and the program version records carry.
inline constexpr char kProductName[] = "Lumetra";
inline constexpr char kProgramVersion[] = "0.4.18";

}  // namespace brivanta::core
