#include "platform/x11/root_pixel_format.hpp"

namespace brivanta::platform::x11 {

PixelFormat root_pixel_format(const Connection& connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection.raw());
    const xcb_screen_t* screen = connection.screen();
    PixelFormat format;
    format.depth = screen->root_depth;
    format.byte_order = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST ? ByteOrder::LsbFirst
                                                                             : ByteOrder::MsbFirst;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
        if (it.data->depth != format.depth) continue;
        format.bits_per_pixel = it.data->bits_per_pixel;
        format.scanline_pad_bits = it.data->scanline_pad;
        break;
    }
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
             xcb_visualtype_next(&visuals)) {
            const xcb_visualtype_t& visual = *visuals.data;
            if (visual.visual_id != screen->root_visual) continue;
            format.true_colour = visual._class == XCB_VISUAL_CLASS_TRUE_COLOR;
            format.red_mask = visual.red_mask;
            format.green_mask = visual.green_mask;
            format.blue_mask = visual.blue_mask;
            return format;
        }
    }
    return format; // no root visual listed: no masks, which the decision refuses
}

} // namespace brivanta::platform::x11
