#pragma once

#include <cstddef>
#include <cstdint>

// The caret of the open text edit as the pointer placed it (byte offsets into the edited text).
// The window's text input owns the caret while keys edit the text; it takes these values over
// whenever `serial` moves.
namespace brivanta::capture_view {

struct TextCaret {
    bool drag_selecting = false;  // the button is held after a press inside the open edit
    std::size_t caret = 0;
    std::size_t anchor = 0;
    bool anchor_kept = false;
    std::uint64_t serial = 0;
};

}  // namespace brivanta::capture_view
