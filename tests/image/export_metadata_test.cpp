/*
 * Drives build_export_metadata with freshly encoded test pictures and checks the bytes it returns.
 * Helpers make a picture, encode it and prepare the source facts, either with no profile or with a
 * profile whose conversion failed; each test then passes encoding, facts and policy to the
 * builder. Results are checked by walking the container bytes, by decoding the file again, or by
 * searching the JSON that exiftool prints, so those tests need the exiftool command on the
 * machine. The refusal table compares exact English messages, and the last test pins the built-in
 * sRGB profile.
 */
#include "image/metadata/export_metadata.hpp"

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "image/codecs/decoder_table.hpp"
#include "image/decode/entries.hpp"
#include "image/metadata/icc_profile.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Colour bytes come from the pixel index and wrap at 256, so pixel 100 starts with 100 and 44 (300
// mod 256), and pixel 256 starts at 0 again. Alpha is the same for the whole picture.
BgraImage picture(std::uint32_t width, std::uint32_t height, std::uint8_t alpha) {
    BgraImage image;
    image.width = width;
    image.height = height;
    for (std::uint32_t i = 0; i < width * height; ++i) {
        image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3), 200, alpha});
    }
    return image;
}

Bytes encode(const BgraImage& image, ImageFormat format) {
    auto bytes = encode_image_by_format(image, {.format = format}, {});
    // A failed encoding is recorded here but does not stop the caller, which goes on with an empty
    // vector.
    EXPECT_TRUE(bytes) << bytes.error().message().en;
    return bytes ? *bytes : Bytes{};
}

// Makes an EXIF field of type 2, ASCII. The count has to include the terminating zero, so "Model
// X" is stored as 8 bytes with count 8.
ExifField ascii(std::uint16_t tag, std::string text) {
    Bytes value(text.begin(), text.end());
    value.push_back(0);
    return {tag, 2, static_cast<std::uint32_t>(value.size()), value};
}

// Facts for a source without an ICC profile. The EXIF summary takes two lists: make (271) and
// model (272) in the first, the original date (36867) in the second. Without with_exif the pointer
// stays null, which is the state behind the "no EXIF" refusal.
std::shared_ptr<const ExportSourceFacts> no_profile_facts(bool with_exif) {
    auto facts = std::make_shared<ExportSourceFacts>();
    facts->color.container_profile = ContainerProfile::None;
    facts->color.color_state = ExportColorState::NoProfile;
    if (with_exif) {
        facts->exif_summary = std::make_shared<ExifSummary>(ExifSummary{
            {ascii(271, "Brivanta Test"), ascii(272, "Model X")}, {ascii(36867, "2026:09:04 15:30:22")}});
    }
    return facts;
}

