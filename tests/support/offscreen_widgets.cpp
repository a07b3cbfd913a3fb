#include "support/offscreen_widgets.hpp"

#include <QApplication>

#include <memory>

namespace brivanta::testing {

void start_offscreen_widgets() {
    if (QCoreApplication::instance() != nullptr) return;
    // Qt keeps references to argc and argv for the application's life.
    static int argc = 3;
    static char name[] = "lumetra_test";
    static char flag[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, flag, platform, nullptr};
    static auto application = std::make_unique<QApplication>(argc, argv);
}

}  // namespace brivanta::testing
