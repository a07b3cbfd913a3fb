#include "core/environment.hpp"
#include "platform/clipboard_owner.hpp"
#include "resident/resident_main.hpp"

// The entry of `lumetra`, the resident tray program: the environment is read once, here, before
// any thread starts.
int main(int argc, char** argv) {
    // What this program copies is served, once it exits, by this same program started again in
    // its clipboard owner mode; that start must do nothing else.
    if (const auto owner = brivanta::platform::clipboard_owner_mode(argc, argv)) return *owner;
    return brivanta::resident::resident_main(argc, argv, brivanta::core::Environment::from_process());
}
