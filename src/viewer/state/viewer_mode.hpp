#pragma once

#include <cstdint>
#include <variant>

#include "core/bilingual_text.hpp"

// What the viewer is doing, as one value: nothing open yet, loading a file, showing one, or
// reporting a file it could not show (or whose load the user cancelled).
namespace brivanta::viewer {

struct ViewerEmpty {};
struct ViewerLoading {
    std::uint64_t generation = 0;
};
struct ViewerShowing {};
struct ViewerFailed {
    core::BilingualText message;
};
using ViewerMode = std::variant<ViewerEmpty, ViewerLoading, ViewerShowing, ViewerFailed>;

}  // namespace brivanta::viewer
