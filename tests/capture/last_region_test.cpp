/*
 * Checks the small record that remembers the last captured region. Callers pass regions relative
 * to the desktop, the record holds absolute coordinates, and reading turns them back; a
 * fingerprint of the desktop ties the record to one layout. Tests that touch the disk use their
 * own temporary directory, the others work on the encoded bytes.
 */
#include <gtest/gtest.h>

#include "capture/last_region.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::capture {
namespace {

TEST(LastRegion, RoundTripOnTheSameDesktopOnly) {
    testing::TempDataDir data;
    const core::DesktopRect desktop{0, 0, 1920, 1080};
    ASSERT_TRUE(write_last_region(data.path(), desktop, {100, 50, 640, 480}));
    EXPECT_EQ(read_last_region(data.path(), desktop), (RelativeRegion{100, 50, 640, 480}));
    // Another layout has another fingerprint.
    EXPECT_EQ(read_last_region(data.path(), {0, 0, 3840, 1080}), std::nullopt);
}

TEST(LastRegion, NegativeOriginStoresAbsoluteAndReturnsRelative) {
    testing::TempDataDir data;
    const core::DesktopRect desktop{-1280, -200, 3200, 1280};
    ASSERT_TRUE(write_last_region(data.path(), desktop, {10, 20, 300, 200}));
    const std::string bytes = testing::read_file(data.path() / kLastRegionFile);
    ASSERT_EQ(bytes.size(), 32u);
    // x = -1280 + 10 = -1270 little-endian two's complement at offset 12.
    EXPECT_EQ(static_cast<unsigned char>(bytes[12]), 0x0A);
    EXPECT_EQ(static_cast<unsigned char>(bytes[13]), 0xFB);
    EXPECT_EQ(static_cast<unsigned char>(bytes[15]), 0xFF);
    EXPECT_EQ(read_last_region(data.path(), desktop), (RelativeRegion{10, 20, 300, 200}));
}

TEST(LastRegion, DamagedOrForeignRecordsGiveNothing) {
    const core::DesktopRect desktop{0, 0, 1920, 1080};
    const auto good = encode_last_region(desktop, {1, 2, 3, 4});
    ASSERT_TRUE(good);
    std::vector<std::uint8_t> bytes(good->begin(), good->end());
    EXPECT_TRUE(decode_last_region(bytes, desktop));
    auto longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(decode_last_region(longer, desktop));
    auto changed = bytes;
    // A single flipped bit in a record of the right length must be enough to reject it.
    changed[20] ^= 1;
    EXPECT_FALSE(decode_last_region(changed, desktop));
    EXPECT_FALSE(decode_last_region(std::span(bytes).first(31), desktop));
}

TEST(LastRegion, WritingOutsideTheDesktopFailsAndKeepsTheOldFile) {
    testing::TempDataDir data;
    const core::DesktopRect desktop{0, 0, 1920, 1080};
    ASSERT_TRUE(write_last_region(data.path(), desktop, {0, 0, 10, 10}));
    // In turn: 1 + 1920 passes the right edge by one, a width of 0 is empty, and a region starting
    // at 1080 lies below the last row.
    const RelativeRegion refused[] = {{1, 0, 1920, 10}, {0, 0, 0, 10}, {0, 1080, 10, 1}};
    for (const auto& region : refused) {
        auto written = write_last_region(data.path(), desktop, region);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().message().zh, "上次截图区域超出桌面或坐标溢出");
    }
    // Absolute coordinates that overflow i32.
    EXPECT_FALSE(write_last_region(data.path(), {2147483000, 0, 10000, 100}, {1000, 0, 10, 10}));
    EXPECT_EQ(read_last_region(data.path(), desktop), (RelativeRegion{0, 0, 10, 10}));
}

TEST(LastRegion, FingerprintIsFnv1aOfTheFourFields) {
    // Independent computation of FNV-1a 64 over the bytes of {0, 0, 1920, 1080}.
    const std::uint8_t bytes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x07, 0, 0, 0x38, 0x04, 0, 0};
    std::uint64_t hash = 14695981039346656037ull;
    for (auto byte : bytes) {
        // FNV-1a mixes the byte in before multiplying; the other order gives a different hash. The
        // product wraps modulo 2^64, which is well defined for unsigned values.
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    EXPECT_EQ(desktop_fingerprint({0, 0, 1920, 1080}), hash);
}

}  // namespace
}  // namespace brivanta::capture
