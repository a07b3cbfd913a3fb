// Stands in for the resident program: a window of the resident's class with its token; writes
// "<pid> <window>" to argv[1], then "ready" to argv[2] once a standby reported ready, and waits
// to be killed.
#include <unistd.h>

#include <fstream>

#include "capture/standby_controller.hpp"
#include "platform/message_window.hpp"
#include "platform/window_system.hpp"

int main(int argc, char** argv) {
    using namespace brivanta;
    if (argc != 4) return 2;
    auto window = platform::MessageWindow::create({"Brivanta.MVP.Window", "resident"});
    if (!window) return 1;
    const auto token = std::stoull(argv[3]);
    if (!platform::window_system().set_window_property(window->id(), capture::kResidentTokenProperty, token)) return 1;
    std::ofstream(std::string(argv[1]) + ".tmp") << ::getpid() << ' ' << window->id() << '\n';
    std::rename((std::string(argv[1]) + ".tmp").c_str(), argv[1]);
    for (;;) {
        auto message = window->wait(1000);
        if (!message) return 1;
        if (*message && (*message)->message == capture::kStandbyReadyMessage) {
            std::ofstream(argv[2]) << "ready\n";
        }
    }
}
