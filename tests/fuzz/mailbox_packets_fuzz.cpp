// fuzz-links: lumetra_mailbox
// Feeds arbitrary packets to what the resident reads from its mailbox: the copy-data header and a
// quick toast request inside it. A packet is taken or refused, never a crash; one that is taken
// travels again unchanged.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "mailbox/mailbox_wire.hpp"
#include "mailbox/quick_toast_request.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brivanta::mailbox;
    const std::span<const std::uint8_t> bytes(data, size);
    const auto copy = decode_copy_data(bytes);
    if (copy && encode_copy_data(copy->tag, copy->bytes) != std::vector<std::uint8_t>(bytes.begin(), bytes.end())) std::abort();
    for (const auto payload : {bytes, copy ? std::span<const std::uint8_t>(copy->bytes) : bytes}) {
        const auto toast = parse_quick_toast_request(payload);
        if (!toast) continue;
        const auto again = encode_quick_toast_request(*toast);
        if (!again || !std::ranges::equal(*again, payload)) std::abort();
    }
    return 0;
}
