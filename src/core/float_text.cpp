/*
 * Takes fmt's shortest round-trip text and appends ".0" to finite whole numbers: 10 becomes
 * "10.0".
 */
#include "core/float_text.hpp"

#include <cmath>

#include <fmt/format.h>

namespace brivanta::core {

std::string float_text(float value) {
    auto text = fmt::format("{}", value);
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

}  // namespace brivanta::core
