#include <string>
#include <vector>

#include "core/environment.hpp"
#include "platform/clipboard_owner.hpp"
#include "studio/gui_main.hpp"

// The entry of `lumetra-studio`: the environment is read once, here, before any thread starts.
int main(int argc, char** argv) {
    // What this program copies is served, once it exits, by this same program started again in
    // its clipboard owner mode; that start must do nothing else.
    if (const auto owner = brivanta::platform::clipboard_owner_mode(argc, argv)) return *owner;
    const auto environment = brivanta::core::Environment::from_process();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return brivanta::studio::gui_main(args, environment);
}
