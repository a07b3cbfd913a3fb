// Sends one message to the peer socket at argv[1]; exits 0 when accepted, 3 when refused, 1 on
// any error.
#include <array>
#include <cstdint>

#include "platform/peer_socket.hpp"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::array<std::uint8_t, 4> bytes{7, 7, 7, 7};
    auto answer = brivanta::platform::send_peer_message(argv[1], bytes, 5000);
    if (!answer) return 1;
    return *answer == brivanta::platform::kPeerAccepted ? 0 : 3;
}
