#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/element.hpp"
#include "ui/window.hpp"

namespace brivanta::main_window {

// "Ctrl+Shift+A" as its key names; a text without "+" is one key.
std::vector<std::string> split_key_combo(std::string_view combination);

// How n rows fill k columns: rows per column ceil(n / k), the columns filled in order.
std::vector<std::size_t> help_column_sizes(std::size_t rows, std::size_t columns);

ui::Element render_help_page(ui::Window& window);

}  // namespace brivanta::main_window
