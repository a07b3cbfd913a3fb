/*
 * Builds the colours of one theme. The braces fill `PanelPalette` by position, so both lists must
 * follow the struct's field order, error before swatch frame.
 */
#include "save_panel/panel_palette.hpp"

namespace brivanta::save_panel {

PanelPalette panel_palette(bool light) {
    using ui::rgb;
    if (light) {
        return {rgb(0xFAFCFE), rgb(0x374351), rgb(0x667482), rgb(0xDCE3E9), rgb(0xEAF0F3),
                rgb(0xDCEFE7), rgb(0x126D4E), rgb(0xC8323C), rgb(0xEEF2F5)};
    }
    return {rgb(0x1D222A), rgb(0xD9E2E9), rgb(0x8997A6), rgb(0x3D4651), rgb(0x303A45),
            rgb(0x28473D), rgb(0x40CE9D), rgb(0xFF6B73), rgb(0x262C35)};
}

}  // namespace brivanta::save_panel
