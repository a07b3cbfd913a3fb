/*
 * Converts toast requests to and from a little-endian byte layout of a fixed header followed by
 * UTF-8 text. Both directions run the same valid_toast check, so the encoder emits nothing the
 * parser would refuse on content.
 */
#include "mailbox/quick_toast_request.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "core/json/utf8.hpp"
#include "core/little_endian.hpp"

namespace brivanta::mailbox {

namespace {

// Tag 4 bytes, two 16-bit fields, four 32-bit rectangle values and a 16-bit text length: 4 + 4 +
// 16 + 2 = 26.
constexpr std::size_t kToastHeaderBytes = 26;
constexpr std::size_t kToastTextCharacters = 256;
constexpr std::int64_t kToastCoordinateLimit = 1'000'000;
constexpr std::int32_t kToastSideLimit = 32'768;

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts
// once. The result is meaningful only for valid UTF-8, which valid_toast checks separately.
std::size_t count_characters(std::string_view text) {
    return static_cast<std::size_t>(std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool valid_toast(const QuickToastRequest& request) {
    const auto& r = request.source;
    const auto characters = count_characters(request.text);
    if (characters == 0 || characters > kToastTextCharacters || request.text.find('\0') != std::string::npos ||
        !core::json::is_valid_utf8(request.text)) {
        return false;
    }
    if (r.width < 1 || r.width > kToastSideLimit || r.height < 1 || r.height > kToastSideLimit) return false;
    // llabs works on a wider type, so even the smallest 32-bit coordinate has a representable
    // absolute value.
    if (std::llabs(r.x) > kToastCoordinateLimit || std::llabs(r.y) > kToastCoordinateLimit) return false;
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // The right and bottom edges are added in 64 bits, so the check itself cannot overflow.
    return std::int64_t{r.x} + r.width <= kMax && std::int64_t{r.y} + r.height <= kMax;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encode_quick_toast_request(const QuickToastRequest& request) {
    if (!valid_toast(request)) return std::nullopt;
    std::vector<std::uint8_t> out(kToastHeaderBytes + request.text.size());
    core::store_little_endian(out.data(), kQuickToastTag);
    core::store_little_endian<std::uint16_t>(out.data() + 4, 1);
    core::store_little_endian<std::uint16_t>(out.data() + 6, 0);
    core::store_little_endian(out.data() + 8, request.source.x);
    core::store_little_endian(out.data() + 12, request.source.y);
    core::store_little_endian(out.data() + 16, request.source.width);
    core::store_little_endian(out.data() + 20, request.source.height);
    // Fits 16 bits, because 256 characters of at most 4 bytes make 1024 bytes.
    core::store_little_endian(out.data() + 24, static_cast<std::uint16_t>(request.text.size()));
    std::ranges::copy(request.text, out.begin() + kToastHeaderBytes);
    return out;
}

std::optional<QuickToastRequest> parse_quick_toast_request(std::span<const std::uint8_t> bytes) {
    // Must precede the fixed-offset reads below. The upper bound is the same 1024 bytes of text.
    if (bytes.size() < kToastHeaderBytes || bytes.size() > kToastHeaderBytes + 1024) return std::nullopt;
    const auto* at = bytes.data();
    // The stated length must match the packet exactly, so both truncated packets and trailing
    // bytes are refused.
    if (core::load_little_endian<std::uint32_t>(at) != kQuickToastTag || core::load_little_endian<std::uint16_t>(at + 4) != 1 ||
        core::load_little_endian<std::uint16_t>(at + 6) != 0 ||
        bytes.size() != kToastHeaderBytes + core::load_little_endian<std::uint16_t>(at + 24)) {
        return std::nullopt;
    }
    QuickToastRequest request{std::string(reinterpret_cast<const char*>(at + kToastHeaderBytes), bytes.size() - kToastHeaderBytes),
                              {core::load_little_endian<std::int32_t>(at + 8), core::load_little_endian<std::int32_t>(at + 12),
                               core::load_little_endian<std::int32_t>(at + 16), core::load_little_endian<std::int32_t>(at + 20)}};
    if (!valid_toast(request)) return std::nullopt;
    return request;
}

}  // namespace brivanta::mailbox
