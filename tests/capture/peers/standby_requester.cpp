// Publishes a capture request to a standby instance as a requester of another user would try:
// argv = resident pid, standby pid, instance token, standby token, resident window, standby
// window. Exits 0 when the request was published, 4 when the channel could not be opened.
#include <string>

#include "capture/standby_channel.hpp"

int main(int argc, char** argv) {
    using namespace brivanta::capture;
    if (argc != 7) return 2;
    const StandbyIdentity identity{std::stoull(argv[3]), std::stoull(argv[4]), std::stoull(argv[5]),
                                   static_cast<std::uint32_t>(std::stoul(argv[1])),
                                   static_cast<std::uint32_t>(std::stoul(argv[2]))};
    auto channel = open_standby_channel(identity);
    if (!channel) return 4;
    return publish_standby_request(*channel, identity, std::stoull(argv[6]), {0, 0, 1}, false) ? 0 : 5;
}
