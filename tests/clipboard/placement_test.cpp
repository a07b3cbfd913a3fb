/*
 * Tests the record that ties a pasted PNG to a place on screen. A record is written for a small
 * encoded PNG and read back against the same bytes, and the reader accepts it only if length,
 * digest, image size and placement all hold. Most of the work is in tables of damaged records,
 * each made from a good one by a small change. The binary screen position record is built by hand
 * here and goes through its own reader, with the digest borrowed from the JSON record.
 */
#include "clipboard/placement.hpp"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "image/png/writer.hpp"

namespace brivanta::clipboard {
namespace {

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    // The view borrows the string's storage, so the string must outlive it. The length comes from
    // the string itself, which keeps bytes after a NUL.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::uint8_t> small_png(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4, 200);
    std::vector<std::uint8_t> png;
    EXPECT_TRUE(image::encode_png_image(width, height, pixels, png, image::PngPreset::UltraFast));
    return png;
}

TEST(ClipboardPlacement, ValidatesScaleAndRegion) {
    // A scale must be above 0 and at most 1. NaN has its own row because every ordered comparison
    // with it is false, so a check that only looks for values outside the range would let it pass.
    // A scroll region may start at negative coordinates, but its width and height, the last two
    // numbers, must be positive.
    const std::pair<ClipboardPlacement, bool> cases[] = {
        {std::monostate{}, true},
        {ExactPlacement{1, 2, 1.0F}, true},
        {ExactPlacement{1, 2, 0.25F}, true},
        {ExactPlacement{1, 2, 0.0F}, false},
        {ExactPlacement{1, 2, -0.5F}, false},
        {ExactPlacement{1, 2, 1.0001F}, false},
        {ExactPlacement{1, 2, std::numeric_limits<float>::quiet_NaN()}, false},
        {ScrollPlacement{ScrollAxis::Vertical, -5, 3, 1, 1}, true},
        {ScrollPlacement{ScrollAxis::Vertical, 0, 0, 0, 10}, false},
        {ScrollPlacement{ScrollAxis::Horizontal, 0, 0, 10, -1}, false},
    };
    for (const auto& [placement, valid] : cases) {
        const auto checked = validate_placement(placement);
        EXPECT_EQ(static_cast<bool>(checked), valid);
        if (!checked) {
            EXPECT_EQ(checked.error().message().zh, "贴图落点无效");
        }
    }
}

// The record's exact text, and that it reads back for the PNG it names.
TEST(ClipboardPlacement, RecordHasItsKeysInOrderAndReadsBack) {
    const auto png = small_png(3, 2);
    const auto exact = placement_record(ExactPlacement{100, 200, 1.0F}, png, 3, 2);
    const std::string prefix = R"({"version":2,"png_bytes":)" + std::to_string(png.size()) + R"(,"png_sha256":")";
    ASSERT_TRUE(exact.starts_with(prefix)) << exact;
    // A SHA-256 digest is 32 bytes, hence 64 lowercase hex digits. They are checked for form only,
    // and the text on both sides is compared exactly.
    const std::string digest = exact.substr(prefix.size(), 64);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(exact.substr(prefix.size() + 64),
              R"(","width":3,"height":2,"layout":"exact","origin":[100,200],"scale":1.0})");
    EXPECT_NE(placement_record(ExactPlacement{-4, 5, 0.5F}, png, 3, 2).find(R"("origin":[-4,5],"scale":0.5})"),
              std::string::npos);
    const auto scroll = placement_record(ScrollPlacement{ScrollAxis::Horizontal, -10, 20, 300, 40}, png, 3, 2);
    EXPECT_TRUE(scroll.ends_with(R"("layout":"scroll","axis":"horizontal","region":[-10,20,300,40]})")) << scroll;

    const std::pair<std::string, ClipboardPlacement> records[] = {
        {exact, ExactPlacement{100, 200, 1.0F}},
        {scroll, ScrollPlacement{ScrollAxis::Horizontal, -10, 20, 300, 40}},
        // Text after a NUL is not part of the record.
        {exact + std::string("\0trailing", 9), ExactPlacement{100, 200, 1.0F}},
    };
    for (const auto& [record, placement] : records) {
        const auto read = read_placement_record(bytes_of(record), png);
        ASSERT_TRUE(read) << record;
        EXPECT_EQ(read->placement, placement);
        // The length read back is that of the PNG the record was made for, which tells a caller
        // how many of the clipboard's bytes belong to it.
        EXPECT_EQ(read->png_bytes, png.size());
    }
    // The record may bind a prefix of what the clipboard holds.
    auto longer = png;
    // png_bytes still names the shorter length, so the added byte stays outside the digest and the
    // record holds.
    longer.push_back(0);
    EXPECT_TRUE(read_placement_record(bytes_of(exact), longer));
}

