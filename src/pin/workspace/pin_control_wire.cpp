/*
 * Converts a pin's control flags and requests to numbers and bytes and back, and decides whether a
 * request may be applied. A request encoded by the sender is decoded by the pin, then judged
 * against the window's identity, flags and clock. No state is kept here: the caller passes in the
 * time and the last handled id.
 */
#include "pin/workspace/pin_control_wire.hpp"

#include <fmt/format.h>

#include "image/byte_order.hpp"

namespace brivanta::pin {

namespace {

constexpr std::uint8_t kMagic[4] = {'L', 'M', 'P', 'C'};

void append_u64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    image::append_le(out, static_cast<std::uint32_t>(value), 4);
    image::append_le(out, static_cast<std::uint32_t>(value >> 32), 4);
}

std::uint64_t read_u64(std::span<const std::uint8_t> bytes, std::size_t at) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return image::read_le32(bytes, at) | (std::uint64_t{image::read_le32(bytes, at + 4)} << 32);
}

} // namespace

// Locked and busy give 1 + 2 + 8 = 11. With no flag set the word is still 1, so 0 is no valid
// state.
std::uint64_t pack_pin_control_state(const PinControlFlags& flags) {
    return 1u | (flags.locked ? 2u : 0u) | (flags.click_through ? 4u : 0u) | (flags.busy ? 8u : 0u) |
           (flags.closing ? 16u : 0u);
}

std::optional<PinControlFlags> unpack_pin_control_state(std::uint64_t word) {
    // An unknown bit refuses the whole word: 33 has bit 0 set but also carries 32.
    if ((word & 1u) == 0 || (word & ~std::uint64_t{31}) != 0) return std::nullopt;
    return PinControlFlags{(word & 2u) != 0, (word & 4u) != 0, (word & 8u) != 0, (word & 16u) != 0};
}

std::optional<PinControlResult> check_pin_control_request(const PinControlRequest& request, const PinControlIdentity& own,
                                                          const PinControlFlags& state, std::uint64_t now,
                                                          std::uint64_t last_handled) {
    // A 0 in the request counts as different even when the window's own number is 0.
    const auto differs = [](std::uint64_t asked, std::uint64_t mine) { return asked == 0 || asked != mine; };
    if (differs(request.scope, own.scope) || differs(request.record, own.record) ||
        differs(request.generation, own.owner) || request.request_id <= last_handled) {
        return PinControlResult::window_changed;
    }
    if (state.closing) return PinControlResult::closing;
    if (state.busy) return PinControlResult::busy;
    // The first test keeps the unsigned subtraction from wrapping. At now = 1000 the deadlines
    // 1001 to 6000 pass.
    if (request.deadline <= now || request.deadline - now > kPinRequestLimitMs) return PinControlResult::no_answer;
    return std::nullopt;
}

std::vector<std::uint8_t> encode_pin_control_request(const PinControlRequest& request) {
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    // The action number sits at byte 4 and the 64-bit fields at 8, 16, 24, 32 and 40; the decoder
    // reads these same offsets.
    image::append_le(out, kPinControlActionNumbers.number(request.action), 4);
    append_u64(out, request.request_id);
    append_u64(out, request.scope);
    append_u64(out, request.record);
    append_u64(out, request.generation);
    append_u64(out, request.deadline);
    return out;
}

std::optional<PinControlRequest> decode_pin_control_request(std::span<const std::uint8_t> bytes) {
    // The size is tested first, so the comparison and the fixed offsets below stay inside the
    // buffer.
    if (bytes.size() != kPinControlRequestBytes || !std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin())) {
        return std::nullopt;
    }
    const auto action = kPinControlActionNumbers.value(image::read_le32(bytes, 4));
    if (!action) return std::nullopt;
    return PinControlRequest{*action,             read_u64(bytes, 8),  read_u64(bytes, 16),
                             read_u64(bytes, 24), read_u64(bytes, 32), read_u64(bytes, 40)};
}

std::filesystem::path pin_control_socket_path(const std::filesystem::path& runtime_dir, std::int32_t pid,
                                              std::uint32_t window) {
    return runtime_dir / fmt::format("pin-control-{}-{}.sock", pid, window);
}

} // namespace brivanta::pin
