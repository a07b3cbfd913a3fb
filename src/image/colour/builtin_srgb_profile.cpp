/*
 * Builds a complete ICC display profile in memory once and hands out a view of the same bytes on
 * later calls. build_profile fills a zeroed array through ProfileWriter, which puts big-endian
 * values at absolute offsets: header, tag count, tag table, then tag data. The offsets and sizes
 * in the table are written by hand and must agree with the data calls after it and with
 * kBuiltinSrgbProfileBytes.
 */
#include "image/colour/builtin_srgb_profile.hpp"

#include <array>
#include <initializer_list>
#include <string_view>

namespace brivanta::image {

namespace {

using Profile = std::array<std::uint8_t, kBuiltinSrgbProfileBytes>;

// Offsets are not checked against the array, so a caller must keep each write inside its 588
// bytes.
class ProfileWriter {
public:
    explicit ProfileWriter(Profile& out) : out_(out) {}
    void u16(std::size_t at, std::uint16_t v) {
        out_[at] = static_cast<std::uint8_t>(v >> 8);
        out_[at + 1] = static_cast<std::uint8_t>(v);
    }
    void u32(std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i) out_[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
    void text(std::size_t at, std::string_view s) {
        for (std::size_t i = 0; i < s.size(); ++i) out_[at + i] = static_cast<std::uint8_t>(s[i]);
    }
    // Negative values go out as two's complement, as ICC signed fixed-point fields need: -606
    // becomes FF FF FD A2.
    void numbers(std::size_t at, std::initializer_list<std::int32_t> values) {
        for (const std::int32_t v : values) {
            u32(at, static_cast<std::uint32_t>(v));
            at += 4;
        }
    }
    // A multiLocalizedUnicode tag of one en-US record holding `s` (ASCII) as UTF-16BE.
    void mluc(std::size_t at, std::string_view s) {
        text(at, "mluc");
        u32(at + 8, 1);
        u32(at + 12, 12);
        text(at + 16, "enUS");
        // Length in bytes, not characters: 13 characters give 26, which with the 28 bytes before
        // the text makes the 54 entered for desc.
        u32(at + 20, static_cast<std::uint32_t>(2 * s.size()));
        u32(at + 24, 28);
        for (std::size_t i = 0; i < s.size(); ++i) u16(at + 28 + 2 * i, static_cast<std::uint8_t>(s[i]));
    }
    void xyz(std::size_t at, std::int32_t x, std::int32_t y, std::int32_t z) {
        text(at, "XYZ ");
        numbers(at + 8, {x, y, z});
    }

private:
    Profile& out_;
};

Profile build_profile() {
    Profile p{};
    ProfileWriter w(p);
    w.u32(0, kBuiltinSrgbProfileBytes);
    w.text(4, "lcms");
    w.u32(8, 0x0440'0000);
    w.text(12, "mntrRGB XYZ ");
    // Constant, because source profiles are compared with these bytes and the result must not vary
    // between runs.
    constexpr std::uint16_t kCreated[] = {2026, 10, 22, 11, 41, 19};
    for (std::size_t i = 0; i < std::size(kCreated); ++i) w.u16(24 + 2 * i, kCreated[i]);
    w.text(36, "acspMSFT");
    w.numbers(68, {0xF6D6, 0x10000, 0xD32D});
    w.text(80, "lcms");
    struct Entry {
        std::string_view signature;
        std::uint32_t offset, size;
    };
    // Offsets are multiples of four: desc ends at 318, so cprt starts at 320. The three curve tags
    // share the data at 520.
    constexpr Entry kTags[] = {{"desc", 264, 54}, {"cprt", 320, 76}, {"wtpt", 396, 20},
                               {"chad", 416, 44}, {"rXYZ", 460, 20}, {"bXYZ", 480, 20},
                               {"gXYZ", 500, 20}, {"rTRC", 520, 32}, {"gTRC", 520, 32},
                               {"bTRC", 520, 32}, {"chrm", 552, 36}};
    w.u32(128, static_cast<std::uint32_t>(std::size(kTags)));
    for (std::size_t i = 0; const Entry& e : kTags) {
        // Eleven entries of 12 bytes fill 132 to 263, so tag data starts at 264; one more entry
        // would shift every offset.
        const std::size_t at = 132 + 12 * i++;
        w.text(at, e.signature);
        w.u32(at + 4, e.offset);
        w.u32(at + 8, e.size);
    }
    w.mluc(264, "sRGB built-in");
    w.mluc(320, "No copyright, use freely");
    w.xyz(396, 0xF6D6, 0x10000, 0xD32D);
    w.text(416, "sf32");
    w.numbers(424, {68674, 1502, -3291, 1939, 64912, -1119, -606, 988, 49262});
    w.xyz(460, 0x6FA0, 0x38F5, 0x0390);
    w.xyz(480, 0x249F, 0x0F84, 0xB6C3);
    w.xyz(500, 0x6297, 0xB787, 0x18D9);
    w.text(520, "para");
    w.u16(528, 3);
    w.numbers(532, {0x26666, 0xF2A7, 0x0D59, 0x13D0, 0x0A5B});
    w.text(552, "chrm");
    w.u16(560, 3);
    w.numbers(564, {0xA3D7, 0x547B, 0x4CCD, 0x999A, 0x2666, 0x0F5C});
    return p;
}

} // namespace

std::span<const std::uint8_t, kBuiltinSrgbProfileBytes> builtin_srgb_icc() {
    // Initialised once even when first calls race, and kept until the program ends, so the
    // returned span stays valid.
    static const Profile kProfile = build_profile();
    return kProfile;
}

} // namespace brivanta::image
