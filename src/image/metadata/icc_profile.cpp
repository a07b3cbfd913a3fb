#include "image/metadata/icc_profile.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "image/byte_order.hpp"

namespace brivanta::image {

namespace {

core::Error invalid_profile() { return core::Error::bad_input({"ICC配置无效", "Invalid ICC profile"}); }

std::array<char, 4> signature_at(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::array<char, 4> text{};
    std::memcpy(text.data(), bytes.data() + at, 4);
    return text;
}

class ProfileBuilder {
public:
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void u16(std::uint16_t value) {
        u8(static_cast<std::uint8_t>(value >> 8));
        u8(static_cast<std::uint8_t>(value));
    }
    void u32(std::uint32_t value) {
        u16(static_cast<std::uint16_t>(value >> 16));
        u16(static_cast<std::uint16_t>(value));
    }
    void text(std::string_view ascii) {
        for (char c : ascii) u8(static_cast<std::uint8_t>(c));
    }
    // s15Fixed16Number
    void fixed(double value) { u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(value * 65536.0)))); }
    void xyz(double x, double y, double z) {
        text("XYZ ");
        u32(0);
        fixed(x);
        fixed(y);
        fixed(z);
    }
    void mluc(std::string_view ascii) {
        text("mluc");
        u32(0);
        u32(1);
        u32(12);
        text("enUS");
        u32(static_cast<std::uint32_t>(ascii.size() * 2));
        u32(28);
        for (char c : ascii) u16(static_cast<std::uint16_t>(c));
    }
    void align() {
        while (bytes_.size() % 4 != 0) u8(0);
    }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

std::vector<std::uint8_t> make_builtin_srgb() {
    // Tag data first, then the header and table in front of it.
    struct Tag {
        const char* signature;
        std::size_t data;  // index into `blocks`
    };
    std::vector<std::vector<std::uint8_t>> blocks;
    const auto block = [&](auto fill) {
        ProfileBuilder b;
        fill(b);
        b.align();
        blocks.push_back(std::move(b.bytes()));
        return blocks.size() - 1;
    };
    const auto desc = block([](ProfileBuilder& b) { b.mluc("sRGB built-in"); });
    const auto cprt = block([](ProfileBuilder& b) { b.mluc("No copyright, use freely"); });
    const auto wtpt = block([](ProfileBuilder& b) { b.xyz(0.9642, 1.0, 0.8249); });
    const auto chad = block([](ProfileBuilder& b) {
        // Bradford adaptation from D65 to D50.
        b.text("sf32");
        b.u32(0);
        for (double v : {1.047882, 0.022918, -0.050217, 0.029586, 0.990478, -0.017075, -0.009247, 0.015075, 0.751678})
            b.fixed(v);
    });
    const auto red = block([](ProfileBuilder& b) { b.xyz(0.436066, 0.222488, 0.013916); });
    const auto green = block([](ProfileBuilder& b) { b.xyz(0.385147, 0.716873, 0.097076); });
    const auto blue = block([](ProfileBuilder& b) { b.xyz(0.143066, 0.060608, 0.714096); });
    const auto curve = block([](ProfileBuilder& b) {
        // The sRGB curve: Y = (aX + b)^g above d, cX below.
        b.text("para");
        b.u32(0);
        b.u16(3);
        b.u16(0);
        for (double v : {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}) b.fixed(v);
    });
    const auto chrm = block([](ProfileBuilder& b) {
        b.text("chrm");
        b.u32(0);
        b.u16(3);
        b.u16(1);  // ITU-R BT.709 phosphors
        for (double v : {0.64, 0.33, 0.30, 0.60, 0.15, 0.06}) b.u32(static_cast<std::uint32_t>(std::lround(v * 65536.0)));
    });
    const Tag tags[] = {{"desc", desc}, {"cprt", cprt}, {"wtpt", wtpt}, {"chad", chad}, {"rXYZ", red}, {"gXYZ", green},
                        {"bXYZ", blue}, {"rTRC", curve}, {"gTRC", curve}, {"bTRC", curve}, {"chrm", chrm}};
    constexpr std::size_t kTagCount = std::size(tags);
    std::vector<std::uint32_t> offsets(blocks.size());
    std::uint32_t at = 128 + 4 + 12 * kTagCount;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        offsets[i] = at;
        at += static_cast<std::uint32_t>(blocks[i].size());
    }
    ProfileBuilder p;
    p.u32(at);
    p.text("lcms");
    p.u32(0x04400000);
    p.text("mntrRGB XYZ ");
    for (std::uint16_t v : std::initializer_list<std::uint16_t>{2024, 1, 1, 0, 0, 0}) p.u16(v);
    p.text("acsp");
    for (int i = 0; i < 7; ++i) p.u32(0);  // platform, flags, manufacturer, model, attributes, intent
    p.fixed(0.9642);
    p.fixed(1.0);
    p.fixed(0.8249);
    p.text("lcms");
    while (p.bytes().size() < 128) p.u8(0);
    p.u32(kTagCount);
    for (const auto& tag : tags) {
        p.text(tag.signature);
        p.u32(offsets[tag.data]);
        p.u32(static_cast<std::uint32_t>(blocks[tag.data].size()));
    }
    for (const auto& data : blocks) p.bytes().insert(p.bytes().end(), data.begin(), data.end());
    return std::move(p.bytes());
}

}  // namespace

Result<IccProfileSummary> validate_icc_profile(std::span<const std::uint8_t> profile) {
    if (profile.size() < 132 || profile.size() > kMaxIccBytes)
        return core::Error::bad_input({"ICC配置长度须在132字节至4MiB之间", "ICC profile length must be between 132 bytes and 4 MiB"});
    const std::uint8_t major = profile[8];
    if (load_be32(profile, 0) != profile.size() || (major != 2 && major != 4) || std::memcmp(profile.data() + 36, "acsp", 4) != 0)
        return invalid_profile();
    if (major == 4 && profile.size() % 4 != 0) return invalid_profile();
    const std::uint32_t count = load_be32(profile, 128);
    if (count > 4096 || 132 + std::uint64_t{count} * 12 > profile.size()) return invalid_profile();
    struct Range {
        std::uint32_t signature, offset, size;
    };
    std::vector<Range> ranges;
    ranges.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = 132 + std::size_t{i} * 12;
        const Range range{load_be32(profile, entry), load_be32(profile, entry + 4), load_be32(profile, entry + 8)};
        if (std::uint64_t{range.offset} + range.size > profile.size() || range.offset < 132) return invalid_profile();
        for (const auto& other : ranges) {
            if (other.signature == range.signature) return invalid_profile();
            const bool same = other.offset == range.offset && other.size == range.size;
            const bool apart = std::uint64_t{other.offset} + other.size <= range.offset ||
                               std::uint64_t{range.offset} + range.size <= other.offset;
            if (!same && !apart) return invalid_profile();
        }
        ranges.push_back(range);
    }
    return IccProfileSummary{static_cast<std::uint32_t>(profile.size()), signature_at(profile, 12),
                             signature_at(profile, 16), signature_at(profile, 20), count, major};
}

const std::vector<std::uint8_t>& builtin_srgb_profile() {
    static const std::vector<std::uint8_t> profile = make_builtin_srgb();
    return profile;
}

}  // namespace brivanta::image
