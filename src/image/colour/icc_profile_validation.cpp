/*
 * Checks the structure of an ICC profile held in memory and returns a summary of its header,
 * without changing the bytes. The size and header checks run first, because the later fixed-offset
 * reads depend on them; then the tag directory is walked and check_tag turns its entries into
 * TagSummary records. Those records are sorted twice, by signature to find duplicates and then by
 * position to find overlaps. The first refusal ends the work as a bad-input error.
 */
#include "image/colour/icc_profile_validation.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "image/codecs/decoder.hpp"

namespace brivanta::image {

namespace {

using core::Error;

constexpr std::uint64_t kMaxProfileBytes = 4'194'304;
constexpr std::uint32_t kMaxTagCount = 4096;
constexpr std::size_t kTagEntryBytes = 12;

Error invalid(const char* zh, const char* en) { return Error::bad_input({zh, en}); }

// One tag while the profile is checked: its signature, its data's type signature and its range.
struct TagSummary {
    std::uint32_t signature = 0;
    std::uint32_t type = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

std::array<char, 4> signature_at(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::array<char, 4> out{};
    std::memcpy(out.data(), bytes.data() + at, 4);
    return out;
}

// The checks of one directory entry, in the order the format's rules are listed.
core::Result<TagSummary> check_tag(std::span<const std::uint8_t> profile, std::size_t entry,
                                   std::uint64_t table_end, bool version_4) {
    const std::uint32_t offset = read_be32(profile, entry + 4);
    const std::uint32_t size = read_be32(profile, entry + 8);
    // The sum is taken in 64 bits: offset 0xfffffff0 with size 0x20 gives 0x100000010 and is
    // refused, where 32 bits would wrap to 0x10 and pass the range test.
    const std::uint64_t end = std::uint64_t{offset} + size;
    if (end > 0xffff'ffffULL || end > profile.size())
        return invalid("ICC标签超出配置范围", "ICC tag exceeds the profile range");
    // At least 8 bytes are required so that the type signature and the reserved word at offset + 4
    // lie inside the tag, which the reads below rely on.
    if (size < 8 || offset % 4 != 0 || offset < table_end)
        return invalid("ICC标签位置、对齐或类型头无效",
                       "Invalid ICC tag offset, alignment or type header");
    if (read_be32(profile, offset + 4) != 0)
        return invalid("ICC标签类型头保留字节非零", "ICC tag type reserved bytes are nonzero");
    if (version_4) {
        // Rounds up to a multiple of four: an end of 205 gives 208, so bytes 205 to 207 must be
        // zero, while an end of 208 has no padding to check.
        const std::uint64_t padded = (end + 3) / 4 * 4;
        if (end >= 0xffff'fffdULL || padded > profile.size())
            return invalid("ICC标签补齐字节被截断", "Truncated ICC tag padding");
        for (std::uint64_t at = end; at < padded; ++at) {
            if (profile[at] != 0) return invalid("ICC标签补齐字节非零", "ICC tag padding is nonzero");
        }
    }
    return TagSummary{read_be32(profile, entry), read_be32(profile, offset), offset, size};
}

} // namespace

core::Result<IccSummary> validate_icc_profile(std::span<const std::uint8_t> profile) {
    if (profile.size() < kMinIccProfileBytes || profile.size() > kMaxProfileBytes)
        return invalid("ICC配置长度须在132字节至4MiB之间",
                       "ICC profile length must be between 132 bytes and 4 MiB");
    if (read_be32(profile, 0) != profile.size())
        return invalid("ICC声明长度与数据不一致", "ICC declared length does not match its data");
    const std::uint8_t major = profile[8];
    if ((major != 2 && major != 4) || std::memcmp(profile.data() + 36, "acsp", 4) != 0)
        return invalid("ICC版本或文件签名不受支持", "Unsupported ICC version or file signature");
    const bool version_4 = major == 4;
    if (version_4 && profile.size() % 4 != 0)
        return invalid("ICC v4总长度未按四字节对齐", "ICC v4 total length is not four-byte aligned");
    const std::uint32_t count = read_be32(profile, kIccHeaderBytes);
    if (count > kMaxTagCount) return invalid("ICC标签数超过4096上限", "ICC tag count exceeds the 4096 limit");
    // The directory begins after the 4-byte count, so 9 tags end it at 132 + 108 = 240. Once this
    // fits in the profile, check_tag can read 12 bytes for any index below the count.
    const std::uint64_t table_end = kMinIccProfileBytes + std::uint64_t{kTagEntryBytes} * count;
    if (table_end > profile.size()) return invalid("ICC标签表被截断", "Truncated ICC tag table");
    std::vector<TagSummary> tags;
    try {
        tags.reserve(count);
    } catch (const std::bad_alloc&) {
        return invalid("ICC标签摘要分配失败", "ICC tag summary allocation failed");
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        BRIVANTA_TRY(const TagSummary tag,
                     check_tag(profile, kMinIccProfileBytes + kTagEntryBytes * i, table_end,
                               version_4));
        tags.push_back(tag);
    }
    std::sort(tags.begin(), tags.end(),
              [](const TagSummary& a, const TagSummary& b) { return a.signature < b.signature; });
    for (std::size_t i = 1; i < tags.size(); ++i) {
        if (tags[i - 1].signature == tags[i].signature)
            return invalid("ICC标签签名重复", "Duplicate ICC tag signature");
    }
    std::sort(tags.begin(), tags.end(), [](const TagSummary& a, const TagSummary& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.size < b.size;
    });
    // Comparing neighbours is enough, since an accepted pair is either the same range or in order
    // without overlap. Two tags at 240 with 100 bytes share data and pass; a tag at 300 after
    // them, or one at 240 with 60 bytes, is refused.
    for (std::size_t i = 1; i < tags.size(); ++i) {
        const TagSummary& a = tags[i - 1];
        const TagSummary& b = tags[i];
        const bool shared = a.offset == b.offset && a.size == b.size;
        if (!shared && b.offset < std::uint64_t{a.offset} + a.size)
            return invalid("ICC标签数据部分重叠", "ICC tag data partially overlap");
    }
    return IccSummary{read_be32(profile, 0),       signature_at(profile, 12),
                      signature_at(profile, 16),   signature_at(profile, 20),
                      count,                       major};
}

} // namespace brivanta::image
