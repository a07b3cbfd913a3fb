#pragma once

namespace brivanta::ui {

// Starts one QGuiApplication on the offscreen platform for the process, unless one already runs:
// text shaping and Qt painting need its font database, and console commands and unit tests draw
// text without a display. It lives until the process ends.
void start_offscreen_application();

} // namespace brivanta::ui
