/*
 * Builds EXIF blocks byte by byte and checks which fields the extraction keeps, drops or refuses.
 * Field describes one directory entry, Order writes numbers in either byte order, and exif_block
 * lays out the header, the directories and the long values with matching offsets. The tests draw a
 * line between a bad value, which costs that field alone, and a bad directory, which fails the
 * whole block. Later tests pass the kept set through the export rebuild and attach it to the
 * export facts.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cancel_token.hpp"
#include "image/metadata/exif_export.hpp"
#include "image/metadata/exif_extract.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// TIFF type codes as they are written into the entries.
constexpr std::uint16_t kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kSRational = 10,
                        kUndefined = 7;

// One entry as written: its value bytes already in the block's byte order.
struct Field {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    Bytes value;
};

// The block's byte order. The helpers must use the same order as the exif_block call that receives
// their values, since value bytes are copied as they are.
struct Order {
    bool big;
    // Takes 32 bits so that u32 can pass its halves straight in; the casts keep the low 16. The
    // value 0x0102 is written as 01 02 in big-endian order and as 02 01 in little-endian order.
    void u16(Bytes& out, std::uint32_t v) const {
        if (big) out.insert(out.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
        else out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    }
    void u32(Bytes& out, std::uint32_t v) const {
        if (big) {
            u16(out, v >> 16);
            u16(out, v & 0xffff);
        } else {
            u16(out, v & 0xffff);
            u16(out, v >> 16);
        }
    }
    Bytes short_value(std::uint16_t v) const {
        Bytes out;
        u16(out, v);
        return out;
    }
    // A rational is two 32-bit numbers, numerator first, so it takes 8 bytes and is stored outside
    // the entry. Signed values are passed as their bit pattern: 0xffffffff stands for -1.
    Bytes fraction(std::uint32_t numerator, std::uint32_t denominator) const {
        Bytes out;
        u32(out, numerator);
        u32(out, denominator);
        return out;
    }
};

// The closing zero byte is part of the value and of the count, so "Canon" has count 6 and an empty
// text has count 1.
Field text(std::uint16_t tag, const std::string& value) {
    Bytes bytes(value.begin(), value.end());
    bytes.push_back(0);
    return {tag, kAscii, static_cast<std::uint32_t>(bytes.size()), bytes};
}

// "II"/"MM", IFD0 at 8 (with the Exif IFD pointer added when `exif` has entries), the Exif IFD
// after it, then the values longer than four bytes. `next` is IFD0's next-directory offset.
Bytes exif_block(std::vector<Field> ifd0, const std::vector<Field>& exif, Order order,
                 std::uint32_t next = 0) {
    // A directory is a 2-byte count, 12 bytes for each entry and a 4-byte next offset. One entry
    // and no Exif IFD give 18 bytes, so whatever follows IFD0 starts at 8 + 18 = 26. The pointer
    // entry has to be counted here, before it is added, because its own value depends on this
    // size.
    const std::size_t ifd0_size = 2 + 12 * (ifd0.size() + (exif.empty() ? 0 : 1)) + 4;
    const std::uint32_t exif_at = static_cast<std::uint32_t>(8 + ifd0_size);
    if (!exif.empty()) {
        Bytes pointer;
        order.u32(pointer, exif_at);
        // The vector was taken by value, so the caller's list does not grow. The pointer goes last
        // whatever its tag, so the entries are not necessarily in ascending order.
        ifd0.push_back({34665, kLong, 1, pointer});
    }
    // Offsets count from the start of the block. The long values begin after the last directory,
    // so this position must be known before an entry is written.
    std::size_t data_at = exif_at + (exif.empty() ? 0 : 2 + 12 * exif.size() + 4);
    Bytes out = order.big ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
    order.u16(out, 42);
    order.u32(out, 8);
    Bytes data;
    // Both calls append to the same `data`, so the values of the Exif IFD follow those of IFD0 and
    // the offsets run on without overlap.
    const auto directory = [&](const std::vector<Field>& fields, std::uint32_t next_offset) {
        order.u16(out, static_cast<std::uint16_t>(fields.size()));
        for (const Field& f : fields) {
            order.u16(out, f.tag);
            order.u16(out, f.type);
            order.u32(out, f.count);
            // Values of up to four bytes sit in the entry itself, left-aligned and filled up with
            // zeros; a short in big-endian order therefore takes the first two bytes.
            if (f.value.size() <= 4) {
                Bytes inline_value = f.value;
                inline_value.resize(4, 0);
                out.insert(out.end(), inline_value.begin(), inline_value.end());
            } else {
                // The offset is taken before the value is appended; in the other order it would
                // point past the value.
                order.u32(out, static_cast<std::uint32_t>(data_at + data.size()));
                data.insert(data.end(), f.value.begin(), f.value.end());
            }
        }
        order.u32(out, next_offset);
    };
    // IFD0 has to be written first, because exif_at was computed on the assumption that the Exif
    // IFD comes right behind it.
    directory(ifd0, next);
    if (!exif.empty()) directory(exif, 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Keeps the order of the fields, so comparing two results checks the sequence as well as the set.
std::vector<std::uint16_t> tags(const std::vector<ExifField>& fields) {
    std::vector<std::uint16_t> out;
    for (const ExifField& f : fields)
        out.push_back(f.tag);
    return out;
}

TEST(ExifExtract, KeepsWhitelistedFieldsLittleEndianAndFlagsTheRest) {
    for (const bool big : {false, true}) {
        const Order o{big};
        // The GPS pointer holds offset 0, which is the block header and no directory. The
        // extraction still succeeds and sets gps_seen, so the entry's presence is enough.
        Bytes gps;
        o.u32(gps, 0);
        const Bytes block = exif_block(
            {text(271, "Canon"), text(272, "EOS R5"), {34853, kLong, 1, gps}},
            {{33434, kRational, 1, o.fraction(1, 200)},
             {34855, kShort, 1, o.short_value(100)},
             text(36867, "2024:02:29 12:00:00"),
             text(36881, "+08:00"),
             text(37521, "123"),
             {37500, kUndefined, 6, Bytes(6, 1)}},
            o);
        const auto summary = extract_supported_exif(block, core::CancelToken{});
        ASSERT_TRUE(summary) << summary.error().message().en;
        EXPECT_EQ(tags(summary->ifd0), (std::vector<std::uint16_t>{271, 272}));
        EXPECT_EQ(tags(summary->exif), (std::vector<std::uint16_t>{33434, 34855, 36867, 36881, 37521}));
        // 1/200 comes out as the same little-endian bytes for both source orders, so the code that
        // uses a summary need not know how the block was written.
        EXPECT_EQ(summary->exif[0].value, (Bytes{1, 0, 0, 0, 200, 0, 0, 0})) << big;
        EXPECT_EQ(summary->exif[1].value, (Bytes{100, 0})) << big;
        EXPECT_EQ(summary->kept, 7);
        EXPECT_EQ(summary->not_kept, 3); // the GPS and Exif pointers, the maker note
        EXPECT_TRUE(summary->gps_seen);
        EXPECT_TRUE(summary->vendor_seen);
        EXPECT_FALSE(summary->thumbnail_seen);
    }
}

// Each value check, as the field kept (true) or dropped.
TEST(ExifExtract, ChecksEachValue) {
    const Order o{false};
    // A case marked false loses exactly one field. The bias is -1/3, its numerator being the bits
    // of -1. The signed exposure time has a sensible value, 1/50, and fails for its type. In the
    // last case the date is valid and stays, while the time offset is dropped.
    const struct {
        const char* name;
        std::vector<Field> ifd0;
        std::vector<Field> exif;
        bool kept;
    } cases[] = {
        {"leap day", {}, {text(36867, "2024:02:29 12:00:00")}, true},
        {"not a leap year", {}, {text(36867, "2023:02:29 12:00:00")}, false},
        {"month 13", {}, {text(36867, "2024:13:01 00:00:00")}, false},
        {"year 0", {}, {text(36867, "0000:01:01 00:00:00")}, false},
        {"byte 0x80 in Make", {text(271, "Can\x80n")}, {}, false},
        {"rights of two parts", {{33432, kAscii, 6, Bytes{'A', 'B', 0, 'C', 'D', 0}}}, {}, true},
        {"rights of three parts", {{33432, kAscii, 6, Bytes{'A', 0, 'B', 0, 'C', 0}}}, {}, false},
        {"exposure over 0", {}, {{33434, kRational, 1, o.fraction(1, 0)}}, false},
        {"signed exposure time", {}, {{33434, kSRational, 1, o.fraction(1, 50)}}, false},
        {"bias", {}, {{37380, kSRational, 1, o.fraction(0xffffffff, 3)}}, true},
        {"empty text", {text(270, "")}, {}, true},
        {"offset hour 24", {}, {text(36867, "2024:01:01 00:00:00"), text(36881, "+24:00")}, false},
    };
    for (const auto& c : cases) {
        const auto summary = extract_supported_exif(exif_block(c.ifd0, c.exif, o), core::CancelToken{});
        // A bad value must not fail the block; the remaining fields are still returned.
        ASSERT_TRUE(summary) << c.name;
        const std::size_t kept = summary->ifd0.size() + summary->exif.size();
        // Counts the fields listed in the case, without the pointer that exif_block adds. For
        // "offset hour 24" that is 0 + 2 - 1 = 1.
        const std::size_t expected_kept = c.ifd0.size() + c.exif.size() - (c.kept ? 0 : 1);
        EXPECT_EQ(kept, expected_kept) << c.name;
    }
    // Without the original date and time, its sub-seconds and time offset go too.
    const auto orphans = extract_supported_exif(
        exif_block({}, {text(36867, "2023:02:29 12:00:00"), text(36881, "+08:00"), text(37521, "12")}, o),
        core::CancelToken{});
    ASSERT_TRUE(orphans);
    EXPECT_TRUE(orphans->exif.empty());
    EXPECT_EQ(orphans->kept, 0);
    // The three date fields and the Exif pointer in IFD0.
    EXPECT_EQ(orphans->not_kept, 4);
}

TEST(ExifExtract, RefusesMalformedDirectories) {
    const Order o{false};
    const Bytes good = exif_block({text(271, "Canon")}, {}, o);
    // Bytes 4 to 7 hold the offset of IFD0, lowest byte first. Changing 8 to 4 makes the directory
    // start inside the header.
    Bytes ifd0_at_4 = good;
    ifd0_at_4[4] = 4;
    std::vector<Field> many;
    // The tags run from 1000 to 1256 without repeating, so the count is what gets refused and not
    // a duplicate.
    for (std::uint16_t i = 0; i < 257; ++i)
        many.push_back({static_cast<std::uint16_t>(1000 + i), kShort, 1, o.short_value(1)});
    // One byte above 256 KiB. The directory at the front stays valid, so the length alone is at
    // fault.
    Bytes huge = good;
    huge.resize(262'145, 0);
    const struct {
        const char* name;
        Bytes block;
        std::string message;
    } cases[] = {
        {"7 bytes", Bytes(good.begin(), good.begin() + 7), "Invalid EXIF directory or data range"},
        {"262,145 bytes", huge, "Invalid EXIF directory or data range"},
        {"IFD0 at 4", ifd0_at_4, "Invalid EXIF directory or data range"},
        {"257 entries", exif_block(many, {}, o), "EXIF directory exceeds 256 tags"},
        {"duplicate tag", exif_block({text(271, "A"), text(271, "B")}, {}, o),
         "Duplicate EXIF directory tag"},
        {"unknown type", exif_block({{271, 14, 1, Bytes{0}}}, {}, o),
         "Invalid EXIF directory or data range"},
    };
    for (const auto& c : cases) {
        const auto summary = extract_supported_exif(c.block, core::CancelToken{});
        ASSERT_FALSE(summary) << c.name;
        EXPECT_EQ(summary.error().message().en, c.message) << c.name;
    }
    // A second directory is a thumbnail: flagged, never read.
    const auto thumbnail =
        extract_supported_exif(exif_block({text(271, "Canon")}, {}, o, 8 + 2 + 12 + 4), core::CancelToken{});
    // The next offset is 26, where the text "Canon" is stored. Read as a directory, its first two
    // bytes would announce 24,899 entries, so success here shows that the offset was not followed.
    ASSERT_TRUE(thumbnail);
    EXPECT_TRUE(thumbnail->thumbnail_seen);

    // The block is the valid one, so the error can come only from the cancel.
    core::CancelSource cancel;
    cancel.cancel_and_drop();
    EXPECT_EQ(extract_supported_exif(good, cancel).error().message().en, "EXIF processing canceled");
}

// What the extraction keeps, rebuilt for an export and read again, is the same set.
TEST(ExifExtract, RebuiltBlocksReadBackTheSameFields) {
    // Big-endian input makes the round trip cover the conversion to little-endian values as well.
    const Order o{true};
    const Bytes block = exif_block({text(270, "A long description of the picture"), text(271, "Canon")},
                                   {{33437, kRational, 1, o.fraction(28, 10)},
                                    text(36867, "2024:02:29 12:00:00"),
                                    {37385, kShort, 1, o.short_value(16)}},
                                   o);
    const auto summary = extract_supported_exif(block, core::CancelToken{});
    ASSERT_TRUE(summary);
    const auto rebuilt = rebuild_exif_for_export(*summary, 640, 480, true, core::CancelToken{});
    ASSERT_TRUE(rebuilt) << rebuilt.error().message().en;
    const auto again = extract_supported_exif(*rebuilt, core::CancelToken{});
    ASSERT_TRUE(again) << again.error().message().en;
    ASSERT_EQ(tags(again->ifd0), tags(summary->ifd0));
    ASSERT_EQ(tags(again->exif), tags(summary->exif));
    // The tag lists were asserted equal above, so both vectors have the same length and the index
    // is valid in each. Values are compared in their little-endian form, whatever byte order the
    // rebuilt block uses.
    for (std::size_t i = 0; i < summary->exif.size(); ++i)
        EXPECT_EQ(again->exif[i].value, summary->exif[i].value) << i;
    // Orientation, the pointer, ExifVersion, ColorSpace and the two dimensions are not kept.
    EXPECT_EQ(again->not_kept, 6);
}

TEST(ExifExtract, AttachesASetOrTheReasonItCannotBeKept) {
    const Order o{false};
    ExportSourceFacts facts;
    attach_supported_exif(facts, extract_supported_exif(exif_block({text(271, "Canon")}, {}, o),
                                                        core::CancelToken{}));
    ASSERT_TRUE(facts.exif_summary);
    EXPECT_FALSE(facts.exif_unavailable);
    // The estimate uses capacity, not size, and so counts the memory held: 32 bytes for each field
    // slot plus the value's own buffer.
    EXPECT_EQ(estimate_exif_summary_bytes(*facts.exif_summary),
              facts.exif_summary->ifd0.capacity() * 32 + facts.exif_summary->ifd0[0].value.capacity());

    // The same facts are used again, so this also checks that a failure removes the summary
    // attached before.
    attach_supported_exif(facts, extract_supported_exif(Bytes(7, 0), core::CancelToken{}));
    EXPECT_FALSE(facts.exif_summary);
    ASSERT_TRUE(facts.exif_unavailable);
    EXPECT_EQ(facts.exif_unavailable->en, "Invalid EXIF directory or data range");

    // 8,200 fields at 32 bytes are 262,400 bytes, above the 262,144 of 256 KiB although their
    // values are empty. A set that was extracted without error can thus still be turned down when
    // it is attached, and its reason replaces the earlier one.
    ExifSummary large;
    large.ifd0.resize(8'200);
    attach_supported_exif(facts, large);
    EXPECT_FALSE(facts.exif_summary);
    EXPECT_EQ(facts.exif_unavailable->en, "Supported EXIF exceeds 256 KiB");
}

} // namespace
} // namespace brivanta::image
