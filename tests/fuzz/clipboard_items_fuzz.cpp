// fuzz-links: lumetra_platform
// Feeds arbitrary bytes to the reader of the clipboard hand-over form, which the background owner
// and the resident program apply to what a copying process sends them (the hand-over file, and
// the list of types a copy announces before its content). Every view it answers must lie within
// the bytes, and encoding the items it read must give those bytes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/clipboard_owner.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto items = brivanta::platform::decode_clipboard_items(bytes);
    if (!items) return 0;
    std::vector<brivanta::platform::ClipboardItem> copies;
    for (const auto& item : *items) {
        const auto* begin = reinterpret_cast<const std::uint8_t*>(item.mime_type.data());
        if (begin < data || begin + item.mime_type.size() > data + size) std::abort();
        if (item.bytes.data() < data || item.bytes.data() + item.bytes.size() > data + size) std::abort();
        copies.push_back({std::string(item.mime_type), {item.bytes.begin(), item.bytes.end()}});
    }
    if (brivanta::platform::encode_clipboard_items(copies) != std::vector<std::uint8_t>(bytes.begin(), bytes.end()))
        std::abort();
    return 0;
}
