#include <gtest/gtest.h>

#include "pin/workspace/pin_control_wire.hpp"

namespace brivanta::pin {
namespace {

TEST(PinControlWireTest, StateWordRoundTripsAndRefusesStrangeBits) {
    const PinControlFlags cases[] = {{}, {true, false, false, false}, {false, true, true, false}, {true, true, true, true}};
    for (const auto& flags : cases) {
        const auto word = pack_pin_control_state(flags);
        EXPECT_EQ(word & 1u, 1u);
        EXPECT_EQ(unpack_pin_control_state(word), flags);
    }
    EXPECT_EQ(pack_pin_control_state({true, true, false, true}), 1u + 2u + 4u + 16u);
    EXPECT_EQ(unpack_pin_control_state(0), std::nullopt);
    EXPECT_EQ(unpack_pin_control_state(2), std::nullopt);
    EXPECT_EQ(unpack_pin_control_state(33), std::nullopt);
}

TEST(PinControlWireTest, RequestRoundTripsAndOnlyOurRequestsAreRead) {
    const PinControlRequest request{PinControlAction::click_through_on, 0x0102030405060708ull, 0xFFFF000011112222ull, 7,
                                    0x8000000000000001ull, 123456789};
    const auto bytes = encode_pin_control_request(request);
    ASSERT_EQ(bytes.size(), kPinControlRequestBytes);
    EXPECT_EQ(decode_pin_control_request(bytes), request);
    // Little-endian fields: the request id's lowest byte comes first.
    EXPECT_EQ(bytes[8], 0x08);
    EXPECT_EQ(bytes[15], 0x01);

    auto short_bytes = bytes;
    short_bytes.pop_back();
    auto long_bytes = bytes;
    long_bytes.push_back(0);
    auto bad_magic = bytes;
    bad_magic[0] = 'X';
    auto bad_action = bytes;
    bad_action[4] = 6;
    auto no_action = bytes;
    no_action[4] = 0;
    for (const auto& refused : {short_bytes, long_bytes, bad_magic, bad_action, no_action}) {
        EXPECT_EQ(decode_pin_control_request(refused), std::nullopt);
    }
}

TEST(PinControlWireTest, SocketNamesCarryProcessAndWindow) {
    EXPECT_EQ(pin_control_socket_path("/run/x", 42, 0x600006), std::filesystem::path("/run/x/pin-control-42-6291462.sock"));
}

} // namespace
} // namespace brivanta::pin
