#include "pin_window/pin_popups.hpp"

namespace brivanta::pin_window {

void dismiss_pin_popups(PinView& view) {
    if (PinChrome* chrome = view.chrome()) {
        chrome->close_menu();
        chrome->dismiss_popup();
        if (view.annotations().toolbar_shown()) (void)chrome->set_toolbar_shown(false);
    }
    view.annotations().set_toolbar_shown(false);
    view.annotations().set_mode(false);
}

} // namespace brivanta::pin_window
