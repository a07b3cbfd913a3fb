#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cancel_token.hpp"
#include "image/decode/entries.hpp"
#include "image/heif/hevc_access_unit.hpp"
#include "image/heif/hevc_native.hpp"
#include "image/heif/system_image_error.hpp"
#include "image/hevc_fixture.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

const char kRefusal[] = "Native HDR requires an independent HEVC Main10/4:2:0 image and P010 output";
const char kInvalid[] = "Invalid native HEVC image data or output";

unsigned nal_type(const Bytes& unit) { return (unit[0] >> 1) & 0x3Fu; }

// A grey Main 10 picture of x265: its units, its hvcC and the item's length-prefixed slices.
struct EncodedItem {
    std::vector<Bytes> units = hevc_fixture::encode_main10(64, 64, 700, 16);
    Bytes hvcc = hevc_fixture::hvcc_of(units);
    Bytes coded;

    EncodedItem() {
        for (const Bytes& unit : units) {
            if (nal_type(unit) >= 32 && nal_type(unit) <= 34) continue;
            heif_fixture::put(coded, unit.size(), 4);
            coded.insert(coded.end(), unit.begin(), unit.end());
        }
    }

    NativeHevcItem item(CicpColour container = {1, 16, 1, 1}) const {
        NativeHevcItem native;
        native.bitstream = ItemBitstream::of_flat(coded);
        native.hvcc = hvcc;
        native.picture = {64, 64, 64, 64, 0, 0, {1, 16, 1, 1}, CodedSampleModel::Ycc, 10, 1};
        native.container_colour = container;
        return native;
    }

    // The Annex B unit worked out from the units themselves: VPS, SPS, PPS, then the rest.
    Bytes expected_access_unit() const {
        Bytes out;
        for (const unsigned type : {32u, 33u, 34u}) {
            for (const Bytes& unit : units) {
                if (nal_type(unit) != type) continue;
                out.insert(out.end(), {0, 0, 0, 1});
                out.insert(out.end(), unit.begin(), unit.end());
            }
        }
        for (const Bytes& unit : units) {
            if (nal_type(unit) >= 32 && nal_type(unit) <= 34) continue;
            out.insert(out.end(), {0, 0, 0, 1});
            out.insert(out.end(), unit.begin(), unit.end());
        }
        return out;
    }
};

// The configuration record's subset: a fourth array, a profile other than Main 10 or a 4:4:4
// chroma format is outside it; two PPS, a length past the record or a trailing byte is malformed.
TEST(NativeHevc, ConfigurationRecordHoldsExactlyTheStillSubset) {
    const EncodedItem encoded;
    ASSERT_FALSE(encoded.units.empty());
    const auto sets = check_native_hvcc(encoded.hvcc);
    ASSERT_TRUE(sets) << sets.error().message().en;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(nal_type(Bytes((*sets)[i].begin(), (*sets)[i].end())), 32 + i);

    const auto edited = [&](auto edit) {
        Bytes record = encoded.hvcc;
        edit(record);
        return record;
    };
    // The PPS array is the last: its header sits 5 bytes plus the PPS before the end.
    const Bytes pps((*sets)[2].begin(), (*sets)[2].end());
    const std::size_t pps_array = encoded.hvcc.size() - pps.size() - 5;
    struct Case {
        const char* name;
        Bytes record;
        const char* message;
    };
    const Case cases[] = {
        {"four arrays", edited([](Bytes& r) { r[22] = 4; }), kRefusal},
        {"Main profile", edited([](Bytes& r) { r[1] = static_cast<std::uint8_t>((r[1] & 0xE0) | 1); }), kRefusal},
        {"4:4:4", edited([](Bytes& r) { r[16] = static_cast<std::uint8_t>(r[16] | 3); }), kRefusal},
        {"two PPS", edited([&](Bytes& r) { r[pps_array + 2] = 2; }), kInvalid},
        {"PPS past the end", edited([&](Bytes& r) { r[pps_array + 4] = static_cast<std::uint8_t>(r[pps_array + 4] + 1); }), kInvalid},
        {"a trailing byte", edited([](Bytes& r) { r.push_back(0); }), kInvalid},
    };
    for (const Case& c : cases) {
        const auto refused = check_native_hvcc(c.record);
        ASSERT_FALSE(refused) << c.name;
        EXPECT_EQ(refused.error().message().en, c.message) << c.name;
    }
}

