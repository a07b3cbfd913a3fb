// A second process for the UI display tests: reads a window's present serial and present size
// properties and checks them against the arguments. Exit status 0 when the serial is at least
// the given one and the size matches, 1 when not, 2 on bad usage.
#include <cstdio>
#include <cstdlib>

#include "platform/window_system.hpp"
#include "ui/window.hpp"

int main(int argc, char** argv) {
    using namespace brivanta;
    if (argc != 4) return 2;
    const auto window = static_cast<platform::NativeWindow>(std::strtoull(argv[1], nullptr, 0));
    const auto min_serial = std::strtoull(argv[2], nullptr, 0);
    const auto want_size = std::strtoull(argv[3], nullptr, 0);
    auto& system = platform::window_system();
    auto serial = system.get_window_property(window, ui::kPresentSerialProperty);
    auto size = system.get_window_property(window, ui::kPresentSizeProperty);
    if (!serial || !size) return 1;
    std::printf("serial %llu size %llu\n", static_cast<unsigned long long>(*serial),
                static_cast<unsigned long long>(*size));
    return *serial >= min_serial && *serial != 0 && *size == want_size ? 0 : 1;
}
