#pragma once

namespace brivanta::testing {

// Starts one QGuiApplication on the offscreen platform for the test process, unless one already
// runs: text shaping and Qt painting need its font database, and unit tests run without a
// display. It lives until the process ends.
void start_offscreen_qt();

}  // namespace brivanta::testing
