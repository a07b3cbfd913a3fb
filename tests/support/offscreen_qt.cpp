/*
 * Hands the tests' request to the interface code's own offscreen startup.
 */
#include "support/offscreen_qt.hpp"

#include "ui/offscreen_application.hpp"

namespace brivanta::testing {

void start_offscreen_qt() { ui::start_offscreen_application(); }

} // namespace brivanta::testing
