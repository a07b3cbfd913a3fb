#pragma once

namespace brivanta::testing {

// Starts one QApplication on the offscreen platform for the test process, unless one already
// runs. A test program that builds widgets (menus, boxes) and also paints takes this one for both:
// Qt allows one application object per process, and a second one, once destroyed, takes down
// the toolkit state the first still needs at exit. It lives until the process ends.
void start_offscreen_widgets();

}  // namespace brivanta::testing
