#pragma once

#include "core/error.hpp"

namespace brivanta::platform {

// Whether Escape is down right now, and whether any of Shift, Control, Alt or Super is: the
// design's GetAsyncKeyState, read from the server's key map (QueryKeymap), so it answers while
// none of our windows is shown or focused.
struct EscapeKeyState {
    bool escape = false;
    bool modifier = false;
};

core::Result<EscapeKeyState> read_escape_key_state();

}  // namespace brivanta::platform
