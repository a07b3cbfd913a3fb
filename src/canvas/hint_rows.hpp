#pragma once

#include <string>
#include <vector>

#include "ui/element.hpp"

// The small pieces of the capture window's hint cards and recognition panels: key chips, hint
// rows and the chip look of the panel buttons.
namespace brivanta::canvas {

struct KeyChipColours {
    ui::Rgba outline;  // dashed border of mouse-gesture chips
    ui::Rgba fill;     // background of key chips
};

// A chip 20 high: a mouse gesture ("拖动", "单击") outlined, a key filled.
ui::Element key_chip(std::string label, bool gesture, const KeyChipColours& colours);

struct HintEntry {
    std::vector<std::string> keys;
    std::string description;
    bool gesture = false;
};

// The keys as chips on the left, the description at the right end.
ui::Element hint_entry_row(const HintEntry& entry, const KeyChipColours& colours);

// The chip look of a recognition panel button: 28 high, a 1 px border, the hover background.
ui::Element style_recognition_chip(ui::Element element, ui::Rgba border, ui::Rgba hover_background);

}  // namespace brivanta::canvas
