// Sends a valid fallback capture request to the standby socket at argv[1]; exits 0 when accepted,
// 3 when refused, 1 on any error.
#include "capture/standby_controller.hpp"
#include "platform/peer_socket.hpp"

int main(int argc, char** argv) {
    using namespace brivanta;
    if (argc != 2) return 2;
    const auto bytes = capture::encode_fallback_request({0, 0, 1});
    auto answer = platform::send_peer_message(argv[1], bytes, 5000);
    if (!answer) return 1;
    return *answer == platform::kPeerAccepted ? 0 : 3;
}
