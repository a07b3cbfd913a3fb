/*
 * Builds PNG, JPEG and WebP files with metadata placed by hand and checks what
 * read_container_metadata makes of them: the facts, the extracted ICC profile and the edits that
 * cut metadata out of the bytes a decoder reads. The helpers assemble segments and chunks byte by
 * byte, and viewed applies the edits so that the result can be compared with the file before the
 * metadata was added. Broken structure and broken EXIF fail the read, while a broken ICC profile
 * is only recorded in the facts. The last tests decode whole files and bound the allocations for
 * oversized profiles.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/allocation_probe.hpp"
#include "image/byte_writer.hpp"
#include "image/colour_test_profiles.hpp"
#include "image/decode/container_metadata.hpp"
#include "image/decode_support.hpp"
#include "image/jpeg/encoder.hpp"
#include "image/metadata_test_bytes.hpp"
#include "image/webp/lossless_encoder.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::png_chunk;

constexpr const char* kRangeError = "Invalid image container metadata range";

// The bytes a decoder reads: the file with the walk's edits applied.
Bytes viewed(const Bytes& file, const std::vector<ViewEdit>& edits) {
    // Here at is the position in the file just past the last edit. An edit at offset 10 with
    // length 4 and no replacement copies bytes 0 to 9, skips 10 to 13 and continues at 14.
    Bytes out;
    std::uint64_t at = 0;
    for (const ViewEdit& edit : edits) {
        // Edits must be sorted by offset and must not overlap. GoogleTest's fatal assertions need
        // a function returning void, so this one reports without returning.
        EXPECT_GE(edit.offset, at) << "edits out of order";
        out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                   file.begin() + static_cast<std::ptrdiff_t>(edit.offset));
        out.insert(out.end(), edit.replacement.begin(), edit.replacement.end());
        // Advances by the length removed from the file, not by the size of the replacement, which
        // may differ.
        at = edit.offset + edit.length;
    }
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
    return out;
}

// JPEG is lossy, so pixels decoded from this file come close to the input but need not equal it.
// Tests that compare them need a tolerance, unlike those using webp_of.
Bytes jpeg_of(const BgraImage& image) {
    Bytes bytes;
    VectorWriter out(bytes);
    EXPECT_TRUE(encode_jpeg(image, JpegOptions{.quality = 95}, out, {}));
    return bytes;
}

Bytes webp_of(const BgraImage& image) {
    Bytes bytes;
    VectorWriter out(bytes);
    EXPECT_TRUE(encode_webp_lossless(image, WebpLosslessOptions{}, out, {}));
    return bytes;
}

Bytes jpeg_segment(std::uint8_t marker, const Bytes& payload) {
    Bytes out = {0xff, marker};
    // A JPEG segment length counts its own two bytes but not the marker. An ICC part with 65,000
    // data bytes has a payload of 65,014 and stores 65,016; the 16-bit field limits a payload to
    // 65,533 bytes.
    testing::put_be16(out, static_cast<std::uint16_t>(payload.size() + 2));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// An APP2 "ICC_PROFILE" part: sequence number, declared count and data.
Bytes icc_app2(std::uint8_t sequence, std::uint8_t count, const Bytes& data) {
    // The name with its zero byte takes 12 bytes, and sequence and count make it 14. This is the
    // 14 per part in the stored size expected below. Sequence numbers start at 1.
    Bytes payload = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, sequence, count};
    payload.insert(payload.end(), data.begin(), data.end());
    return jpeg_segment(0xe2, payload);
}

// `segments` placed right after the JPEG's SOI marker.
Bytes jpeg_with(Bytes jpeg, const std::vector<Bytes>& segments) {
    // Moving the insertion point past each segment keeps them in the order given. Inserting each
    // one at offset 2 would reverse them.
    std::size_t at = 2;
    for (const Bytes& s : segments) {
        jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(at), s.begin(), s.end());
        at += s.size();
    }
    return jpeg;
}

// A RIFF chunk with its padding byte.
Bytes riff_chunk(std::string_view fourcc, const Bytes& payload) {
    Bytes out(fourcc.begin(), fourcc.end());
    // The size field holds the payload length without the padding. A payload of 301 bytes stores
    // 301 and takes 8 + 301 + 1 = 310 bytes in the file.
    testing::put_le32(out, static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    if (payload.size() % 2 == 1) out.push_back(0);
    return out;
}

// A WebP of VP8X (with `flags`), `extra` chunks and the image chunk of a libwebp file.
Bytes webp_with(const Bytes& plain, std::uint8_t flags, const std::vector<Bytes>& extra,
                std::uint32_t width, std::uint32_t height) {
    // The VP8X payload is 10 bytes: the flags, three reserved bytes and two 24-bit little-endian
    // sides, each stored less one. A width of 6 becomes 5, 0, 0, so neither side may be 0.
    Bytes vp8x = {flags, 0, 0, 0};
    for (const std::uint32_t side : {width - 1, height - 1})
        vp8x.insert(vp8x.end(), {static_cast<std::uint8_t>(side), static_cast<std::uint8_t>(side >> 8),
                                 static_cast<std::uint8_t>(side >> 16)});
    Bytes body = {'W', 'E', 'B', 'P'};
    const Bytes x = riff_chunk("VP8X", vp8x);
    body.insert(body.end(), x.begin(), x.end());
    for (const Bytes& e : extra) body.insert(body.end(), e.begin(), e.end());
    // Skips the 12 bytes of "RIFF", size and "WEBP" in the plain file, since this function writes
    // its own. The size it stores counts from "WEBP" on, so it is the file length less 8.
    body.insert(body.end(), plain.begin() + 12, plain.end());
    Bytes out = {'R', 'I', 'F', 'F'};
    testing::put_le32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Rotating 90° clockwise by index arithmetic: output (x, y) is input (y, h − 1 − x).
BgraImage turned_clockwise(const BgraImage& in) {
    // Width and height trade places. For a 7 x 3 input the output is 3 x 7, and its pixel (0, 0)
    // comes from input (0, 2), the bottom left corner.
    BgraImage out{std::vector<std::uint8_t>(in.pixels.size()), 0, in.height, in.width};
    for (std::uint32_t y = 0; y < out.height; ++y)
        for (std::uint32_t x = 0; x < out.width; ++x)
            for (std::size_t c = 0; c < 4; ++c)
                out.pixels[(std::size_t{y} * out.width + x) * 4 + c] =
                    in.pixels[(std::size_t{in.height - 1 - x} * in.width + y) * 4 + c];
    return out;
}

TEST(ContainerMetadata, PngStructureFaultsAreRangeErrors) {
    const Bytes png = testing::png_file(testing::pattern_image(5, 3));
    Bytes after_end = png;
    after_end.push_back(0);
    Bytes without_end = png;
    // An IEND chunk has no data, so its length, type and CRC are the last 12 bytes of the file.
    without_end.resize(png.size() - 12);
    Bytes text_first = png;
    // Offset 8 is just past the PNG signature, so this empty chunk stands where IHDR has to be
    // first.
    text_first.insert(text_first.begin() + 8, {0, 0, 0, 0, 't', 'E', 'X', 't', 0, 0, 0, 0});
    // The first 33 bytes are the 8-byte signature and the IHDR chunk of 12 + 13 bytes. With IEND
    // added, the file begins and ends correctly but has no IDAT.
    Bytes no_image_data(png.begin(), png.begin() + 33);
    const Bytes iend = png_chunk("IEND", {});
    no_image_data.insert(no_image_data.end(), iend.begin(), iend.end());
    for (const Bytes& bad : {after_end, without_end, text_first, no_image_data}) {
        const auto read = read_container_metadata(bad, {});
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().message().en, kRangeError);
        EXPECT_EQ(read.error().message().zh, "图片容器元数据范围无效");
        // The dispatcher refuses such a file before any decoder sees it.
        EXPECT_EQ(decode_image_bytes(bad).error().message().en, kRangeError);
    }
}

TEST(ContainerMetadata, PngPartLimitCountsEveryChunkButImageData) {
    const Bytes png = testing::png_file(testing::pattern_image(5, 3));
    // The lowercase first letter marks the chunk as ancillary in PNG terms, so an unknown type is
    // allowed here.
    const Bytes one = png_chunk("abCd", {});
    const Bytes frame_data = png_chunk("fdAT", {0, 0, 0, 1});
    // What libpng wrote (IHDR, IEND and what it adds besides its IDAT chunks), filled with
    // ancillary chunks to 4096 parts; the fdAT and IDAT chunks are not counted.
    std::size_t counted = 0;
    // Chunks start after the 8-byte signature, and each takes 12 bytes besides its data. The type
    // is compared at offset 4, behind the length.
    for (std::size_t at = 8; at < png.size(); at += 12 + read_be32(png, at))
        if (std::memcmp(png.data() + at + 4, "IDAT", 4) != 0) ++counted;
    Bytes chunks = frame_data;
    // If the PNG holds just IHDR and IEND besides its IDAT chunks, counted is 2 and 4094 chunks
    // are added. The two fdAT chunks would bring the total to 4098 if they counted, so the read
    // passing shows that they do not.
    for (std::size_t i = counted; i < 4096; ++i) chunks.insert(chunks.end(), one.begin(), one.end());
    chunks.insert(chunks.end(), frame_data.begin(), frame_data.end());
    const Bytes at_limit = testing::with_chunk_after_ihdr(png, chunks);
    const auto fine = read_container_metadata(at_limit, {});
    EXPECT_TRUE(fine) << fine.error().message().en;
    const auto over = read_container_metadata(testing::with_chunk_after_ihdr(at_limit, one), {});
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message().en, "Image container exceeds the 4096-part limit");
}

TEST(ContainerMetadata, PngMetadataIsCutOutOfTheView) {
    const auto image = testing::pattern_image(5, 3);
    const Bytes png = testing::png_file(image);
    const Bytes text = png_chunk("tEXt", {'k', 0, 'v'});
    // These 300 equal bytes are no real ICC profile, yet they are read as Present: the walk
    // extracts the profile and leaves judging its contents to the colour step.
    const Bytes profile(300, 0x42);
    const Bytes iccp = png_chunk("iCCP", testing::iccp_data("display", profile));
    // Both chunks go directly behind IHDR, so the one added last, iCCP, comes first. The walk has
    // to cut two neighbouring chunks to give back the original PNG.
    const Bytes file = testing::with_chunk_after_ihdr(testing::with_chunk_after_ihdr(png, text), iccp);
    const auto read = read_container_metadata(file, {});
    ASSERT_TRUE(read) << read.error().message().en;
    EXPECT_EQ(viewed(file, read->edits), png);
    const ImageSourceFacts& facts = read->facts;
    EXPECT_EQ(facts.icc_status, IccReadStatus::Present);
    EXPECT_EQ(facts.icc_length, 300u);
    // The stored size is the chunk's data as it lies in the file, name and compressed bytes
    // together, without the 12 bytes of framing. The length above is that of the profile after
    // decompression.
    EXPECT_EQ(facts.icc_stored_bytes, iccp.size() - 12);
    EXPECT_EQ(read->profile, profile);
    EXPECT_TRUE(facts.header_facts_read);
    EXPECT_EQ(facts.bit_depth, 8);
    EXPECT_EQ(facts.color_model, SourceColorModel::Rgb);
    EXPECT_EQ(facts.exif_status, ExifReadStatus::Absent);
    EXPECT_EQ(facts.orientation, ImageOrientation::NotRead);

    // An iCCP after the image data, or a second one, is malformed and gives no profile.
    Bytes late = png;
    // Twelve bytes before the end is the start of IEND, so the profile lands after the image data.
    late.insert(late.end() - 12, iccp.begin(), iccp.end());
    for (const Bytes& bad : {late, testing::with_chunk_after_ihdr(file, iccp)}) {
        const auto malformed = read_container_metadata(bad, {});
        ASSERT_TRUE(malformed) << malformed.error().message().en;
        EXPECT_EQ(malformed->facts.icc_status, IccReadStatus::Malformed);
        EXPECT_FALSE(malformed->facts.icc_length);
        EXPECT_FALSE(malformed->profile);
    }
    // A wrong CRC on eXIf fails the read; on iCCP it only makes the profile malformed.
    Bytes bad_exif = png_chunk("eXIf", testing::exif_tiff({{274, 3, 1, 6}}));
    // A chunk ends with its CRC, so flipping a bit in the last byte spoils the checksum and leaves
    // the data intact. The entry is TIFF tag 274, orientation, stored as one SHORT with the value
    // 6.
    bad_exif.back() ^= 1;
    EXPECT_EQ(read_container_metadata(testing::with_chunk_after_ihdr(png, bad_exif), {})
                  .error()
                  .message()
                  .en,
              "EXIF checksum mismatch");
    Bytes bad_iccp = iccp;
    bad_iccp.back() ^= 1;
    const auto crc = read_container_metadata(testing::with_chunk_after_ihdr(png, bad_iccp), {});
    ASSERT_TRUE(crc);
    EXPECT_EQ(crc->facts.icc_status, IccReadStatus::Malformed);
}

TEST(ContainerMetadata, JpegIccPartsAssembleInSequenceOrder) {
    const Bytes jpeg = jpeg_of(testing::pattern_image(16, 8, true));
    const Bytes a(100, 'a'), b(70, 'b'), c(5, 'c');
    // The parts are stored as 2, 1, 3, so joining them in file order would give b, a, c and fail
    // the comparison below.
    const Bytes file = jpeg_with(jpeg, {icc_app2(2, 3, b), icc_app2(1, 3, a), icc_app2(3, 3, c)});
    const auto read = read_container_metadata(file, {});
    ASSERT_TRUE(read) << read.error().message().en;
    Bytes expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    expected.insert(expected.end(), c.begin(), c.end());
    EXPECT_EQ(read->facts.icc_status, IccReadStatus::Present);
    EXPECT_EQ(read->profile, expected);
    EXPECT_EQ(read->facts.icc_length, 175u);
    // The stored size includes the 14-byte prefix of each part: 175 + 42 = 217 bytes.
    EXPECT_EQ(read->facts.icc_stored_bytes, 175u + 3 * 14);
    EXPECT_EQ(read->facts.color_model, SourceColorModel::Rgb);
    EXPECT_EQ(viewed(file, read->edits), jpeg);

    struct Case {
        const char* name;
        std::vector<Bytes> parts;
        IccReadStatus status;
    };
    // Each row breaks one rule of the numbering: a declared part is missing, a sequence number is
    // below 1, a number occurs twice, or the payload ends after 13 bytes, before the count.
    const Case cases[] = {
        {"count 4 with three parts", {icc_app2(1, 4, a), icc_app2(2, 4, b), icc_app2(3, 4, c)},
         IccReadStatus::Malformed},
        {"sequence 0", {icc_app2(0, 1, a)}, IccReadStatus::Malformed},
        {"the same part twice", {icc_app2(1, 2, a), icc_app2(1, 2, b)}, IccReadStatus::Malformed},
        {"too short a part", {jpeg_segment(0xe2, {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1})},
         IccReadStatus::Malformed},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto bad = read_container_metadata(jpeg_with(jpeg, k.parts), {});
        // The read itself must succeed, since a bad profile does not make the image unreadable.
        ASSERT_TRUE(bad) << bad.error().message().en;
        EXPECT_EQ(bad->facts.icc_status, k.status);
        EXPECT_FALSE(bad->profile);
    }
    // 65 parts that total one byte past 4 MiB: too large, with that length.
    std::vector<Bytes> large;
    std::uint64_t total = 0;
    for (std::uint8_t s = 1; total < 4'194'305; ++s) {
        // Full parts carry 65,000 bytes. After 64 of them 4,160,000 bytes are placed, and the 65th
        // takes the remaining 34,305.
        const std::uint64_t size = std::min<std::uint64_t>(65'000, 4'194'305 - total);
        large.push_back(icc_app2(s, 65, Bytes(size, s)));
        total += size;
    }
    // Each part declares a count of 65. Were another number of parts built, the numbering would be
    // wrong as well, and the size would no longer be the one thing being tested.
    ASSERT_EQ(large.size(), 65u);
    const auto too_large = read_container_metadata(jpeg_with(jpeg, large), {});
    ASSERT_TRUE(too_large) << too_large.error().message().en;
    EXPECT_EQ(too_large->facts.icc_status, IccReadStatus::TooLarge);
    EXPECT_EQ(too_large->facts.icc_length, 4'194'305u);
}

TEST(ContainerMetadata, JpegStructureAndExifSignature) {
    const Bytes jpeg = jpeg_of(testing::pattern_image(16, 8, true));
    const auto [frame, frame_length] = testing::jpeg_frame_segment(jpeg);
    const Bytes sof(jpeg.begin() + static_cast<std::ptrdiff_t>(frame),
                    jpeg.begin() + static_cast<std::ptrdiff_t>(frame + frame_length));
    // A copy of the frame header is put in front of the real one, so the file has two, which is a
    // structure fault.
    EXPECT_EQ(read_container_metadata(jpeg_with(jpeg, {sof}), {}).error().message().en, kRangeError);
    Bytes no_end = jpeg;
    // Drops the two-byte EOI marker that ends the file.
    no_end.resize(jpeg.size() - 2);
    EXPECT_EQ(read_container_metadata(no_end, {}).error().message().en, kRangeError);

    // The sixth byte is 1 where the EXIF signature has a second zero. An APP1 segment that starts
    // with "Exif" but does not complete the signature is refused, not skipped as foreign data.
    const Bytes bad_signature = jpeg_segment(0xe1, {'E', 'x', 'i', 'f', 0, 1, 'I', 'I'});
    const auto refused = read_container_metadata(jpeg_with(jpeg, {bad_signature}), {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "Invalid EXIF signature");
    EXPECT_EQ(refused.error().message().zh, "EXIF标识无效");

    const std::string xmp = "http://ns.adobe.com/xap/1.0/";
    const Bytes xmp_segment = jpeg_segment(0xe1, Bytes(xmp.begin(), xmp.end()));
    const Bytes exif = jpeg_segment(0xe1, testing::exif_payload_with_orientation(6));
    const Bytes file = jpeg_with(jpeg, {xmp_segment, exif});
    const auto read = read_container_metadata(file, {});
    ASSERT_TRUE(read) << read.error().message().en;
    EXPECT_EQ(read->facts.orientation, ImageOrientation::Rotate90Clockwise);
    EXPECT_EQ(read->facts.exif_status, ExifReadStatus::Present);
    // APP1 is shared by XMP and EXIF. Only the EXIF segment is cut, and the XMP one stays in the
    // view.
    EXPECT_EQ(viewed(file, read->edits), jpeg_with(jpeg, {xmp_segment}));
    EXPECT_EQ(read_container_metadata(jpeg_with(jpeg, {exif, exif}), {}).error().message().en,
              "Duplicate EXIF metadata");
}

TEST(ContainerMetadata, WebpChunksAreCutAndTheHeaderPatched) {
    const auto image = testing::pattern_image(6, 4);
    const Bytes plain = webp_of(image);
    // The odd length forces a padding byte, which must be cut along with the chunk but must not
    // end up in the profile.
    const Bytes odd_profile(301, 0x33);
    // The flags announce an ICC profile (0x20), EXIF (0x08) and alpha (0x10). Once both chunks are
    // cut, the view must keep 0x10 alone, because a set flag would announce a chunk that is gone.
    const Bytes file = webp_with(plain, 0x20 | 0x08 | 0x10,
                                 {riff_chunk("ICCP", odd_profile),
                                  riff_chunk("EXIF", testing::exif_payload_with_orientation(3))},
                                 6, 4);
    const auto read = read_container_metadata(file, {});
    ASSERT_TRUE(read) << read.error().message().en;
    EXPECT_EQ(read->facts.icc_status, IccReadStatus::Present);
    EXPECT_EQ(read->profile, odd_profile);
    EXPECT_EQ(read->facts.orientation, ImageOrientation::Rotate180);
    const Bytes view = viewed(file, read->edits);
    EXPECT_EQ(view, webp_with(plain, 0x10, {}, 6, 4));
    // Cutting chunks shortens the file, so the RIFF size has to be patched too. It leaves out the
    // first 8 bytes, hence the addition.
    EXPECT_EQ(std::uint64_t{read_le32(view, 4)} + 8, view.size());

    // The flag is set but the chunk is not there. For EXIF this fails the read; for ICC it gives a
    // malformed status, the same division as for the PNG checksums above.
    const auto missing_exif = read_container_metadata(webp_with(plain, 0x08, {}, 6, 4), {});
    ASSERT_FALSE(missing_exif);
    EXPECT_EQ(missing_exif.error().message().en, "Declared WebP EXIF is missing");
    const auto missing_icc = read_container_metadata(webp_with(plain, 0x20, {}, 6, 4), {});
    ASSERT_TRUE(missing_icc);
    EXPECT_EQ(missing_icc->facts.icc_status, IccReadStatus::Malformed);
}

TEST(ContainerMetadata, OtherFormatsGetTheNeutralResult) {
    const Bytes gif = testing::gif_file(testing::pattern_image(4, 4, true), false, false);
    const auto read = read_container_metadata(gif, {});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->facts, ImageSourceFacts{});
    EXPECT_EQ(read->facts.icc_status, IccReadStatus::NotInspected);
    EXPECT_TRUE(read->edits.empty());
    core::CancelSource source;
    source.cancel_and_drop();
    // The same GIF was read without error above, so cancellation is honoured even for a format
    // that is not walked.
    EXPECT_EQ(read_container_metadata(gif, source).error().message().en,
              "Image metadata reading canceled");
}

// EXIF orientation 6 turns the decoded image a quarter clockwise in every walked container.
TEST(ContainerMetadata, ExifOrientationSixSwapsTheSides) {
    const auto image = testing::pattern_image(7, 3, true);
    const Bytes exif = testing::exif_payload_with_orientation(6);
    // JPEG and WebP files here carry EXIF behind the 6-byte "Exif" signature with its two zeros,
    // while a PNG eXIf chunk starts directly with the TIFF header.
    const Bytes tiff_only(exif.begin() + 6, exif.end());
    struct Case {
        const char* name;
        Bytes file;
        int tolerance;
    };
    // The lossless formats must match exactly. JPEG gets a tolerance of 12, as its compression
    // changes the pixel values.
    const Case cases[] = {
        {"PNG eXIf", testing::with_chunk_after_ihdr(testing::png_file(image), png_chunk("eXIf", tiff_only)), 0},
        {"JPEG APP1", jpeg_with(jpeg_of(image), {jpeg_segment(0xe1, exif)}), 12},
        {"WebP EXIF", webp_with(webp_of(image), 0x08 | 0x10, {riff_chunk("EXIF", exif)}, 7, 3), 0},
    };
    const BgraImage expected = turned_clockwise(image);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = decode_image_bytes(c.file);
        ASSERT_TRUE(decoded) << decoded.error().message().en;
        EXPECT_EQ(decoded->orientation, ImageOrientation::Rotate90Clockwise);
        EXPECT_EQ(decoded->width, 3u);
        EXPECT_EQ(decoded->height, 7u);
        // The encoded sides stay as stored in the file, 7 x 3, while width and height describe the
        // turned pixels, 3 x 7.
        EXPECT_EQ(decoded->encoded_width, 7u);
        EXPECT_EQ(decoded->encoded_height, 3u);
        // The sizes must agree before the loop indexes both buffers.
        ASSERT_EQ(decoded->pixels.pixels.size(), expected.pixels.size());
        for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
            ASSERT_NEAR(decoded->pixels.pixels[i], expected.pixels[i], c.tolerance) << "byte " << i;
        }
    }
}

} // namespace
} // namespace brivanta::image

namespace brivanta::image {
namespace {

// Hostile metadata never makes the walk hold more than its limits: a zlib bomb in iCCP stops one
// step past 4 MiB, and APP2 parts declaring more than 4 MiB are measured, not assembled.
TEST(ContainerMetadata, HostileProfilesAllocateWithinTheirLimits) {
    const Bytes png = testing::png_file(testing::pattern_image(5, 3));
    const Bytes bomb = testing::with_chunk_after_ihdr(
        png, png_chunk("iCCP", testing::iccp_data("bomb", Bytes(64 * 1024 * 1024, 0))));
    // Confirms that 64 MiB of zeros really shrink to a small chunk; otherwise the case would not
    // test a short input that expands far past the limit.
    ASSERT_LT(bomb.size(), 200'000u);
    const Bytes jpeg = jpeg_of(testing::pattern_image(16, 8, true));
    std::vector<Bytes> parts;
    // The 70 parts of 65,000 bytes total 4,550,000, over the 4,194,304 that are allowed. Their
    // numbering is correct, so size is the reason for refusal.
    for (std::uint8_t s = 1; s <= 70; ++s) parts.push_back(icc_app2(s, 70, Bytes(65'000, s)));
    const Bytes large_icc = jpeg_with(jpeg, parts);
    struct Case {
        const char* name;
        // Refers to the files built above instead of copying them; both outlive the table.
        const Bytes& file;
        IccReadStatus status;
    };
    const Case cases[] = {{"iCCP zlib bomb", bomb, IccReadStatus::TooLarge},
                          {"APP2 parts past 4 MiB", large_icc, IccReadStatus::TooLarge}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created after the input files are built, so their large buffers are not allocated during
        // its lifetime. Each case gets a new probe.
        const testing::LargestAllocationProbe probe;
        const auto read = read_container_metadata(c.file, {});
        ASSERT_TRUE(read) << read.error().message().en;
        EXPECT_EQ(read->facts.icc_status, c.status);
        if (testing::LargestAllocationProbe::available()) {
            // The bound is 4 MiB plus one byte, which leaves room for the step past the limit that
            // reveals an oversized profile. It applies to the largest single allocation, not to
            // their sum.
            EXPECT_LE(probe.largest_bytes(), 4'194'305u);
        }
    }
}

// A JPEG whose Display-P3 profile is split over three APP2 segments decodes converted.
TEST(ContainerMetadata, JpegProfileInThreeSegmentsIsApplied) {
    const Bytes p3 = testing::display_p3_profile();
    // The division rounds down and the last part takes the remainder: 500 bytes would be split
    // into 166, 166 and 168.
    const std::size_t third = p3.size() / 3;
    const Bytes first(p3.begin(), p3.begin() + static_cast<std::ptrdiff_t>(third));
    const Bytes second(p3.begin() + static_cast<std::ptrdiff_t>(third),
                       p3.begin() + static_cast<std::ptrdiff_t>(2 * third));
    const Bytes last(p3.begin() + static_cast<std::ptrdiff_t>(2 * third), p3.end());
    // The parts are stored as 3, 1, 2. Joined in that order the profile would not begin with its
    // header, so a converted state depends on sorting them by sequence number.
    const Bytes file = jpeg_with(jpeg_of(testing::pattern_image(16, 8, true)),
                                 {icc_app2(3, 3, last), icc_app2(1, 3, first), icc_app2(2, 3, second)});
    const auto decoded = decode_image_bytes(file);
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    EXPECT_EQ(decoded->color.facts.icc_status, IccReadStatus::Present);
    EXPECT_EQ(decoded->color.facts.icc_length, p3.size());
    EXPECT_EQ(decoded->color.state, ColorState::ConvertedWithIcc);
}

} // namespace
} // namespace brivanta::image
