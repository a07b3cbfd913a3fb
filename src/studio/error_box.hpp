#pragma once

#include <string_view>

#include "core/environment.hpp"

namespace brivanta::studio {

// The modal error box of a job that failed: text "Lumetra：" + message, title "Lumetra", error
// icon. Shown only where a display is (a headless run has its standard-error line alone).
void show_error_box(const core::Environment& environment, std::string_view message);

}  // namespace brivanta::studio
