/*
 * Checks how the system image preflight judges HEIF containers, using small files assembled byte
 * by byte. A table pairs each file with the exact English message it must give, so a reworded
 * message fails here even if the decision is the same. No row expects "ok": an accepted container
 * still fails at the later bitstream check, and that check's message is the sign that the
 * container rules passed. Two further tests cover the offset in front of an EXIF item's TIFF data
 * and a preflight whose token was canceled beforehand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/heif/heif_preflight.hpp"
#include "image/heif/system_image_error.hpp"
#include "image/heif_fixture.hpp"

namespace brivanta::image {
namespace {

using heif_fixture::box;
using heif_fixture::Bytes;
using heif_fixture::concat;
using heif_fixture::full_box;
using heif_fixture::HandMade;

const std::string kUnsupported =
    "System image preflight requires independent still items with complete dimension "
    "associations; this structure is unsupported";
// Stands for malformed data, such as sizes or extents that do not fit and a repeated ftyp, whereas
// kUnsupported is for readable structures outside the accepted subset.
const std::string kInvalid = "Invalid system image BMFF directory, association, or range";
const std::string kBudget = "System image dimensions or directory exceed the preflight budget";
// What a container that passed gives for the hand-made item's empty configuration record.
const std::string kContainerPassed =
    "HEVC bitstream structure is outside the controlled still-image subset";

// Folds success and failure into one string, so a table row needs a single expected value.
std::string preflight_message(const Bytes& file) {
    const auto directory = preflight_system_image(file, 256u << 20, {});
    return directory ? "ok" : directory.error().message().en;
}

// Each call edits a fresh HandMade, so no change leaks into another row. The parameter is a plain
// function pointer, so only lambdas without captures fit.
HandMade with(void (*change)(HandMade&)) {
    HandMade made;
    change(made);
    return made;
}

TEST(HeifPreflight, ContainerRulesGiveTheirKinds) {
    const Bytes plain = HandMade{}.bytes();
    Bytes size_64_of_12 = heif_fixture::ftyp();
    // A 32-bit size of 1 says that a 64-bit size follows the type. That makes the header 4 + 4 + 8
    // = 16 bytes, so the 12 written below cannot even cover the header.
    heif_fixture::put(size_64_of_12, 1, 4);
    size_64_of_12.insert(size_64_of_12.end(), {'f', 'r', 'e', 'e'});
    heif_fixture::put(size_64_of_12, 12, 8);
    Bytes meta_of_size_0 = heif_fixture::ftyp();
    // Size 0 means "to the end of the file". The last mdat may use it, but here it is a meta box,
    // which is expected to be refused.
    heif_fixture::put(meta_of_size_0, 0, 4);
    meta_of_size_0.insert(meta_of_size_0.end(), {'m', 'e', 't', 'a', 0, 0, 0, 0});
    Bytes last_mdat_to_the_end = plain;
    // The hand-made mdat is last: a size of 0 runs it to the end of the file.
    const std::size_t mdat_at = plain.size() - 8 - 16;
    // Only the four size bytes change, so the file keeps its length and the item's extent still
    // points at the same payload. The position assumes an 8-byte header and a 16-byte payload.
    std::fill_n(last_mdat_to_the_end.begin() + static_cast<std::ptrdiff_t>(mdat_at), 4, 0);
    Bytes many_boxes = heif_fixture::ftyp();
    // The ftyp counts too: 1 + 4096 gives the 4097 boxes of the row.
    for (int i = 0; i < 4096; ++i) many_boxes = concat({many_boxes, box("free", {})});
    // The payload alone is exactly 8 MiB, so the ftyp and the box header take the total over it.
    Bytes directory_over_8_mib = concat({heif_fixture::ftyp(), box("free", Bytes(8u << 20, 0))});
    Bytes runs_past_parent = plain;
    // The meta box's size one byte larger than the file leaves room for.
    const std::size_t meta_at = heif_fixture::ftyp().size();
    // This is the low byte of the big-endian size. The cast drops a carry, so the size grows by
    // one only while this byte is below 0xFF.
    runs_past_parent[meta_at + 3] = static_cast<std::uint8_t>(runs_past_parent[meta_at + 3] + 1);

    struct Case {
        const char* name;
        Bytes file;
        std::string want;
    };
    // The pixel rows sit on both sides of the cap: 8000 x 4000 is exactly 32,000,000 and passes,
    // 8001 x 4000 is 32,004,000 and does not. The 65,536 x 1 row has few pixels, so it tests a
    // limit on the side length instead.
    const std::vector<Case> cases = {
        {"a valid container", plain, kContainerPassed},
        {"ftyp alone", heif_fixture::ftyp(), kUnsupported},
        {"ftyp then moov", concat({heif_fixture::ftyp(), box("moov", {})}), kUnsupported},
        {"a second ftyp", concat({heif_fixture::ftyp(), heif_fixture::ftyp()}), kInvalid},
        {"a sequence brand", with([](HandMade& m) { m.file_type = heif_fixture::ftyp("heic", {"mif1", "msf1"}); }).bytes(),
         kUnsupported},
        {"a last mdat of size 0", last_mdat_to_the_end, kContainerPassed},
        {"a meta of size 0", meta_of_size_0, kUnsupported},
        {"a 64-bit size below its header", size_64_of_12, kInvalid},
        {"a box one byte past its parent", runs_past_parent, kInvalid},
        {"4097 boxes", many_boxes, kBudget},
        {"directory bytes over 8 MiB", directory_over_8_mib, kBudget},
        {"infe version 1", with([](HandMade& m) { m.infe_version = 1; }).bytes(), kUnsupported},
        {"a grid item", with([](HandMade& m) { m.item_type = "grid"; }).bytes(), kUnsupported},
        {"iloc length size 0", with([](HandMade& m) { m.iloc_sizes = 0x40; }).bytes(), kUnsupported},
        {"meta holding dinf", with([](HandMade& m) { m.meta_extra = {box("dinf", {})}; }).bytes(), kUnsupported},
        {"ispe of exactly 32,000,000 pixels",
         with([](HandMade& m) { m.properties[0] = heif_fixture::ispe(8000, 4000); }).bytes(), kContainerPassed},
        {"ispe past the pixel cap",
         with([](HandMade& m) { m.properties[0] = heif_fixture::ispe(8001, 4000); }).bytes(), kBudget},
        {"ispe 65,536 wide", with([](HandMade& m) { m.properties[0] = heif_fixture::ispe(65'536, 1); }).bytes(),
         kBudget},
        {"irot by 90 degrees", with([](HandMade& m) { m.properties.push_back(box("irot", {1})); }).bytes(),
         kUnsupported},
        {"irot 0 and pasp 1:1", with([](HandMade& m) {
             // A rotation of 0 and square pixels leave the picture unchanged, so these properties
             // are accepted where a quarter turn or 2:1 pixels are not.
             m.properties.push_back(box("irot", {0}));
             m.properties.push_back(box("pasp", {0, 0, 0, 1, 0, 0, 0, 1}));
         }).bytes(),
         kContainerPassed},
        {"pasp 2:1", with([](HandMade& m) { m.properties.push_back(box("pasp", {0, 0, 0, 2, 0, 0, 0, 1})); }).bytes(),
         kUnsupported},
        {"an ICC profile of 4 MiB", with([](HandMade& m) { m.properties.push_back(heif_fixture::colr_icc(4u << 20)); }).bytes(),
         kContainerPassed},
        {"an ICC profile over 4 MiB",
         with([](HandMade& m) { m.properties.push_back(heif_fixture::colr_icc((4u << 20) + 1)); }).bytes(),
         kUnsupported},
        {"two ICC profiles", with([](HandMade& m) {
             // Both profiles are tiny, so their number causes the refusal and not the 4 MiB limit.
             m.properties.push_back(heif_fixture::colr_icc(8));
             m.properties.push_back(heif_fixture::colr_icc(8));
         }).bytes(),
         "Multiple ICC profiles associated with an item are unsupported"},
        {"no spatial extents", with([](HandMade& m) { m.properties.erase(m.properties.begin()); }).bytes(),
         kUnsupported},
        {"an extent outside the mdat payload", with([](HandMade& m) { m.extent_shift = -4; }).bytes(), kInvalid},
        {"a primary item that is EXIF", with([](HandMade& m) {
             m.item_type = "Exif";
             m.properties.clear();
         }).bytes(),
         kUnsupported},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message; since EXPECT_EQ does not stop the test, the
        // remaining rows still run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(preflight_message(c.file), c.want);
    }
}

TEST(HeifPreflight, ExifItemOffsetIsSkippedBeforeTheTiffHeader) {
    // A little-endian TIFF header and one directory holding Orientation = 6.
    const Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
    // Gives the number of the returned orientation value, or the error text. The number is not the
    // EXIF one: Orientation 6 comes back as 1.
    const auto orientation_of = [](const Bytes& exif) {
        const auto read = read_heif_exif_orientation(exif, {});
        return read ? std::to_string(static_cast<int>(*read)) : read.error().message().en;
    };
    EXPECT_EQ(orientation_of(concat({{0, 0, 0, 0}, tiff})), "1"); // rotate 90° clockwise
    // The leading big-endian offset counts from the byte after itself, so 6 skips the "Exif"
    // marker and its two zero bytes.
    EXPECT_EQ(orientation_of(concat({{0, 0, 0, 6, 'E', 'x', 'i', 'f', 0, 0}, tiff})), "1");
    // The offset is valid but no TIFF data follows it.
    EXPECT_EQ(orientation_of({0, 0, 0, 0}), "Invalid first EXIF directory");
    // In 32-bit arithmetic 0xFFFFFFFF + 4 would wrap to 3, a position inside these 100 bytes, so
    // the offset has to be refused without wrapping.
    Bytes far_offset = {0xFF, 0xFF, 0xFF, 0xFF};
    far_offset.resize(100, 0);
    EXPECT_EQ(orientation_of(far_offset), "Invalid or truncated HEIF EXIF TIFF offset");
}

TEST(HeifPreflight, CancelStopsThePreflight) {
    core::CancelSource source;
    // Canceling comes before the call, so the result does not depend on timing.
    source.cancel_and_drop();
    const auto directory = preflight_system_image(HandMade{}.bytes(), 256u << 20, source.token());
    ASSERT_FALSE(directory);
    // This file would give an error even without canceling, so the kind is what shows that the
    // token was noticed.
    EXPECT_EQ(system_image_error_kind(directory.error()), SystemImageErrorKind::Canceled);
    EXPECT_EQ(directory.error().message().en, "System image reading canceled");
}

} // namespace
} // namespace brivanta::image
