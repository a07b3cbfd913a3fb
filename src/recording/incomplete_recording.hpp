#pragma once
// A recording that failed after frames were staged keeps its staging folder for recovery; its
// error then also says where that folder is and that what it holds was not checked.
#include <filesystem>

#include "core/error.hpp"

namespace brivanta::recording {

// A cancelled recording stays cancelled: the user asked for it to end, so it is not reported as
// an incomplete one.
core::Error incomplete_recording(core::Error error, const std::filesystem::path& directory);

}  // namespace brivanta::recording
