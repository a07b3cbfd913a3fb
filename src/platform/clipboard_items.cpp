/*
 * Flattens clipboard items into one byte run and parses it back without copying. The writing
 * functions all take their bytes from one layout routine, which yields pieces in order: a mark, a
 * count, then for each item the type length, type, data length and data. Parsing walks the same
 * order with a shrinking span and fails at the first thing out of place. Lengths and count are in
 * the machine's own byte order, so both ends must run on the same kind of machine.
 */
#include <cstring>

#include "platform/clipboard_owner.hpp"

namespace brivanta::platform {

namespace {

constexpr char kMagic[8] = {'B', 'R', 'V', 'C', 'L', 'I', 'P', '1'};
constexpr std::uint32_t kMaxItems = 16;
constexpr std::uint32_t kMaxMimeBytes = 255;

core::Error malformed() {
    return core::Error::untranslated(core::ErrorKind::bad_input, "剪贴板交接数据格式错误");
}

// Reads from the front of `rest`, which shrinks; nullopt when too short.
template <class T>
std::optional<T> take_value(std::span<const std::uint8_t>& rest) {
    // A failed read leaves `rest` as it was.
    if (rest.size() < sizeof(T)) return std::nullopt;
    T value;
    // Copied rather than cast, since a MIME type of any length before it can leave the field
    // unaligned.
    std::memcpy(&value, rest.data(), sizeof value);
    rest = rest.subspan(sizeof value);
    return value;
}

// A MIME type as the selection offers it: printable ASCII without spaces.
bool plain_mime_type(std::string_view text) {
    if (text.empty() || text.size() > kMaxMimeBytes) return false;
    for (char c : text) {
        // Bytes from 0x80 up are refused whether `char` is signed (negative, so below the space)
        // or unsigned (above '~').
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

}  // namespace

std::size_t encoded_clipboard_items_size(std::span<const ClipboardItem> items) {
    std::size_t total = sizeof kMagic + 4;
    // One item of type "text/plain" with 5 bytes of data takes 12 + 4 + 10 + 8 + 5 = 39 bytes.
    // This sum must change together with the layout in `clipboard_item_pieces`.
    for (const auto& item : items) total += 4 + item.mime_type.size() + 8 + item.bytes.size();
    return total;
}

std::vector<std::span<const std::uint8_t>> clipboard_item_pieces(std::span<const ClipboardItem> items,
                                                                 std::vector<std::uint8_t>& fields) {
    // The fixed-size fields first, so that the pieces can point into them once they are laid out.
    fields.assign(sizeof kMagic + 4 + items.size() * (4 + 8), 0);
    // `fields` must not be resized from here on, or the pieces already made would dangle.
    std::uint8_t* at = fields.data();
    const auto field = [&at](const void* data, std::size_t size) {
        std::memcpy(at, data, size);
        const std::span<const std::uint8_t> piece(at, size);
        at += size;
        return piece;
    };
    const auto text = [](std::string_view bytes) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    };
    std::vector<std::span<const std::uint8_t>> pieces;
    pieces.reserve(2 + items.size() * 4);
    pieces.push_back(field(kMagic, sizeof kMagic));
    const auto count = static_cast<std::uint32_t>(items.size());
    pieces.push_back(field(&count, sizeof count));
    for (const auto& item : items) {
        const auto mime_size = static_cast<std::uint32_t>(item.mime_type.size());
        const auto size = static_cast<std::uint64_t>(item.bytes.size());
        pieces.push_back(field(&mime_size, sizeof mime_size));
        pieces.push_back(text(item.mime_type));
        pieces.push_back(field(&size, sizeof size));
        pieces.push_back(item.bytes);
    }
    return pieces;
}

void encode_clipboard_items_into(std::span<const ClipboardItem> items, std::span<std::uint8_t> out) {
    std::vector<std::uint8_t> fields;
    std::size_t at = 0;
    for (const auto piece : clipboard_item_pieces(items, fields)) {
        // An empty piece may have a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!piece.empty()) std::memcpy(out.data() + at, piece.data(), piece.size());
        at += piece.size();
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
    // The limit is checked before the count sizes the reservation below.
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
        // Compared as 64 bits against what is left, so the casts to size_t below lose nothing.
        // With 5 bytes left, a length of 5 passes and 6 is refused; 0 gives an empty item.
        if (!length || *length > rest.size()) return malformed();
        for (const auto& earlier : items) {
            if (earlier.mime_type == mime) return malformed();
        }
        items.push_back({mime, rest.first(static_cast<std::size_t>(*length))});
        rest = rest.subspan(static_cast<std::size_t>(*length));
    }
    // Bytes after the last item make the whole input malformed.
    if (!rest.empty()) return malformed();
    return items;
}

}  // namespace brivanta::platform
