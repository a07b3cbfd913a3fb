#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

namespace brivanta::annotation {

// The modifier flags of a keystroke.
struct KeyModifiers {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool platform = false;
    bool function = false;
};

// Commands of the capture OCR text layer; numbers stored, append only.
enum class OcrLayerKeyCommand : std::uint8_t { Up = 0, Down = 1, Home = 2, End = 3, Space = 4, SelectAll = 5, Escape = 6, None = 7 };

OcrLayerKeyCommand ocr_layer_key_command(std::string_view key, const KeyModifiers& modifiers);

// Moves of read-only text navigation; plain left and right stay free for pointer nudging.
enum class ReadonlyCaretMove : std::uint8_t {
    ExtendLeft = 0,
    ExtendRight = 1,
    LineStart = 2,
    LineEnd = 3,
    ExtendLineStart = 4,
    ExtendLineEnd = 5,
    WordLeft = 6,
    WordRight = 7,
    ExtendWordLeft = 8,
    ExtendWordRight = 9,
    ExtendUp = 10,
    ExtendDown = 11,
    DocumentStart = 12,
    DocumentEnd = 13,
    ExtendDocumentStart = 14,
    ExtendDocumentEnd = 15,
    None = 16,
};

ReadonlyCaretMove readonly_caret_key_move(std::string_view key, const KeyModifiers& modifiers);

// The arrow keys over the 16-slot focus grid: slot 0 spans the top, slots 1 to 14 form two
// columns, slot 15 spans the bottom. Returns (handled, new slot); `slot` is none without focus.
std::pair<bool, std::uint8_t> grid_focus_key_move(bool has_focus, std::uint8_t slot, std::string_view key);

}  // namespace brivanta::annotation
