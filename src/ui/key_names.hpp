#pragma once

#include <cstdint>
#include <string>

namespace brivanta::ui {

// The lower-case key name of a Qt key code (`Qt::Key`), "" for keys without one. Letters and
// digits come from the key code, so a layout's shifted symbols never rename the key.
std::string key_name(int qt_key);
bool is_modifier_key(int qt_key);

} // namespace brivanta::ui
