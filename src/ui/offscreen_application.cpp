#include "ui/offscreen_application.hpp"

#include <QGuiApplication>

#include <memory>

namespace brivanta::ui {

void start_offscreen_application() {
    if (QGuiApplication::instance() != nullptr) return;
    // Qt keeps references to argc and argv for the application's life.
    static int argc = 3;
    static char name[] = "lumetra";
    static char flag[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, flag, platform, nullptr};
    static auto application = std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace brivanta::ui
