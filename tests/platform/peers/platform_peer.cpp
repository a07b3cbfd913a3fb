// A second process for the platform display tests: it does one thing on the display the test runs
// on and reports through its exit status (0 done, 1 failed, 2 bad usage).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/named_mutex.hpp"
#include "platform/process.hpp"
#include "platform/window_system.hpp"

namespace {

using namespace brivanta;

std::uint64_t number(const char* text) { return std::strtoull(text, nullptr, 0); }

int fail(const core::Error& error) {
    std::fprintf(stderr, "platform_peer: %s\n", error.message().en.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    auto& windows = platform::window_system();
    if (command == "set-property" && argc == 5) {
        auto done = windows.set_window_property(static_cast<platform::NativeWindow>(number(argv[2])),
                                                argv[3], number(argv[4]));
        return done ? 0 : fail(done.error());
    }
    if (command == "post-message" && argc == 6) {
        auto done = windows.post_window_message(static_cast<platform::NativeWindow>(number(argv[2])),
                                                static_cast<std::uint32_t>(number(argv[3])),
                                                number(argv[4]), number(argv[5]));
        return done ? 0 : fail(done.error());
    }
    if (command == "hold-mutex" && argc == 4) {
        // Takes the mutex, says so through a marker file, then holds it until killed.
        const auto environment = core::Environment::from_process();
        auto mutex = platform::NamedMutex::try_acquire(platform::runtime_dir_inputs(environment), argv[2]);
        if (!mutex) return fail(mutex.error());
        std::ofstream(argv[3]) << "held";
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (command == "print-then-replace" && argc == 3) {
        // Writes through stdio (buffered when stdout is a file) and then becomes /bin/true.
        std::fputs(argv[2], stdout);
        return fail(platform::replace_process({"/bin/true", {}, {}}));
    }
    std::fprintf(stderr, "usage: platform_peer set-property|post-message|hold-mutex|print-then-replace …\n");
    return 2;
}
