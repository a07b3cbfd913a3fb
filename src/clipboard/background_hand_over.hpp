#pragma once

#include <functional>

#include "core/error.hpp"

namespace brivanta::clipboard {

// The rest of a copy's hand-over, taken off the user's path: `rest` runs on a thread of its own
// (a failure becomes a failure record), after the one a previous copy left, if any, has ended.
// The process waits for it at its exit, so a copying process that ends right after its copy
// action still hands its keeper the whole copy.
void hand_over_in_background(std::move_only_function<core::Result<void>()> rest);

}  // namespace brivanta::clipboard
