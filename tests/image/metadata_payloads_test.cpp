/*
 * Checks the readers of EXIF and ICC payloads, and the CRC and copy helpers, on bytes built in
 * memory. The inputs are mostly valid payloads with one field, length or checksum altered, often
 * in pairs just inside and just past a limit. The two formats treat faults differently: a bad
 * first EXIF directory is an error, whereas a bad ICC profile is a successful read whose status
 * says what is wrong. Cancellation is an error for both.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "image/decode/metadata_payloads.hpp"
#include "image/metadata_test_bytes.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ExifEntry;
using testing::exif_tiff;

constexpr const char* kInvalidDirectory = "Invalid first EXIF directory";

// A PNG chunk's CRC covers the type and the data but not the length. The inner call's result seeds
// the outer one, which gives the CRC of the two joined.
std::uint32_t iccp_crc(const Bytes& data) {
    const std::uint8_t type[] = {'i', 'C', 'C', 'P'};
    return static_cast<std::uint32_t>(
        crc32(crc32(0, type, 4), data.data(), static_cast<uInt>(data.size())));
}

// The local source is gone when the caller uses the token, so the cancelled state has to outlive
// its source.
core::CancelToken cancelled() {
    core::CancelSource source;
    source.cancel_and_drop();
    return source;
}

TEST(ExifOrientation, ReadsTheFirstDirectoryOrRefusesIt) {
    const ExifEntry width{256, 4, 1, 640};
    const ExifEntry six{274, 3, 1, 6};
    Bytes version_43 = exif_tiff({six});
    // Bytes 0 and 1 are the byte-order mark; byte 2 is the low byte of the little-endian number
    // 42.
    version_43[2] = 43;
    Bytes mixed_mark = exif_tiff({six});
    mixed_mark[1] = 'I';
    mixed_mark[0] = 'M';
    // Orientation sits in the last of the 256 entries, so the expected value is found only if the
    // whole directory is read.
    std::vector<ExifEntry> full(256, width);
    full.back() = six;
    std::vector<ExifEntry> too_many(257, width);
    Bytes cut_directory = exif_tiff({width, six});
    // 8 header bytes, 2 for the count, 2 × 12 for the entries and 4 for the pointer make 38; 37
    // remain.
    cut_directory.resize(cut_directory.size() - 1); // the next-directory pointer is short
    struct Case {
        const char* name;
        Bytes tiff;
        std::optional<ImageOrientation> expected; // none: refused
    };
    // A directory without the tag succeeds with NotRead, which is not the same as a refusal. In
    // "value outside the block" the 100 bytes from offset 26 would end at 126 in a block of 38.
    // The seven-byte block is one short of a TIFF header.
    const Case cases[] = {
        {"little-endian 6", exif_tiff({width, six}), ImageOrientation::Rotate90Clockwise},
        {"big-endian 3", exif_tiff({{274, 3, 1, 3}}, true), ImageOrientation::Rotate180},
        {"no orientation", exif_tiff({width}), ImageOrientation::NotRead},
        {"256 entries", exif_tiff(full), ImageOrientation::Rotate90Clockwise},
        {"257 entries", exif_tiff(too_many), std::nullopt},
        {"version 43", version_43, std::nullopt},
        {"MI mark", mixed_mark, std::nullopt},
        {"orientation as LONG", exif_tiff({{274, 4, 1, 6}}), std::nullopt},
        {"orientation count 2", exif_tiff({{274, 3, 2, 6}}), std::nullopt},
        {"orientation 0", exif_tiff({{274, 3, 1, 0}}), std::nullopt},
        {"orientation 9", exif_tiff({{274, 3, 1, 9}}), std::nullopt},
        {"orientation twice", exif_tiff({six, six}), std::nullopt},
        {"unknown tag of type 14", exif_tiff({{999, 14, 1, 0}, six}), std::nullopt},
        {"value outside the block", exif_tiff({{270, 2, 100, 26}, six}), std::nullopt},
        {"directory cut short", cut_directory, std::nullopt},
        {"seven bytes", Bytes{'I', 'I', 42, 0, 8, 0, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = read_exif_orientation(c.tiff, {});
        if (c.expected) {
            ASSERT_TRUE(read) << read.error().message().en;
            EXPECT_EQ(*read, *c.expected);
        } else {
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error().message().en, kInvalidDirectory);
            EXPECT_EQ(read.error().message().zh, "EXIF首目录无效");
        }
    }
}

TEST(ExifPayload, DropsThePrefixAndKeepsItsLimits) {
    const auto payload = testing::exif_payload_with_orientation(8);
    const auto facts = record_exif_payload(false, payload, {});
    ASSERT_TRUE(facts) << facts.error().message().en;
    EXPECT_EQ(facts->orientation, ImageOrientation::Rotate90CounterClockwise);
    EXPECT_EQ(facts->full_length, payload.size());
    // The six bytes are "Exif" and two NULs. With one entry the TIFF block is 8 + 2 + 12 + 4 = 26
    // bytes and the payload 32.
    EXPECT_EQ(facts->tiff_length, payload.size() - 6);

    // The first argument says that an EXIF payload was already recorded; a second is refused even
    // when it is valid.
    EXPECT_EQ(record_exif_payload(true, payload, {}).error().message().en,
              "Duplicate EXIF metadata");
    Bytes largest = payload;
    // The 256 KiB limit applies to the payload with its prefix: 262,144 bytes pass and one more is
    // refused.
    largest.resize(262'144); // padding after the directory is allowed
    EXPECT_TRUE(record_exif_payload(false, largest, {}));
    largest.push_back(0);
    EXPECT_EQ(record_exif_payload(false, largest, {}).error().message().en,
              "EXIF exceeds the 256 KiB limit");
    const auto stopped = record_exif_payload(false, payload, cancelled());
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().kind(), core::ErrorKind::cancelled);
    EXPECT_EQ(stopped.error().message().en, "Image metadata reading canceled");
}

// The payload's supported fields travel with its facts; a fault only the extraction sees (an Exif
// IFD pointer to offset 4) becomes the result's reason, not a refusal of the container.
TEST(ExifPayload, ExtractsTheSupportedFields) {
    const auto with = [](std::vector<testing::ExifEntry> entries) {
        Bytes payload = {'E', 'x', 'i', 'f', 0, 0};
        const auto tiff = testing::exif_tiff(entries);
        payload.insert(payload.end(), tiff.begin(), tiff.end());
        return payload;
    };
    // An ASCII value of three bytes fits in the entry itself. 0x6241 is stored little-endian as 41
    // 62 00 00, which reads "Ab" and a NUL.
    const auto kept = record_exif_payload(false, with({{271, 2, 3, 0x6241}, {274, 3, 1, 6}}), {});
    ASSERT_TRUE(kept) << kept.error().message().en;
    EXPECT_EQ(kept->orientation, ImageOrientation::Rotate90Clockwise);
    ASSERT_TRUE(kept->supported) << kept->supported.error().message().en;
    // Two entries go in and one comes out: the orientation is reported through its own field, not
    // in this list.
    ASSERT_EQ(kept->supported->ifd0.size(), 1u);
    EXPECT_EQ(kept->supported->ifd0[0].value, (Bytes{'A', 'b', 0}));

    const auto reason = record_exif_payload(false, with({{274, 3, 1, 1}, {34665, 4, 1, 4}}), {});
    ASSERT_TRUE(reason) << reason.error().message().en;
    ASSERT_FALSE(reason->supported);
    EXPECT_EQ(reason->supported.error().message().en, "Invalid EXIF directory or data range");
}

TEST(IccpChunk, ReadsTheProfileOrReportsItsStatus) {
    const Bytes profile(1000, 0x5a);
    const Bytes name_79 = testing::iccp_data(std::string(79, 'n'), profile);
    const Bytes name_80 = testing::iccp_data(std::string(80, 'n'), profile);
    const Bytes empty_name = testing::iccp_data("", profile);
    Bytes method_1 = testing::iccp_data("p", profile);
    // The name "p" and its NUL take indices 0 and 1, so index 2 is the compression method.
    method_1[2] = 1;
    Bytes trailing = testing::iccp_data("p", profile);
    trailing.push_back(0);
    Bytes broken = testing::iccp_data("p", profile);
    // Six bytes remove the four-byte zlib checksum and the last two bytes of compressed data.
    broken.resize(broken.size() - 6);
    const Bytes exactly_4mib = testing::iccp_data("p", Bytes(4'194'304, 1));
    const Bytes one_more = testing::iccp_data("p", Bytes(4'194'305, 1));
    // `data` is a reference, so the multi-megabyte inputs are not copied; the vectors above must
    // outlive the table.
    struct Case {
        const char* name;
        const Bytes& data;
        IccReadStatus status;
        std::uint64_t length;
    };
    const Case cases[] = {
        {"79-byte name", name_79, IccReadStatus::Present, 1000},
        {"80-byte name", name_80, IccReadStatus::Malformed, 0},
        {"empty name", empty_name, IccReadStatus::Malformed, 0},
        {"compression method 1", method_1, IccReadStatus::Malformed, 0},
        {"bytes after the stream", trailing, IccReadStatus::Malformed, 0},
        {"stream cut short", broken, IccReadStatus::Malformed, 0},
        {"inflates to exactly 4 MiB", exactly_4mib, IccReadStatus::Present, 4'194'304},
        {"inflates one byte past 4 MiB", one_more, IccReadStatus::TooLarge, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The CRC is computed from the altered data and so matches; each status comes from the
        // contents alone.
        const auto read = read_iccp_chunk(c.data, iccp_crc(c.data), {});
        ASSERT_TRUE(read) << read.error().message().en;
        EXPECT_EQ(read->status, c.status);
        // The chunk's own length is reported even when the profile is rejected, whereas the
        // profile length is then 0.
        EXPECT_EQ(read->chunk_data_length, c.data.size());
        EXPECT_EQ(read->profile_found, c.status == IccReadStatus::Present);
        EXPECT_EQ(read->profile_length, c.length);
        EXPECT_EQ(read->profile.has_value(), c.status == IccReadStatus::Present);
        if (read->profile) {
            EXPECT_EQ(read->profile->size(), c.length);
        }
    }
    // Flipping one bit of the CRC turns a chunk accepted above into a malformed one.
    const auto wrong_crc = read_iccp_chunk(name_79, iccp_crc(name_79) ^ 1, {});
    ASSERT_TRUE(wrong_crc);
    EXPECT_EQ(wrong_crc->status, IccReadStatus::Malformed);
    EXPECT_FALSE(wrong_crc->profile);

    // One byte past 8 MiB of chunk data is an error, unlike a profile that inflates too far, which
    // is a status.
    const Bytes above_8mib(8'388'609, 0);
    EXPECT_EQ(read_iccp_chunk(above_8mib, 0, {}).error().message().en,
              "Image metadata exceeds the 8 MiB limit");
    EXPECT_EQ(read_iccp_chunk(name_79, iccp_crc(name_79), cancelled()).error().kind(),
              core::ErrorKind::cancelled);
}

TEST(MetadataCrc, MatchesZlibAcrossRangesAndSteps) {
    Bytes large(200'000);
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 31);
    const Bytes head = {'t', 'y', 'p', 'e'};
    Bytes joined = head;
    joined.insert(joined.end(), large.begin(), large.end());
    // The two ranges are passed separately and must give the CRC of their bytes joined in that
    // order.
    const auto crc = crc32_chunks({head, large}, {});
    ASSERT_TRUE(crc);
    EXPECT_EQ(*crc, crc32(0, joined.data(), static_cast<uInt>(joined.size())));
    const auto copy = copy_icc_bytes(large, {});
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, large);
    // The copy must hold no spare capacity, not merely the right bytes.
    EXPECT_EQ(copy->capacity(), large.size());
}

} // namespace
} // namespace brivanta::image