// A valid version-2 RGB display profile of exactly `size` bytes (one tag filling the rest).
Bytes rgb_profile(std::size_t size) {
    // The size must be at least 144: a 128-byte header, a 4-byte tag count and one 12-byte tag
    // entry are written below. What follows stays zero.
    Bytes p(size, 0);
    const auto be32 = [&](std::size_t at, std::uint32_t v) {
        // ICC numbers are big-endian, so the high byte goes first: 65,520 becomes 00 00 FF F0.
        for (std::size_t i = 0; i < 4; ++i) p[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    be32(0, static_cast<std::uint32_t>(size));
    p[8] = 2;
    // Device class, colour space and connection space are adjacent four-character fields. The
    // explicit length of 12 keeps the literal's terminating zero out of the profile.
    std::memcpy(&p[12], "mntrRGB XYZ ", 12);
    std::memcpy(&p[36], "acsp", 4);
    be32(128, 1);
    std::memcpy(&p[132], "zzzz", 4);
    // Offset and length of the single tag have to reach exactly the end of the profile. For 301
    // bytes the tag starts at 144 and is 157 long.
    be32(136, 144);
    be32(140, static_cast<std::uint32_t>(size - 144));
    return p;
}

// Facts for a source whose own profile must be kept. The summary and length describe the same
// bytes that are handed over as a span, so the three agree. The prepared facts are copied into a
// new object because the EXIF summary is added afterwards.
std::shared_ptr<const ExportSourceFacts> failed_conversion_facts(const Bytes& profile, bool with_exif) {
    SourceColorFacts color;
    color.container_profile = ContainerProfile::Present;
    color.inspected_profile_length = profile.size();
    color.profile_summary = *summarize_icc_profile(profile);
    color.color_state = ExportColorState::ConversionFailed;
    auto facts = prepare_icc_for_export(color, std::span(profile));
    EXPECT_TRUE(facts) << facts.error().message().en;
    auto shared = std::make_shared<ExportSourceFacts>(*facts);
    if (with_exif) shared->exif_summary = no_profile_facts(true)->exif_summary;
    return shared;
}

// Writes the bytes under the given name and returns what exiftool prints. With -n it prints raw
// numbers, which is why the tests look for values such as 1 instead of descriptions. Error output
// is merged in, so it shows up in the failure message of an assertion. The directory object stays
// in scope until the command has ended.
std::string exiftool_json(const Bytes& file, const std::string& name) {
    testing::TempDataDir dir;
    const auto path = dir.path() / name;
    testing::write_file(path, std::string(file.begin(), file.end()));
    std::string out;
    std::FILE* pipe = ::popen(("exiftool -j -n '" + path.string() + "' 2>&1").c_str(), "r");
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
    ::pclose(pipe);
    return out;
}

// This is a plain substring search, so the expected text must match exiftool's spacing and
// quoting. The trailing comma in texts such as "\"ExifImageWidth\": 40," stops 40 from matching
// 400.
bool has(const std::string& json, const std::string& text) { return json.find(text) != std::string::npos; }

// exiftool reads back what each policy attached, in every format that carries metadata, and the
// file still decodes to the same size.
TEST(ExportMetadata, ExiftoolReadsWhatEachPolicyAttached) {
    const struct {
        ImageFormat format;
        const char* name;
        std::uint8_t alpha;
    } formats[] = {{ImageFormat::Png, "a.png", 255},
                   {ImageFormat::Jpeg, "a.jpg", 255},
                   {ImageFormat::WebpLossless, "a.webp", 128},
                   {ImageFormat::WebpLossy, "b.webp", 128}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        const auto image = picture(40, 30, f.alpha);
        const auto encoded = encode(image, f.format);
        const auto strip = build_export_metadata(encoded, f.format, 40, 30, ExportMetadataPolicy::Strip, nullptr, {});
        ASSERT_TRUE(strip) << strip.error().message().en;
        // Strip needs no facts, and on a fresh encoding it returns the input unchanged.
        EXPECT_EQ(*strip, encoded);
        for (const auto policy : {ExportMetadataPolicy::KeepColor, ExportMetadataPolicy::KeepColorAndExif}) {
            const bool with_exif = policy == ExportMetadataPolicy::KeepColorAndExif;
            // Both policies get facts that contain EXIF. Its absence under KeepColor therefore
            // comes from the policy and not from a source that had none.
            const auto file = build_export_metadata(encoded, f.format, 40, 30, policy, no_profile_facts(true), {});
            ASSERT_TRUE(file) << file.error().message().en;
            const auto json = exiftool_json(*file, f.name);
            // The facts name no source profile, so the built-in sRGB one is expected under both
            // policies.
            EXPECT_TRUE(has(json, "\"ProfileDescription\": \"sRGB built-in\"")) << json;
            EXPECT_EQ(has(json, "\"Make\": \"Brivanta Test\""), with_exif) << json;
            EXPECT_EQ(has(json, "\"DateTimeOriginal\": \"2026:09:04 15:30:22\""), with_exif) << json;
            // Colour space, image width and orientation are not in the supplied facts; the export
            // has to add them itself. The width comes from the 40 passed in, and colour space 1
            // means sRGB.
            EXPECT_EQ(has(json, "\"ColorSpace\": 1,"), with_exif) << json;
            EXPECT_EQ(has(json, "\"ExifImageWidth\": 40,"), with_exif) << json;
            EXPECT_EQ(has(json, "\"Orientation\": 1,"), with_exif) << json;
            EXPECT_FALSE(has(json, "\"Warning\"")) << json;
            const auto decoded = decode_image_bytes(*file);
            ASSERT_TRUE(decoded) << decoded.error().message().en;
            EXPECT_EQ(decoded->width, 40u);
        }
    }
}

// A source whose conversion failed keeps its own profile, byte for byte, with an uncalibrated
// colour space; the JPEG carries it in segments of at most 65,519 profile bytes.
TEST(ExportMetadata, KeptSourceProfileAndJpegSegments) {
    const auto image = picture(8, 8, 255);
    const auto jpeg = encode(image, ImageFormat::Jpeg);
    // A JPEG segment length is at most 65,535 and counts its own 2 bytes plus the 14-byte ICC
    // prefix, which leaves 65,519. The two sizes sit on either side of that limit.
    for (const std::size_t size : {std::size_t{65'519}, std::size_t{65'520}}) {
        const auto profile = rgb_profile(size);
        const auto file = build_export_metadata(jpeg, ImageFormat::Jpeg, 8, 8, ExportMetadataPolicy::KeepColorAndExif,
                                                failed_conversion_facts(profile, true), {});
        ASSERT_TRUE(file) << file.error().message().en;
        Bytes joined;
        std::vector<std::size_t> lengths;
        // Starts behind the 2-byte SOI and steps from marker to marker. It has to stop at SOS
        // (0xDA), because the scan data behind it is not made of segments with lengths.
        for (std::size_t at = 2; at + 4 < file->size() && (*file)[at + 1] != 0xDA;) {
            const std::size_t length = std::size_t{(*file)[at + 2]} * 256 + (*file)[at + 3];
            if ((*file)[at + 1] == 0xE2) {
                lengths.push_back(length);
                // The profile part starts 18 bytes into the segment: 2 for the marker, 2 for the
                // length and 14 for the ICC prefix. Joining the parts in file order must give the
                // profile back, so a swapped pair would fail.
                joined.insert(joined.end(), file->data() + at + 18, file->data() + at + 2 + length);
            }
            // The length field leaves out the two marker bytes, so they are added here.
            at += 2 + length;
        }
        EXPECT_EQ(joined, profile);
        EXPECT_EQ(lengths.size(), size == 65'519 ? 1u : 2u);
        if (size == 65'520) {
            // The one byte left over gives 2 + 14 + 1 = 17.
            EXPECT_EQ(lengths[1], 17u);
        }
        EXPECT_TRUE(has(exiftool_json(*file, "k.jpg"), "\"ColorSpace\": 65535,"));
    }
    // An odd-length profile in WebP is followed by one zero byte inside its chunk.
    const auto webp = encode(image, ImageFormat::WebpLossless);
    const auto odd = rgb_profile(301);
    const auto file = build_export_metadata(webp, ImageFormat::WebpLossless, 8, 8, ExportMetadataPolicy::KeepColor,
                                            failed_conversion_facts(odd, false), {});
    ASSERT_TRUE(file);
    // The first 12 bytes are the RIFF header. VP8X has an 8-byte chunk header and a 10-byte
    // payload, so its flags are at 20 and the next chunk starts at 30, with its data at 38.
    ASSERT_EQ(std::string(file->begin() + 12, file->begin() + 16), "VP8X");
    EXPECT_EQ((*file)[20], 0x20);  // ICC, and no alpha: the picture is opaque
    ASSERT_EQ(std::string(file->begin() + 30, file->begin() + 34), "ICCP");
    EXPECT_EQ(Bytes(file->data() + 38, file->data() + 38 + 301), odd);
    EXPECT_EQ((*file)[38 + 301], 0);
    // The chunk length stays odd while the padding byte moves the next chunk to an even offset: 38
    // + 301 + 1 = 340.
    EXPECT_EQ(std::string(file->data() + 38 + 302, file->data() + 38 + 306), "VP8L");
    std::uint32_t riff = 0;
    std::memcpy(&riff, file->data() + 4, 4);
    // The RIFF size leaves out the 8 bytes of its own tag and size field, and it has to grow with
    // the added chunks.
    EXPECT_EQ(riff, file->size() - 8);
}

TEST(ExportMetadata, RefusesWhatItCannotHonour) {
    const auto image = picture(100, 50, 255);
    const auto png = encode(image, ImageFormat::Png);
    const auto bmp = encode(image, ImageFormat::Bmp);
    const auto jpeg = encode(image, ImageFormat::Jpeg);
    const std::string fresh = "Metadata export requires a fresh application encoding with matching dimensions";
    auto with_text = png;
    const Bytes text_chunk = {0, 0, 0, 1, 't', 'E', 'X', 't', 'a', 0, 0, 0, 0};
    // Offset 33 lies right behind the 8-byte signature and the 25-byte IHDR chunk, a place where a
    // chunk may legally stand.
    with_text.insert(with_text.begin() + 33, text_chunk.begin(), text_chunk.end());
    auto with_comment = jpeg;
    const Bytes comment = {0xFF, 0xFE, 0, 3, 'a'};
    // Offset 20 is the end of SOI plus an 18-byte APP0 segment. The comment's length of 3 covers
    // the length field itself and the one letter.
    with_comment.insert(with_comment.begin() + 20, comment.begin(), comment.end());
    const auto no_exif = no_profile_facts(false);
    // Copies of the plain facts, each changed in one field, so that the refusal can be traced to
    // that field.
    auto unavailable = std::make_shared<ExportSourceFacts>(*no_exif);
    unavailable->exif_unavailable = core::BilingualText{"损坏", "damaged"};
    auto inspected = std::make_shared<ExportSourceFacts>(*no_exif);
    inspected->color.color_state = ExportColorState::NotInspected;
    core::CancelSource cancel;
    cancel.cancel_and_drop();
    // Each row holds a reference to one of the byte vectors above, which must outlive the table.
    // The width is 100 for all rows, so "wrong height" differs from a valid call only by 51
    // instead of 50. The first three rows use Strip with null facts, which shows that the encoding
    // is checked even when nothing is to be attached.
    const struct {
        const char* name;
        const Bytes& bytes;
        ImageFormat format;
        std::uint32_t height;
        ExportMetadataPolicy policy;
        std::shared_ptr<const ExportSourceFacts> facts;
        core::CancelToken cancel;
        std::string error;
    } cases[] = {
        {"ancillary chunk, even to strip", with_text, ImageFormat::Png, 50, ExportMetadataPolicy::Strip, nullptr, {}, fresh},
        {"wrong height", png, ImageFormat::Png, 51, ExportMetadataPolicy::Strip, nullptr, {}, fresh},
        {"JPEG comment", with_comment, ImageFormat::Jpeg, 50, ExportMetadataPolicy::Strip, nullptr, {}, fresh},
        {"BMP kept colour", bmp, ImageFormat::Bmp, 50, ExportMetadataPolicy::KeepColor, no_exif, {},
         "BMP cannot preserve ICC or EXIF; choose Strip metadata"},
        {"no facts", png, ImageFormat::Png, 50, ExportMetadataPolicy::KeepColor, nullptr, {},
         "This image has no verified color source"},
        {"no EXIF", png, ImageFormat::Png, 50, ExportMetadataPolicy::KeepColorAndExif, no_exif, {},
         "This image has no supported EXIF to preserve"},
        {"EXIF unavailable", png, ImageFormat::Png, 50, ExportMetadataPolicy::KeepColorAndExif, unavailable, {},
         "Supported EXIF is unavailable: damaged"},
        {"not inspected", png, ImageFormat::Png, 50, ExportMetadataPolicy::KeepColor, inspected, {},
         "This color state cannot preserve ICC; choose Strip metadata"},
        {"cancelled", png, ImageFormat::Png, 50, ExportMetadataPolicy::KeepColor, no_exif, cancel.token(),
         "Metadata processing canceled"},
    };
    for (const auto& c : cases) {
        const auto result = build_export_metadata(c.bytes, c.format, 100, c.height, c.policy, c.facts, c.cancel);
        // An accepted case ends the test, since there would be no error to read on the next line.
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().message().en, c.error) << c.name;
    }
    // BMP is refused only when something is to be kept; with Strip it passes through unchanged.
    const auto stripped = build_export_metadata(bmp, ImageFormat::Bmp, 100, 50, ExportMetadataPolicy::Strip, nullptr, {});
    ASSERT_TRUE(stripped);
    EXPECT_EQ(*stripped, bmp);
    // A JPEG without APP0 gets its segments right behind SOI.
    auto bare = jpeg;
    // Removes the 18 bytes of APP0, so the segment after it follows SOI directly.
    bare.erase(bare.begin() + 2, bare.begin() + 20);
    const auto placed = build_export_metadata(bare, ImageFormat::Jpeg, 100, 50, ExportMetadataPolicy::KeepColor, no_exif, {});
    ASSERT_TRUE(placed) << placed.error().message().en;
    EXPECT_EQ((*placed)[2], 0xFF);
    // 0xE2 is APP2, the ICC segment. KeepColor attaches no EXIF, so it is the first one.
    EXPECT_EQ((*placed)[3], 0xE2);
}

TEST(ExportMetadata, BuiltinProfileIsAValidSrgbDisplayProfile) {
    const auto& profile = builtin_srgb_profile();
    ASSERT_EQ(profile.size(), 588u);
    const auto summary = summarize_icc_profile(profile);
    ASSERT_TRUE(summary) << summary.error().message().en;
    // The length is given because these fields are four characters without a terminating zero;
    // "RGB " includes its trailing space.
    EXPECT_EQ(std::string(summary->device_class.data(), 4), "mntr");
    EXPECT_EQ(std::string(summary->color_space.data(), 4), "RGB ");
    EXPECT_EQ(summary->major_version, 4);
    EXPECT_EQ(summary->tag_count, 11u);
}

}  // namespace
}  // namespace brivanta::image
