#pragma once

#include "ui/box_model.hpp"

// The theme colours the save panel, the settings tab and the finish rail draw with: the words of
// the shared theme palette these views read, for the light and the dark theme.
namespace brivanta::save_panel {

struct PanelPalette {
    ui::Rgba window_background;  // word 0
    ui::Rgba text;               // word 1
    ui::Rgba muted;              // word 2
    ui::Rgba border;             // word 3
    ui::Rgba hover_background;   // word 4
    ui::Rgba accent_background;  // word 5
    ui::Rgba accent;             // word 6
    ui::Rgba error;              // word 8
    // The finish swatch frame behind a look's miniature.
    ui::Rgba swatch_frame;
};

PanelPalette panel_palette(bool light);

}  // namespace brivanta::save_panel