// The access unit is measured, then built at exactly that size: start codes before the
// parameter sets and each unit. A unit that runs past the item is malformed.
TEST(NativeHevc, AccessUnitIsBuiltAtItsMeasuredSize) {
    const EncodedItem encoded;
    const NativeHevcItem item = encoded.item();
    const auto measured = measure_annexb_access_unit(item, core::CancelToken{});
    ASSERT_TRUE(measured) << measured.error().message().en;
    const Bytes expected = encoded.expected_access_unit();
    EXPECT_EQ(*measured, expected.size());
    const auto built = build_annexb_access_unit(item, *measured, core::CancelToken{});
    ASSERT_TRUE(built) << built.error().message().en;
    EXPECT_EQ(*built, expected);
    EXPECT_EQ(built->capacity(), built->size());

    // Cutting the item's last byte leaves its last unit running one byte past the end.
    const Bytes shortened(encoded.coded.begin(), encoded.coded.end() - 1);
    NativeHevcItem cut = item;
    cut.bitstream = ItemBitstream::of_flat(shortened);
    const auto refused = measure_annexb_access_unit(cut, core::CancelToken{});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, kInvalid);

    EXPECT_FALSE(p010_frame_bytes(100, 51));
    EXPECT_EQ(*p010_frame_bytes(100, 50), 15'000u);
}

// libde265 gives the picture as P010: the grey luma in the high ten bits of every word, neutral
// chroma. An item whose colours cannot be declared, or whose bitstream says other colours than
// its container, is refused before decoding as outside the subset, which sends the HDR route to
// its 8-bit copy.
TEST(NativeHevc, DecodesTenBitGreyToP010AndRefusesOtherColours) {
    const EncodedItem encoded;
    const auto picture = decode_hevc_item_to_p010(encoded.item(), 0, 268'435'456, core::CancelToken{});
    ASSERT_TRUE(picture) << picture.error().message().en;
    EXPECT_EQ(picture->width, 64u);
    EXPECT_EQ(picture->height, 64u);
    ASSERT_EQ(picture->bytes.size(), 64u * 64u * 3u);
    const auto word = [&](std::size_t at) { return picture->bytes[at] | picture->bytes[at + 1] << 8; };
    for (const std::size_t at : {std::size_t{0}, std::size_t{2 * (64 * 37 + 11)}}) {
        EXPECT_EQ(word(at) & 0x3F, 0);
        EXPECT_LE(std::abs((word(at) >> 6) - 700), 2) << at;
    }
    const std::size_t chroma = 2u * 64u * 64u;
    EXPECT_LE(std::abs((word(chroma + 2 * 21) >> 6) - 512), 2);

    for (const CicpColour container : {CicpColour{1, 1, 1, 1}, CicpColour{1, 16, 5, 1}, CicpColour{9, 16, 9, 1}}) {
        const auto refused = decode_hevc_item_to_p010(encoded.item(container), 0, 268'435'456, core::CancelToken{});
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().en, kRefusal);
        EXPECT_EQ(system_image_error_kind(refused.error()), SystemImageErrorKind::Unsupported);
    }
    core::CancelSource cancel;
    cancel.cancel_and_drop();
    const auto cancelled = decode_hevc_item_to_p010(encoded.item(), 0, 268'435'456, cancel);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(system_image_error_kind(cancelled.error()), SystemImageErrorKind::Canceled);
}

} // namespace
} // namespace brivanta::image
