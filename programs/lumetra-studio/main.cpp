#include <string>
#include <vector>

#include "core/environment.hpp"
#include "studio/gui_main.hpp"

// The entry of `lumetra-studio`: the environment is read once, here, before any thread starts.
int main(int argc, char** argv) {
    const auto environment = brivanta::core::Environment::from_process();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return brivanta::studio::gui_main(args, environment);
}
