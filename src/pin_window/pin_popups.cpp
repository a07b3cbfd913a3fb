#include "pin_window/pin_popups.hpp"

namespace brivanta::pin_window {

void dismiss_pin_popups(PinView& view) {
    if (view.chrome) {
        view.chrome->close_menu();
        view.chrome->dismiss_popup();
        if (view.annotation_toolbar_shown) (void)view.chrome->set_toolbar_shown(false);
    }
    view.annotation_toolbar_shown = false;
    view.annotation_mode = false;
}

} // namespace brivanta::pin_window
