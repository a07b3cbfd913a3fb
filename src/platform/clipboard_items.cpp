#include <cstring>

#include "platform/clipboard_owner.hpp"

namespace brivanta::platform {

namespace {

constexpr char kMagic[8] = {'B', 'R', 'V', 'C', 'L', 'I', 'P', '1'};
constexpr std::uint32_t kMaxItems = 16;
constexpr std::uint32_t kMaxMimeBytes = 255;

// Writes into memory sized beforehand (the hand-over file's mapping, or a buffer).
class Filler {
public:
    explicit Filler(std::span<std::uint8_t> out) : out_(out) {}
    void bytes(const void* data, std::size_t size) {
        if (size != 0) std::memcpy(out_.data() + at_, data, size);
        at_ += size;
    }
    template <class T>
    void value(T v) { bytes(&v, sizeof v); }

private:
    std::span<std::uint8_t> out_;
    std::size_t at_ = 0;
};

core::Error malformed() {
    return core::Error::untranslated(core::ErrorKind::bad_input, "剪贴板交接数据格式错误");
}

// Reads from the front of `rest`, which shrinks; nullopt when too short.
template <class T>
std::optional<T> take_value(std::span<const std::uint8_t>& rest) {
    if (rest.size() < sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, rest.data(), sizeof value);
    rest = rest.subspan(sizeof value);
    return value;
}

// A MIME type as the selection offers it: printable ASCII without spaces.
bool plain_mime_type(std::string_view text) {
    if (text.empty() || text.size() > kMaxMimeBytes) return false;
    for (char c : text) {
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

}  // namespace

std::size_t encoded_clipboard_items_size(std::span<const ClipboardItem> items) {
    std::size_t total = sizeof kMagic + 4;
    for (const auto& item : items) total += 4 + item.mime_type.size() + 8 + item.bytes.size();
    return total;
}

void encode_clipboard_items_into(std::span<const ClipboardItem> items, std::span<std::uint8_t> out) {
    Filler fill(out);
    fill.bytes(kMagic, sizeof kMagic);
    fill.value(static_cast<std::uint32_t>(items.size()));
    for (const auto& item : items) {
        fill.value(static_cast<std::uint32_t>(item.mime_type.size()));
        fill.bytes(item.mime_type.data(), item.mime_type.size());
        fill.value(static_cast<std::uint64_t>(item.bytes.size()));
        fill.bytes(item.bytes.data(), item.bytes.size());
    }
}

std::vector<std::uint8_t> encode_clipboard_items(std::span<const ClipboardItem> items) {
    std::vector<std::uint8_t> out(encoded_clipboard_items_size(items));
    encode_clipboard_items_into(items, out);
    return out;
}

Result<std::vector<ClipboardItemView>> decode_clipboard_items(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return malformed();
    auto rest = bytes.subspan(sizeof kMagic);
    const auto count = take_value<std::uint32_t>(rest);
    if (!count || *count == 0 || *count > kMaxItems) return malformed();
    std::vector<ClipboardItemView> items;
    items.reserve(*count);
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto mime_length = take_value<std::uint32_t>(rest);
        if (!mime_length || *mime_length > rest.size()) return malformed();
        const std::string_view mime(reinterpret_cast<const char*>(rest.data()), *mime_length);
        if (!plain_mime_type(mime)) return malformed();
        rest = rest.subspan(*mime_length);
        const auto length = take_value<std::uint64_t>(rest);
        if (!length || *length > rest.size()) return malformed();
        for (const auto& earlier : items) {
            if (earlier.mime_type == mime) return malformed();
        }
        items.push_back({mime, rest.first(static_cast<std::size_t>(*length))});
        rest = rest.subspan(static_cast<std::size_t>(*length));
    }
    if (!rest.empty()) return malformed();
    return items;
}

}  // namespace brivanta::platform
