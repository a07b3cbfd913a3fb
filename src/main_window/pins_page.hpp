#pragma once

#include "ui/element.hpp"
#include "ui/window.hpp"

namespace brivanta::main_window {

class MainWindowView;

// The Pins page: the screens with the open pins on them, and each pin with its commands.
ui::Element render_pins_page(MainWindowView& view, ui::Window& window);

}  // namespace brivanta::main_window
