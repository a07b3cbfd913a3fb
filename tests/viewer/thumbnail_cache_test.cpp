/*
 * Checks the thumbnail cache through insert and take: what counts as a match, which entry goes
 * when the cache is full, and how its count and byte total follow. The images are plain blocks
 * whose sizes are chosen for their byte counts, at four bytes a pixel.
 */
#include "viewer/thumbnail_cache.hpp"

#include <gtest/gtest.h>

namespace brivanta::viewer {
namespace {

std::shared_ptr<const image::BgraImage> picture(std::uint32_t width, std::uint32_t height) {
    return std::make_shared<const image::BgraImage>(
        image::BgraImage{std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 7), 0, width, height});
}

// The path comes from n and the identity from inode, so two calls with the same n and different
// inodes stand for a file replaced under its old name.
ThumbnailKey key(int n, std::uint64_t inode = 1) { return {"/pictures/" + std::to_string(n) + ".png", core::FileIdentity{5, inode, 0, 0}}; }

TEST(ThumbnailCache, KeysMatchOnPathAndIdentityAlike) {
    ThumbnailCache cache;
    const auto thumb = picture(4, 4);
    cache.insert(key(1), thumb);
    cache.insert({"/pictures/2.png", std::nullopt}, nullptr);
    ASSERT_TRUE(cache.take(key(1)));
    EXPECT_EQ(cache.take(key(1))->thumbnail, thumb);
    EXPECT_FALSE(cache.take(key(1, 2)));                                    // another file at the path
    EXPECT_FALSE(cache.take(ThumbnailKey{"/pictures/1.png", std::nullopt})); // identity unknown now
    EXPECT_FALSE(cache.take(std::nullopt));
    const auto failed = cache.take(ThumbnailKey{"/pictures/2.png", std::nullopt}); // a remembered failure
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->thumbnail, nullptr);
}

TEST(ThumbnailCache, TheTwentyFifthEntryEvictsTheLeastRecentlyUsed) {
    ThumbnailCache cache;
    for (int i = 0; i < 24; ++i) cache.insert(key(i), picture(2, 2));
    ASSERT_TRUE(cache.take(key(0))); // a lookup is a use: 1 is now the oldest
    cache.insert(key(24), picture(2, 2));
    EXPECT_EQ(cache.size(), 24u);
    EXPECT_TRUE(cache.take(key(0)));
    EXPECT_FALSE(cache.take(key(1)));
    // A 2 × 2 picture takes 16 bytes, so the total shows that the evicted entry's bytes were taken
    // off.
    EXPECT_EQ(cache.bytes(), 24u * 16);
}

TEST(ThumbnailCache, ANewIdentityAtAPathReplacesItsEntry) {
    ThumbnailCache cache;
    cache.insert(key(1, 1), picture(8, 8));
    // The first picture's 256 bytes must leave the total along with it; 16 are left.
    cache.insert(key(1, 9), picture(2, 2));
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.bytes(), 16u);
    EXPECT_FALSE(cache.take(key(1, 1)));
    EXPECT_TRUE(cache.take(key(1, 9)));
}

TEST(ThumbnailCache, StaysWithinItsBytesAndKeepsNothingLargerThanThem) {
    ThumbnailCache cache;
    // Three of 3 MiB do not fit in 8 MiB: the oldest goes.
    for (int i = 0; i < 3; ++i) cache.insert(key(i), picture(1024, 768));
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.bytes(), 2u * 1024 * 768 * 4);
    EXPECT_FALSE(cache.take(key(0)));
    // 1449 × 1449 × 4 is 8,398,404 bytes, just over the 8,388,608 of 8 MiB.
    cache.insert(key(2), picture(1449, 1449)); // above 8 MiB alone: dropped, and its old entry with it
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_FALSE(cache.take(key(2)));
    EXPECT_TRUE(cache.take(key(1)));
}

}  // namespace
}  // namespace brivanta::viewer
