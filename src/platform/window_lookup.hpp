#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/error.hpp"
#include "platform/types.hpp"

namespace brivanta::platform {

// The first child of the root, mapped or not, whose WM_CLASS class part is `class_name` (the
// design's FindWindow by class): how a process finds the resident program's message window.
core::Result<std::optional<NativeWindow>> find_window_by_class(std::string_view class_name);

// The process of the client that owns `window`, as the X server knows it (X-Resource); none when
// it cannot tell or the window is gone. Works for unmapped windows the window manager never lists.
core::Result<std::optional<std::int32_t>> window_process_id(NativeWindow window);

}  // namespace brivanta::platform
