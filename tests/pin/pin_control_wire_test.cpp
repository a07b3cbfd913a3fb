/*
 * Checks the binary forms used to control a pin: the packed state word, the numbered actions and
 * results, the request message and the socket path. Encoders and decoders are run against each
 * other, and fixed byte positions and numbers pin the layout so that both cannot drift together.
 * The request check is fed conflicting conditions to show which one is answered first.
 */
#include <gtest/gtest.h>

#include "pin/workspace/pin_control_wire.hpp"
#include "support/code_table_checks.hpp"

namespace brivanta::pin {
namespace {

TEST(PinControlWireTest, StateWordRoundTripsAndRefusesStrangeBits) {
    const PinControlFlags cases[] = {{}, {true, false, false, false}, {false, true, true, false}, {true, true, true, true}};
    for (const auto& flags : cases) {
        const auto word = pack_pin_control_state(flags);
        EXPECT_EQ(word & 1u, 1u);
        EXPECT_EQ(unpack_pin_control_state(word), flags);
    }
    // Bit 0 marks a valid word and the four flags follow from bit 1, so the flag left out here is
    // the 8.
    EXPECT_EQ(pack_pin_control_state({true, true, false, true}), 1u + 2u + 4u + 16u);
    // 0 and 2 lack the marker bit; 33 has it but also sets bit 5, which belongs to no flag.
    EXPECT_EQ(unpack_pin_control_state(0), std::nullopt);
    EXPECT_EQ(unpack_pin_control_state(2), std::nullopt);
    EXPECT_EQ(unpack_pin_control_state(33), std::nullopt);
}

TEST(PinControlWireTest, ActionAndResultNumbersRoundTrip) {
    testing::expect_code_table_round_trip(kPinControlActionNumbers, PinControlAction::locate, std::uint32_t{1});
    testing::expect_code_table_round_trip(kPinControlResultNumbers, PinControlResult::closing, std::uint8_t{1});
}

TEST(PinControlWireTest, RequestRoundTripsAndOnlyOurRequestsAreRead) {
    // The fields differ in value and several use their upper halves, so swapped fields or a cut to
    // 32 bits would break the round trip.
    const PinControlRequest request{PinControlAction::click_through_on, 0x0102030405060708ull, 0xFFFF000011112222ull, 7,
                                    0x8000000000000001ull, 123456789};
    const auto bytes = encode_pin_control_request(request);
    ASSERT_EQ(bytes.size(), kPinControlRequestBytes);
    EXPECT_EQ(decode_pin_control_request(bytes), request);
    // Little-endian fields: the request id's lowest byte comes first.
    EXPECT_EQ(bytes[8], 0x08);
    // The request id fills bytes 8 … 15, with its highest byte last.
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
    // The length must match exactly, the message must begin with the right magic, and byte 4 must
    // hold a known action: both 0 and 6 are refused.
    for (const auto& refused : {short_bytes, long_bytes, bad_magic, bad_action, no_action}) {
        EXPECT_EQ(decode_pin_control_request(refused), std::nullopt);
    }
}

TEST(PinControlWireTest, RequestsAreCheckedInTheProtocolsOrder) {
    const PinControlIdentity own{11, 22, 33};
    const PinControlRequest valid{PinControlAction::lock, 100, 11, 22, 33, 10'000};
    // The valid request's deadline of 10,000 is 4,000 ahead, within the 5,000 allowed.
    const std::uint64_t now = 6'000;
    const PinControlFlags idle{};
    const PinControlFlags busy{false, false, true, false};
    // The busy flag is set as well, so the closing rows show that closing is answered before busy.
    const PinControlFlags closing{false, false, true, true};
    // Changes a copy, so the rows do not affect each other or the valid request.
    auto with = [&](auto change) {
        auto request = valid;
        change(request);
        return request;
    };
    struct Case {
        const char* what;
        PinControlRequest request;
        PinControlFlags state;
        std::uint64_t last;
        std::optional<PinControlResult> result;
    };
    using R = PinControlResult;
    // No result means the request is accepted. Identity and replay come first, then closing, busy
    // and the deadline. The request id is 100: a last id of 99 lets it through and 100 refuses it,
    // so ids must rise. A deadline equal to the current time has already passed.
    for (const auto& c : {
             Case{"valid", valid, idle, 99, std::nullopt},
             Case{"other owner", with([](auto& r) { r.generation = 34; }), idle, 0, R::window_changed},
             Case{"no scope", with([](auto& r) { r.scope = 0; }), idle, 0, R::window_changed},
             Case{"other record", with([](auto& r) { r.record = 23; }), idle, 0, R::window_changed},
             Case{"replayed", valid, idle, 100, R::window_changed},
             // A stale request is refused as changed even while the pin closes.
             Case{"replayed while closing", valid, closing, 100, R::window_changed},
             Case{"closing before busy", valid, closing, 0, R::closing},
             Case{"busy before late", with([](auto& r) { r.deadline = now; }), busy, 0, R::busy},
             Case{"deadline reached", with([](auto& r) { r.deadline = now; }), idle, 0, R::no_answer},
             Case{"deadline too far", with([](auto& r) { r.deadline = now + 5'001; }), idle, 0, R::no_answer},
             Case{"deadline 5 s ahead", with([](auto& r) { r.deadline = now + 5'000; }), idle, 0, std::nullopt},
         }) {
        EXPECT_EQ(check_pin_control_request(c.request, own, c.state, now, c.last), c.result) << c.what;
    }
}

TEST(PinControlWireTest, SocketNamesCarryProcessAndWindow) {
    // The window number is written in decimal: 0x600006 is 6,291,462.
    EXPECT_EQ(pin_control_socket_path("/run/x", 42, 0x600006), std::filesystem::path("/run/x/pin-control-42-6291462.sock"));
}

} // namespace
} // namespace brivanta::pin
