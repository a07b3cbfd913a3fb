/*
 * Exercises the HEIF and AVIF still path with images generated in memory, either encoded by
 * libheif or x265 or assembled box by box, and compares the result with the source pixels. Some
 * tests go through the whole dispatcher. Others stop at one stage: the container preflight, the
 * bitstream checks, the one-item rewrite or the system decoder with its budgets. Refusals are
 * matched on their exact English message, which tells which stage refused, so rewording an error
 * breaks these tests. Decoded pixels are compared within a tolerance because the encoders are
 * lossy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "image/decode/entries.hpp"
#include "image/heif/coded_item_checks.hpp"
#include "image/heif/heif_preflight.hpp"
#include "image/heif/coded_item_checks.hpp"
#include "image/heif/single_item_heif.hpp"
#include "image/heif/system_decoder.hpp"
#include "image/heif/system_image_error.hpp"
#include "image/decode_corpus.hpp"
#include "image/heif_fixture.hpp"
#include "image/hevc_fixture.hpp"

// For the whole image test program: x265 keeps one allocation of its encoder for the life of the
// process (only the tests encode), and fontconfig the patterns cairo's font cache holds for the
// SVG text tests.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\nleak:libfontconfig.so\n"; }

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An ispe whose four bytes a pixel exceed the caller's budget is refused while the box is read.
const std::string kBudgetPreflight = "System image dimensions or directory exceed the preflight budget";

// A smooth asymmetric image: lossy codecs keep it within a few levels.
BgraImage smooth_image(std::uint32_t width, std::uint32_t height) {
    // Blue depends on x alone and green on y alone, so a flip, a quarter turn or a shifted crop
    // changes the colours at a known place.
    BgraImage image{std::vector<std::uint8_t>(std::size_t{width} * height * 4), 0, width, height};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &image.pixels[(std::size_t{y} * width + x) * 4];
            // At 128 × 64 blue runs from 40 to 167, green from 60 to 186, and red falls from 220
            // to 94 (220 - 63 - 63). No channel wraps at the sizes used here; a width above 216
            // would wrap blue and put a hard edge into the image.
            p[0] = static_cast<std::uint8_t>(40 + x);
            p[1] = static_cast<std::uint8_t>(60 + 2 * y);
            p[2] = static_cast<std::uint8_t>(220 - x / 2 - y);
            p[3] = 255;
        }
    }
    return image;
}

TEST(HeifDecode, LibraryWrittenStillsDecodeThroughTheDispatcher) {
    const BgraImage image = smooth_image(128, 64);
    struct Case {
        const char* name;
        heif_compression_format format;
        ImageSourceFormat want;
    };
    for (const Case& c : {Case{"heic", heif_compression_HEVC, ImageSourceFormat::Heif},
                          Case{"avif", heif_compression_AV1, ImageSourceFormat::Avif}}) {
        SCOPED_TRACE(c.name);
        const Bytes file = heif_fixture::heif_file(image, {.format = c.format});
        // heif_file returns an empty vector when libheif has no encoder for the format, so a
        // missing encoder shows up here and not as a decoding error.
        ASSERT_FALSE(file.empty());
        const auto decoded = decode_image_bytes(file);
        ASSERT_TRUE(decoded) << decoded.error().message().en;
        EXPECT_EQ(decoded->source_format, c.want);
        EXPECT_EQ(decoded->width, 128u);
        EXPECT_EQ(decoded->height, 64u);
        // The system's unmapped copy offers nothing for a save with metadata.
        EXPECT_EQ(decoded->color.state, ColorState::SourceSignalNotMapped);
        EXPECT_FALSE(decoded->metadata);
        // The assertion inside the loop ends the test at the first byte out of tolerance; 128 × 64
        // pixels could otherwise report 32,768 failures.
        for (std::size_t i = 0; i < image.pixels.size(); ++i)
            ASSERT_NEAR(decoded->pixels.pixels[i], image.pixels[i], 12) << "byte " << i;
    }
}

// Points at the pixel's four bytes in blue, green, red, alpha order. The coordinates are not
// checked, and the pointer lasts only as long as the image's pixel vector.
const std::uint8_t* pixel_at(const BgraImage& image, std::uint32_t x, std::uint32_t y) {
    return &image.pixels[(std::size_t{y} * image.width + x) * 4];
}

// EXIF orientation 6 of the image's Exif item: the decoder's pixels turned 90° clockwise, so the
// output's top-left is the source's bottom-left and its top-right the source's top-left.
TEST(HeifDecode, ExifItemOrientationTurnsTheImage) {
    const BgraImage image = smooth_image(128, 64);
    // A minimal little-endian TIFF: the header points to a directory at offset 8, which holds one
    // entry, tag 0x0112 (orientation) of type SHORT, count 1 and value 6. The last four zeros say
    // that no further directory follows.
    const Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
    const auto decoded = decode_image_bytes(heif_fixture::heif_file(image, {.exif = tiff}));
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    EXPECT_EQ(decoded->orientation, ImageOrientation::Rotate90Clockwise);
    ASSERT_EQ(decoded->width, 64u);
    ASSERT_EQ(decoded->height, 128u);
    // The encoded width keeps the size before the turn, while width and height above describe the
    // turned pixels.
    EXPECT_EQ(decoded->encoded_width, 128u);
    struct Corner {
        std::uint32_t out_x, out_y, in_x, in_y;
    };
    // For a clockwise quarter turn of a 64-row source, output (x, y) comes from source (y, 63 -
    // x). Output (63, 127), for example, reads source (127, 0).
    for (const Corner& c : {Corner{0, 0, 0, 63}, Corner{63, 0, 0, 0}, Corner{0, 127, 127, 63},
                            Corner{63, 127, 127, 0}}) {
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(pixel_at(decoded->pixels, c.out_x, c.out_y)[channel],
                        pixel_at(image, c.in_x, c.in_y)[channel], 12)
                << c.out_x << "," << c.out_y;
    }
}

// The first candidate's configuration record and coded bytes of a library-written file.
struct ItemParts {
    Bytes file;
    // The record without its box header, so index 0 is the configuration version. It is a separate
    // copy: the tests edit it while the file stays as libheif wrote it.
    Bytes config;
    HeifDirectory directory;
};

// Encodes a fresh 128 × 64 still and runs the real preflight over it, so the parts come from the
// same directory that the decoder would work with.
ItemParts item_parts(heif_compression_format format) {
    ItemParts parts;
    parts.file = heif_fixture::heif_file(smooth_image(128, 64), {.format = format});
    auto directory = preflight_system_image(parts.file, 256u << 20, {});
    // The helper returns a value, and GoogleTest's ASSERT macros work only in functions returning
    // void, so this has to be an EXPECT.
    EXPECT_TRUE(directory) << directory.error().message().en;
    parts.directory = std::move(*directory);
    // write_single_item_heif later receives the directory and no separate file argument, so the
    // directory has to carry the bytes that its ranges refer to.
    parts.directory.file = parts.file;
    for (const HeifAssociation& a : parts.directory.candidates[0].associations.associations()) {
        // Associations number properties from 1, as in the container: property 1 is properties[0].
        const HeifProperty& property = parts.directory.properties[a.property - 1u];
        if (property.kind == HeifPropertyKind::HevcConfig || property.kind == HeifPropertyKind::Av1Config)
            parts.config.assign(parts.file.begin() + static_cast<std::ptrdiff_t>(property.payload_start),
                                parts.file.begin() + static_cast<std::ptrdiff_t>(property.payload_end));
    }
    return parts;
}

TEST(HeifDecode, BitstreamChecksHoldTheStillSubset) {
    const std::string hevc_invalid = "Invalid or truncated HEVC bitstream header";
    const std::string hevc_unsupported = "HEVC bitstream structure is outside the controlled still-image subset";
    const std::string av1_invalid = "Invalid AV1 bitstream header or configuration";
    const std::string av1_unsupported =
        "AV1 preflight requires a single-layer, single-frame reduced still item without "
        "super-resolution or film grain";
    struct Case {
        const char* name;
        heif_compression_format format;
        // Edits the configuration record in place before the check. The lambdas below capture
        // nothing, which lets them convert to this plain function pointer.
        void (*change)(Bytes& config);
        std::uint32_t height; // declared
        std::string want;
    };
    // The edits aim at single fields. 22 bytes is one short of the fixed part of an hvcC record,
    // and the low two bits of its byte 21 hold the length size minus one, so 1 means 2-byte
    // lengths. In the AV1 record, 0x10 in byte 3 announces a presentation delay, while 0x08
    // without that flag sets a reserved bit. 0x04 in byte 2 flips the vertical chroma subsampling,
    // and a byte past the fourth counts as configuration OBUs.
    const Case cases[] = {
        {"hevc as written", heif_compression_HEVC, [](Bytes&) {}, 64, "ok"},
        {"hevc record of 22 bytes", heif_compression_HEVC, [](Bytes& c) { c.resize(22); }, 64, hevc_invalid},
        {"hevc configuration version 2", heif_compression_HEVC, [](Bytes& c) { c[0] = 2; }, 64, hevc_invalid},
        {"hevc 2-byte lengths", heif_compression_HEVC,
         [](Bytes& c) { c[21] = static_cast<std::uint8_t>((c[21] & ~3u) | 1u); }, 64, hevc_unsupported},
        {"hevc declared taller than its crop", heif_compression_HEVC, [](Bytes&) {}, 72,
         "HEVC conformance-window dimensions do not match the container"},
        {"hevc record of another level", heif_compression_HEVC, [](Bytes& c) { c[12] = 0x3C; }, 64,
         hevc_unsupported},
        {"av1 as written", heif_compression_AV1, [](Bytes&) {}, 64, "ok"},
        {"av1 reserved delay bits", heif_compression_AV1, [](Bytes& c) { c[3] = 0x08; }, 64, av1_invalid},
        {"av1 presentation delay", heif_compression_AV1, [](Bytes& c) { c[3] = 0x10; }, 64, av1_unsupported},
        {"av1 configuration OBUs", heif_compression_AV1, [](Bytes& c) { c.push_back(0); }, 64, av1_unsupported},
        {"av1 record of another subsampling", heif_compression_AV1, [](Bytes& c) { c[2] ^= 0x04; }, 64, av1_invalid},
        {"av1 declared taller than its frame", heif_compression_AV1, [](Bytes&) {}, 72, av1_invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Encoded anew for each case, so an edited record cannot carry over into the next one.
        ItemParts parts = item_parts(c.format);
        ASSERT_FALSE(parts.config.empty());
        c.change(parts.config);
        const HeifImageItem& item = parts.directory.candidates[0];
        // The coded data is taken from the unedited file. A refusal therefore comes from the
        // edited record itself, from its disagreement with the bitstream, or from the declared
        // height.
        const auto bitstream = open_item_bitstream(parts.file, parts.directory.extents_of(item));
        ASSERT_TRUE(bitstream);
        // Both checks take the same arguments and return the same kind of result, so one call
        // below serves either codec.
        const auto check = c.format == heif_compression_HEVC ? check_hevc_item_bitstream : check_av1_item_bitstream;
        const auto info = check(parts.config, *bitstream, 128, c.height, 256u << 20, {});
        // Success is folded into the word "ok", so one comparison covers both the accepted and the
        // refused cases and a mismatch prints the actual message.
        EXPECT_EQ(info ? "ok" : info.error().message().en, c.want);
        if (!info) continue;
        EXPECT_EQ(info->output_width, 128u);
        EXPECT_EQ(info->output_height, 64u);
        EXPECT_EQ(info->bit_depth, 8);
        EXPECT_EQ(info->sample_model, CodedSampleModel::Ycc);
    }
}

// The rewritten one-item file carries the fixed layout and passes the same preflight.
TEST(HeifDecode, RewrittenItemFileKeepsOnlyTheCheckedItem) {
    struct Case {
        heif_compression_format format;
        // The expected size of the ftyp box: 8 bytes of header, 4 of major brand, 4 of minor
        // version and 4 for each compatible brand. Two brands give 24 and three give 28.
        std::uint32_t ftyp;
        const char* brand;
    };
    for (const Case& c : {Case{heif_compression_HEVC, 24, "heic"}, Case{heif_compression_AV1, 28, "avif"}}) {
        SCOPED_TRACE(c.brand);
        const ItemParts parts = item_parts(c.format);
        // The check only plans the rewrite and yields its size in bytes; the comparison below
        // holds the writer to exactly that number.
        const auto planned = check_single_item_heif(parts.directory, 0);
        const auto rewritten = write_single_item_heif(parts.directory, 0, {});
        ASSERT_TRUE(planned && rewritten);
        const Bytes& file = rewritten->bytes;
        EXPECT_EQ(file.size(), *planned);
        // Box sizes are big-endian, so byte 3 is the low byte of the first box's size, enough for
        // 24 or 28. The major brand follows the size and type at bytes 8 to 11.
        EXPECT_EQ(file[3], c.ftyp);
        EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), c.brand);
        const auto again = preflight_system_image(file, 256u << 20, {});
        ASSERT_TRUE(again) << again.error().message().en;
        ASSERT_EQ(again->candidates.size(), 1u);
        // The item is numbered 1 in the new file, but its picture facts and coded length have to
        // equal those of the source item.
        EXPECT_EQ(again->candidates[0].id, 1u);
        EXPECT_EQ(again->candidates[0].picture, parts.directory.candidates[0].picture);
        EXPECT_EQ(again->candidates[0].coded_length, parts.directory.candidates[0].coded_length);
    }
}

TEST(HeifDecode, BudgetsAndCancelRefuseBeforeDecoding) {
    const Bytes file = heif_fixture::heif_file(smooth_image(128, 64));
    const std::string budget = "System image exceeds the dimension, output, or 256 MiB visible-buffer budget";
    // Runs the system decoder on the same file with a different count of held bytes, output budget
    // or cancel token, and reduces the outcome to "ok" or the error text.
    const auto message = [&](std::uint64_t held, std::uint64_t output_budget, const core::CancelToken& cancel) {
        const auto result = decode_with_system_decoder(file, held, BmffImageKind::Heif, 0, output_budget, cancel);
        return result ? std::string("ok") : result.error().message().en;
    };
    // 128 × 64 pixels of 4 bytes are 32,768, so this budget fits exactly. One byte less is refused
    // below, and by the preflight's message instead of the decoder's.
    EXPECT_EQ(message(file.size(), 128 * 64 * 4, {}), "ok");
    // A held count smaller than the file itself is refused, although the output would fit.
    EXPECT_EQ(message(file.size() - 1, 1u << 20, {}), budget);
    // 240 MiB are 251,658,240 bytes, so this held count lies one byte above that.
    EXPECT_EQ(message(251'658'241, 1u << 20, {}), budget);
    EXPECT_EQ(message(file.size(), 128 * 64 * 4 - 1, {}), kBudgetPreflight);
    core::CancelSource cancel;
    // Cancelled before the call, with an output budget of 1 MiB that is ample for 32,768 bytes, so
    // cancellation is the one reason left to refuse.
    cancel.cancel_and_drop();
    EXPECT_EQ(message(file.size(), 1u << 20, cancel.token()), "System image reading canceled");
    const auto wrong_kind = decode_with_system_decoder(file, file.size(), BmffImageKind::Avif, 0, 1u << 20, {});
    ASSERT_FALSE(wrong_kind);
    EXPECT_EQ(wrong_kind.error().message().en, "System image format does not match ftyp");

    // The sum of two buffers must stay below 256 MiB; the pixel budget may reach the output budget.
    EXPECT_FALSE(check_system_buffer_sum(1, 268'435'455));
    EXPECT_TRUE(check_system_buffer_sum(1, 268'435'454));
    // 10 × 10 pixels of 4 bytes need 400 bytes, so a budget of 400 is met exactly and 399 falls
    // short.
    EXPECT_TRUE(check_system_pixel_budget(100, 200, 10, 10, 4, 400));
    EXPECT_FALSE(check_system_pixel_budget(100, 200, 10, 10, 4, 399));
}

// What libheif's encoders (as heif-enc uses them) write: x265 parameter sets with VPS timing and
// the record's constraint flags left zero, a one-cell grid over a padded tile for sides below 64
// or odd, and alpha as an auxiliary 4:0:0 HEVC or monochrome AV1 plane.
TEST(HeifDecode, EncoderWrittenStillsDecodeWithTheirAlpha) {
    struct Case {
        const char* name;
        heif_compression_format format;
        std::uint32_t width, height;
        bool alpha;
        bool grey = false;
        bool ten_bits = false;
    };
    const Case cases[] = {
        {"heic 100x70", heif_compression_HEVC, 100, 70, false},
        {"heic 33x17 grid", heif_compression_HEVC, 33, 17, false},
        {"heic 48x40 grid with alpha", heif_compression_HEVC, 48, 40, true},
        {"avif 48x40 with alpha", heif_compression_AV1, 48, 40, true},
        {"heic grey 128x64", heif_compression_HEVC, 128, 64, false, true},
        // 4:0:0 planes whose conformance window counts luma samples.
        {"heic grey 75x30", heif_compression_HEVC, 75, 30, false, true},
        {"heic 75x30 with alpha", heif_compression_HEVC, 75, 30, true},
        // x265's range-extensions intra profile in 4:2:0.
        {"heic 10-bit 96x64", heif_compression_HEVC, 96, 64, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BgraImage image = smooth_image(c.width, c.height);
        // The fixture encodes only the green channel of a grey image, so blue and red are set to
        // green here; otherwise the decoded grey could not match the reference. For colour cases
        // the loop condition is false from the start.
        for (std::size_t i = 0; i < image.pixels.size() && c.grey; i += 4)
            image.pixels[i] = image.pixels[i + 2] = image.pixels[i + 1];
        // Opaque on the left, a vertical ramp of translucency on the right.
        for (std::uint32_t y = 0; y < c.height; ++y) {
            // The tallest case with alpha has 40 rows, so the ramp ends at 90 + 3 × 39 = 207. It
            // stays below 255, which the tolerance choice below relies on to recognise translucent
            // pixels.
            for (std::uint32_t x = c.width / 2; x < c.width && c.alpha; ++x)
                image.pixels[(std::size_t{y} * c.width + x) * 4 + 3] = static_cast<std::uint8_t>(90 + 3 * y);
        }
        const Bytes file = heif_fixture::heif_file(image, {.format = c.format, .alpha = c.alpha, .grey = c.grey, .ten_bits = c.ten_bits});
        ASSERT_FALSE(file.empty());
        const auto decoded = decode_image_bytes(file);
        ASSERT_TRUE(decoded) << decoded.error().message().en;
        ASSERT_EQ(decoded->width, c.width);
        ASSERT_EQ(decoded->height, c.height);
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            // Pixels start at multiples of 4, so i | 3 is the index of the alpha byte of the pixel
            // that byte i belongs to: bytes 4 to 7 all give 7.
            const bool translucent = image.pixels[i | 3] < 255;
            // Colour under low alpha is coded as carefully as elsewhere; alpha itself too.
            ASSERT_NEAR(decoded->pixels.pixels[i], image.pixels[i], translucent ? 16 : 12) << "byte " << i;
        }
    }
}

// x265 under a buffer model writes HRD parameters after the VUI's timing information; the check
// reads past them to the same picture facts.
TEST(HeifDecode, HrdParametersOfTheEncoderPassTheCheck) {
    for (const bool hrd : {false, true}) {
        SCOPED_TRACE(hrd ? "with HRD" : "without");
        // The two files differ only in the hrd argument, so a failure in one pass alone points to
        // the HRD syntax.
        const Bytes file = hevc_fixture::main10_heic(64, 64, 500, 1, hrd);
        const auto directory = preflight_system_image(file, 1u << 20, {});
        ASSERT_TRUE(directory) << directory.error().message().en;
        EXPECT_EQ(directory->candidates[0].picture.output_width, 64u);
        EXPECT_EQ(directory->candidates[0].picture.bit_depth, 10);
        EXPECT_EQ(directory->candidates[0].picture.colour.transfer, 1);
    }
    // The buffer model makes the SPS longer: the VUI's HRD syntax is really there.
    const auto sps_size = [](bool hrd) {
        // The NAL unit type sits in bits 1 to 6 of the first header byte, and 33 is a sequence
        // parameter set: a first byte of 0x42 gives 0x21, which is 33.
        for (const Bytes& unit : hevc_fixture::encode_main10(64, 64, 500, 1, hrd))
            if (((unit[0] >> 1) & 0x3F) == 33) return unit.size();
        // With no parameter set found both sizes are 0, and the comparison below fails instead of
        // passing by accident.
        return std::size_t{0};
    };
    EXPECT_GT(sps_size(true), sps_size(false) + 4);
}

// A thumbnail item is part of its master: the file has one page, the full-size image.
TEST(HeifDecode, ThumbnailsAreNoPagesOfTheirOwn) {
    const BgraImage image = smooth_image(128, 64);
    // 32 is the longer side of the thumbnail, so a decoder that picked the wrong item would return
    // a width well below the 128 expected below.
    const Bytes file = heif_fixture::heif_file(image, {.thumbnail = 32});
    ASSERT_NE(std::search(file.begin(), file.end(), std::begin("thmb"), std::end("thmb") - 1), file.end());
    const auto decoded = decode_with_system_decoder(file, file.size(), BmffImageKind::Heif, 0, 1u << 20, {});
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    // Counting the thumbnail as a page would give 2 here.
    EXPECT_EQ(decoded->image_count, 1u);
    EXPECT_EQ(decoded->image.width, 128u);
    EXPECT_EQ(decoded->image.height, 64u);
}

// Cuts the 64 × 64 block that starts at column `left` and row 0 out of the source, encodes it as a
// file of its own and keeps its hvcC box and coded data. The source needs at least left + 64
// columns and 64 rows. Sides of 64 keep libheif from wrapping the tile in a grid, so its file
// holds one plain coded item.
heif_fixture::TileParts encoded_tile(const BgraImage& source, std::uint32_t left) {
    BgraImage tile{std::vector<std::uint8_t>(64 * 64 * 4), 0, 64, 64};
    for (std::uint32_t y = 0; y < 64; ++y) {
        // Copied row by row, because the source's rows are longer than the tile's.
        std::copy_n(&source.pixels[(std::size_t{y} * source.width + left) * 4], 64 * 4, &tile.pixels[std::size_t{y} * 64 * 4]);
    }
    return heif_fixture::tile_parts(heif_fixture::heif_file(tile));
}

// Builds the clean aperture's four fractions, width, height and the two centre offsets, each over
// a denominator of 1. Negative offsets are stored in two's complement: -4 becomes 0xFFFFFFFC.
std::array<std::uint32_t, 8> aperture(std::uint32_t width, std::uint32_t height, std::int32_t left, std::int32_t top) {
    return {width, 1, height, 1, static_cast<std::uint32_t>(left), 1, static_cast<std::uint32_t>(top), 1};
}

// A camera-style grid of two tiles, 120 × 60 of their 128 × 64, with a clean aperture of
// 100 × 50 whose centre lies 4 left of and 1 above the grid's: its top-left is (6, 4).
TEST(HeifDecode, GridTilesComposeAndTheCleanApertureCrops) {
    const BgraImage source = smooth_image(128, 64);
    heif_fixture::GridFile grid;
    grid.tiles = {encoded_tile(source, 0), encoded_tile(source, 64)};
    grid.columns = 2;
    // The tiles cover 128 × 64, so the grid's own size cuts 8 columns off the right and 4 rows off
    // the bottom.
    grid.width = 120;
    grid.height = 60;
    struct Case {
        const char* name;
        std::optional<std::array<std::uint32_t, 8>> clap;
        // Where the output's top-left lies in the source. For the aperture that is (120 - 100) / 2
        // - 4 = 6 and (60 - 50) / 2 - 1 = 4.
        std::uint32_t width, height, left, top;
    };
    for (const Case& c : {Case{"grid", std::nullopt, 120, 60, 0, 0},
                          Case{"cropped grid", aperture(100, 50, -4, -1), 100, 50, 6, 4}}) {
        SCOPED_TRACE(c.name);
        grid.clap = c.clap;
        const auto decoded = decode_image_bytes(grid.bytes());
        ASSERT_TRUE(decoded) << decoded.error().message().en;
        ASSERT_EQ(decoded->width, c.width);
        ASSERT_EQ(decoded->height, c.height);
        for (std::uint32_t y = 0; y < c.height; ++y) {
            for (std::uint32_t x = 0; x < c.width; ++x) {
                // Both tiles were cut from this one source, so a swapped tile or a misplaced seam
                // at column 64 shows up as a wrong colour.
                const std::uint8_t* want = pixel_at(source, x + c.left, y + c.top);
                const std::uint8_t* got = pixel_at(decoded->pixels, x, y);
                for (int k = 0; k < 4; ++k) ASSERT_NEAR(got[k], want[k], 12) << x << "," << y;
            }
        }
    }
}

// A clean aperture on a plain coded item: 40 × 30 of its 64 × 64 whose centre lies 5 right of and
// 3 below the item's, so its top-left is (17, 20).
TEST(HeifDecode, CleanApertureCropsACodedItem) {
    const BgraImage source = smooth_image(128, 64);
    const heif_fixture::TileParts tile = encoded_tile(source, 64);
    heif_fixture::HandMade file;
    // The real hvcC box replaces the fixture's default record without parameter sets, which the
    // bitstream check would refuse.
    file.properties = {heif_fixture::ispe(64, 64), tile.config_box, heif_fixture::clap_box(aperture(40, 30, 5, 3))};
    file.coded = tile.coded;
    const auto decoded = decode_image_bytes(file.bytes());
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    ASSERT_EQ(decoded->width, 40u);
    ASSERT_EQ(decoded->height, 30u);
    for (std::uint32_t y = 0; y < 30; ++y) {
        for (std::uint32_t x = 0; x < 40; ++x) {
            // The tile starts at source column 64. The crop adds (64 - 40) / 2 + 5 = 17 columns
            // and (64 - 30) / 2 + 3 = 20 rows.
            const std::uint8_t* want = pixel_at(source, 64 + 17 + x, 20 + y);
            for (int k = 0; k < 4; ++k) ASSERT_NEAR(pixel_at(decoded->pixels, x, y)[k], want[k], 12) << x << "," << y;
        }
    }
}

// Grids and apertures that do not fit their tiles or image, and budgets and cancellation of the
// composed route, are refused before any decoder runs.
TEST(HeifDecode, HostileGridsAndAperturesAreRefused) {
    const BgraImage source = smooth_image(128, 64);
    // Encoded once and shared, since the cases differ only in how the container describes the
    // tiles.
    const std::vector<heif_fixture::TileParts> tiles = {encoded_tile(source, 0), encoded_tile(source, 64)};
    const std::string invalid = "Invalid system image BMFF directory, association, or range";
    const std::string unsupported = "System image preflight requires independent still items with complete "
                                    "dimension associations; this structure is unsupported";
    struct Case {
        const char* name;
        std::uint8_t rows, columns;
        std::uint32_t width, height;
        std::optional<std::array<std::uint32_t, 8>> clap;
        std::uint64_t output_budget;
        bool cancelled;
        std::string want;
    };
    // Each refused case breaks one rule. 2 × 2 cells need four tiles where two exist. At an output
    // width of 64 the second tile would start at column 64, outside it. An aperture 100 wide moved
    // by -15 starts at (128 - 100) / 2 - 15 = -1, and one 101 wide starts at 13.5. The first case
    // shows that the same tiles decode when nothing is wrong.
    const Case cases[] = {
        {"fits", 1, 2, 128, 64, std::nullopt, 1u << 20, false, "ok"},
        {"more cells than tiles", 2, 2, 128, 64, std::nullopt, 1u << 20, false, invalid},
        {"wider than its tiles", 1, 2, 129, 64, std::nullopt, 1u << 20, false, invalid},
        {"a column outside the output", 1, 2, 64, 64, std::nullopt, 1u << 20, false, invalid},
        {"aperture wider than the image", 1, 2, 128, 64, aperture(129, 64, 0, 0), 1u << 20, false, invalid},
        {"aperture beyond the left edge", 1, 2, 128, 64, aperture(100, 64, -15, 0), 1u << 20, false, invalid},
        {"aperture at half a pixel", 1, 2, 128, 64, aperture(101, 64, 0, 0), 1u << 20, false, unsupported},
        {"output over the caller's budget", 1, 2, 128, 64, std::nullopt, 128 * 64 * 4 - 1, false, kBudgetPreflight},
        {"cancelled", 1, 2, 128, 64, std::nullopt, 1u << 20, true, "System image reading canceled"},
        {"a grid among its own tiles", 1, 2, 128, 64, std::nullopt, 1u << 20, false, unsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The values follow the member order of GridFile. The last one sets self_tile by comparing
        // the case's name, so renaming that case also means changing this string.
        heif_fixture::GridFile grid{tiles, 64, 64, c.rows, c.columns, c.width, c.height, c.clap,
                                    std::string_view(c.name) == "a grid among its own tiles"};
        const Bytes file = grid.bytes();
        core::CancelSource cancel;
        if (c.cancelled) cancel.cancel_and_drop();
        // Called directly and not through the dispatcher, because this call takes the output
        // budget and the cancel token that some cases vary.
        const auto result = decode_with_system_decoder(file, file.size(), BmffImageKind::Heif, 0, c.output_budget,
                                                       cancel.token());
        EXPECT_EQ(result ? std::string("ok") : result.error().message().en, c.want);
    }
}

} // namespace
} // namespace brivanta::image