// The clipboard is outside input: anything that is not exactly a record for this PNG is refused.
TEST(ClipboardPlacement, ReaderRefusesMalformedRecords) {
    const auto png = small_png(3, 2);
    const auto good = placement_record(ExactPlacement{100, 200, 1.0F}, png, 3, 2);
    // Works on a copy of the good record and changes the first match only. If the text is not
    // found, the expectation fails and replace throws, so a stale edit cannot pass as a damaged
    // record.
    const auto edited = [&](const std::string& from, const std::string& to) {
        auto text = good;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // Several rows sit right at a limit. A PNG's signature, chunk length and type, width and
    // height take 8 + 8 + 8 = 24 bytes, so 23 cannot hold the size. 4294967296 is 2^32, one more
    // than 32 bits can hold. The digest row inserts a digit, making 65 and shifting the rest. In
    // the last row trailing spaces are still valid JSON, so it is the length that must cause the
    // refusal.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not json", "{\"version\":2,"},
        {"an array", "[2]"},
        {"version 1", edited("\"version\":2", "\"version\":1")},
        {"version as text", edited("\"version\":2", "\"version\":\"2\"")},
        {"missing width", edited("\"width\":3,", "")},
        {"unknown key", edited("\"width\":3,", "\"width\":3,\"extra\":1,")},
        {"longer than the png", edited("\"png_bytes\":" + std::to_string(png.size()),
                                       "\"png_bytes\":" + std::to_string(png.size() + 1))},
        {"shorter than a header", edited("\"png_bytes\":" + std::to_string(png.size()), "\"png_bytes\":23")},
        {"negative length", edited("\"png_bytes\":" + std::to_string(png.size()), "\"png_bytes\":-1")},
        {"width differs", edited("\"width\":3", "\"width\":4")},
        {"height differs", edited("\"height\":2", "\"height\":1")},
        {"scale 0", edited("\"scale\":1.0", "\"scale\":0")},
        {"scale above 1", edited("\"scale\":1.0", "\"scale\":1.5")},
        {"origin of three", edited("[100,200]", "[100,200,3]")},
        {"origin beyond 32 bits", edited("[100,200]", "[100,4294967296]")},
        {"unknown layout", edited("\"exact\"", "\"tiled\"")},
        {"scroll fields missing", edited("\"exact\"", "\"scroll\"")},
        {"digest of other bytes", edited("\"png_sha256\":\"", "\"png_sha256\":\"0")},
        {"too long", good + std::string(4096, ' ')},
    };
    for (const auto& [name, record] : cases) {
        EXPECT_FALSE(read_placement_record(bytes_of(record), png)) << name;
    }
    // A PNG that differs by one byte no longer matches the digest.
    auto changed = png;
    // The signature and IHDR chunk end at byte 32, so changing byte 40 leaves width and height
    // intact and the digest has to catch it.
    changed[40] ^= 1;
    EXPECT_FALSE(read_placement_record(bytes_of(good), changed));
    // The bound bytes must be a PNG with that IHDR.
    std::vector<std::uint8_t> not_png(png.size(), 0);
    // Length and digest do match these bytes, so the refusal has to come from looking at the
    // content itself.
    const auto foreign = placement_record(ExactPlacement{1, 1, 1.0F}, not_png, 3, 2);
    EXPECT_FALSE(read_placement_record(bytes_of(foreign), not_png));
}

// The older binary record: LMTPOS01, x, y, the prefix length and the raw digest, little-endian.
std::vector<std::uint8_t> screen_position_record(std::int32_t x, std::int32_t y, std::uint64_t length,
                                                 const std::string& digest_hex) {
    std::vector<std::uint8_t> record{'L', 'M', 'T', 'P', 'O', 'S', '0', '1'};
    // The cast to unsigned comes before the shift, so a negative coordinate is written as its
    // two's complement bytes: -40 becomes D8 FF FF FF.
    for (std::size_t i = 0; i < 4; ++i) record.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(x) >> (8 * i)));
    for (std::size_t i = 0; i < 4; ++i) record.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(y) >> (8 * i)));
    for (std::size_t i = 0; i < 8; ++i) record.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    // Two hex digits make one byte, so the 64 digits become 32. The string must be at least that
    // long and hold only hex digits.
    for (std::size_t i = 0; i < 64; i += 2) record.push_back(static_cast<std::uint8_t>(std::stoi(digest_hex.substr(i, 2), nullptr, 16)));
    return record;
}

TEST(ClipboardPlacement, ScreenPositionRecordGivesAnExactPlaceAtScaleOne) {
    const auto png = small_png(3, 2);
    // The digest as the JSON record writes it, read back into bytes.
    const auto json = placement_record(ExactPlacement{0, 0, 1.0F}, png, 3, 2);
    // 14 is the length of the searched text, both key quotes, the colon and the opening quote
    // included, so the cut starts at the first digit.
    const auto digest = json.substr(json.find("\"png_sha256\":\"") + 14, 64);
    const auto good = screen_position_record(-40, 1200, png.size(), digest);
    // 8 bytes of magic, 4 + 4 of coordinates, 8 of length and 32 of digest make 56.
    ASSERT_EQ(good.size(), 56u);
    const auto read = read_screen_position_record(good, png);
    ASSERT_TRUE(read);
    // The binary record has no field for a scale, so the reader supplies 1.0.
    EXPECT_EQ(read->placement, (ClipboardPlacement{ExactPlacement{-40, 1200, 1.0F}}));
    EXPECT_EQ(read->png_bytes, png.size());
    // Extra bytes after the 56 do not matter.
    auto padded = good;
    padded.resize(80, 7);
    EXPECT_TRUE(read_screen_position_record(padded, png));

    auto other_magic = good;
    other_magic[7] = '2';
    auto short_record = good;
    short_record.pop_back();
    auto wrong_digest = good;
    // The digest fills bytes 24 to 55, so byte 30 damages it and leaves magic, place and length as
    // they were.
    wrong_digest[30] ^= 1;
    // The last two rows carry the right digest for the whole PNG, so only the length is wrong: 0
    // binds no bytes, and one past the end would cover a byte the buffer does not have.
    const std::pair<const char*, std::vector<std::uint8_t>> refused[] = {
        {"other magic", other_magic},
        {"55 bytes", short_record},
        {"digest of other bytes", wrong_digest},
        {"length 0", screen_position_record(1, 2, 0, digest)},
        {"longer than the png", screen_position_record(1, 2, png.size() + 1, digest)},
    };
    for (const auto& [name, record] : refused) {
        EXPECT_FALSE(read_screen_position_record(record, png)) << name;
    }
}

}  // namespace
}  // namespace brivanta::clipboard
