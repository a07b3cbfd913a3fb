#pragma once

#include <string>
#include <vector>

#include "core/environment.hpp"

namespace brivanta::resident {

// The entry of `lumetra`: `--exit` alone closes a running instance and answers its status;
// anything else runs the resident loop, and an error there is shown in an error box (status 0).
int resident_main(int argc, char** argv, const core::Environment& environment);

}  // namespace brivanta::resident
