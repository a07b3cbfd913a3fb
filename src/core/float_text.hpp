#pragma once

#include <string>

namespace brivanta::core {

// The shortest text that reads back as the same float, always with a fraction or exponent
// ("10.0", "0.1", "1e-07"; "nan" and "inf" as they are): the form in which records print their
// numbers, in stored wires and in the self-tests' failure texts.
std::string float_text(float value);

}  // namespace brivanta::core
