#pragma once

#include "core/error.hpp"

// The batch tool's budget over a whole batch; the tool sums the pixels and decides when the
// total is exceeded.
namespace brivanta::tools {

// The refusal of a batch whose images together exceed its pixel budget.
core::Error batch_limit_error();

}  // namespace brivanta::tools
