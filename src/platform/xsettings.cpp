/*
 * Decodes a settings block made of a header (byte order, serial, entry count) and then that many
 * entries of type, name, serial and value. parse_xsettings drives a Reader whose position moves
 * only forward, so the reads must follow the layout exactly. A read past the end yields nothing,
 * and the parse then ends with an error instead of a partial map.
 */
#include "platform/xsettings.hpp"

#include <bit>
#include <cstring>

namespace brivanta::platform {

namespace {

constexpr std::uint8_t kTypeInteger = 0;
constexpr std::uint8_t kTypeString = 1;
constexpr std::uint8_t kTypeColor = 2;
// A settings block of a real desktop holds a few hundred entries; anything far beyond is broken.
constexpr std::uint32_t kMaxSettings = 4096;

core::Error malformed(const char* what_zh, const char* what_en) {
    return core::Error::bad_input({std::string("桌面设置数据损坏：") + what_zh,
                                   std::string("Desktop settings data is malformed: ") + what_en});
}

class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes, bool big_endian)
        : bytes_(bytes), big_(big_endian) {}
    bool skip(std::size_t n) {
        // Comparing with the remainder avoids the overflow that at_ + n could have. at_ never
        // passes the size, so the subtraction cannot wrap.
        if (bytes_.size() - at_ < n) return false;
        at_ += n;
        return true;
    }
    std::optional<std::uint32_t> u32() { return number<std::uint32_t>(); }
    std::optional<std::uint16_t> u16() { return number<std::uint16_t>(); }
    std::optional<std::uint8_t> u8() {
        if (at_ >= bytes_.size()) return std::nullopt;
        return bytes_[at_++];
    }
    // Length 5 takes five bytes and skips three; length 8 skips none, because the outer % 4 turns
    // 4 into 0. Missing padding fails the read even when the text itself was complete.
    std::optional<std::string> text(std::size_t length) {
        if (bytes_.size() - at_ < length) return std::nullopt;
        std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), length);
        at_ += length;
        // Strings are padded to a multiple of four bytes.
        if (!skip((4 - length % 4) % 4)) return std::nullopt;
        return s;
    }

private:
    template <class T> std::optional<T> number() {
        if (bytes_.size() - at_ < sizeof(T)) return std::nullopt;
        T v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            // Takes the most significant byte first in either order. A little-endian u32 is
            // indexed 3, 2, 1, 0, so bytes 01 02 00 00 give 0x201 = 513.
            const auto byte = static_cast<T>(bytes_[at_ + (big_ ? i : sizeof(T) - 1 - i)]);
            v = static_cast<T>((v << 8) | byte);
        }
        at_ += sizeof(T);
        return v;
    }
    std::span<const std::uint8_t> bytes_;
    bool big_;
    std::size_t at_ = 0;
};

} // namespace

core::Result<DesktopSettings> parse_xsettings(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return malformed("为空", "empty");
    Reader in(bytes, bytes[0] != 0); // byte order: 0 LSBFirst, 1 MSBFirst
    // The result needs no check: with fewer than four bytes the position stays at 0 and the u32
    // reads below fail too.
    in.skip(4);
    const auto serial = in.u32();
    const auto count = in.u32();
    if (!serial || !count) return malformed("头部不完整", "truncated header");
    if (*count > kMaxSettings) return malformed("条目过多", "too many entries");
    DesktopSettings settings;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto type = in.u8();
        if (!type || !in.skip(1)) return malformed("条目不完整", "truncated entry");
        const auto name_length = in.u16();
        if (!name_length) return malformed("条目不完整", "truncated entry");
        auto name = in.text(*name_length);
        // The number after the name is the entry's serial, read just to get past it. The test is
        // for presence, so a serial of 0 passes.
        if (!name || !in.u32()) return malformed("名称不完整", "truncated name");
        switch (*type) {
        case kTypeInteger: {
            const auto v = in.u32();
            if (!v) return malformed("整数不完整", "truncated integer");
            // The cast keeps the bits, so 0xFFFFFFFF becomes -1. A repeated name keeps its last
            // value.
            settings[*name] = static_cast<std::int32_t>(*v);
            break;
        }
        case kTypeString: {
            const auto length = in.u32();
            if (!length) return malformed("字符串不完整", "truncated string");
            auto value = in.text(*length);
            if (!value) return malformed("字符串不完整", "truncated string");
            settings[*name] = std::move(*value);
            break;
        }
        case kTypeColor:
            if (!in.skip(8)) return malformed("颜色不完整", "truncated colour");
            break;
        // The size of an unknown value cannot be told, so the start of the next entry would be
        // lost.
        default:
            return malformed("未知类型", "unknown type");
        }
    }
    return settings;
}

} // namespace brivanta::platform
