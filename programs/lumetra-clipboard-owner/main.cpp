#include "platform/clipboard_owner.hpp"

// The entry of `lumetra-clipboard-owner`, the background clipboard owner on its own. The programs
// start it, when it is installed beside them, instead of starting themselves again: this small
// program is running in a few milliseconds, where theirs, with the hundred libraries they load,
// takes tens, and a paste of a fresh copy waits for the owner.
int main(int argc, char** argv) {
    if (const auto owner = brivanta::platform::clipboard_owner_mode(argc, argv)) return *owner;
    return 2;
}
