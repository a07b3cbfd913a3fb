#include "viewer/thumbnail_strip.hpp"

#include <gtest/gtest.h>

namespace brivanta::viewer {
namespace {

TEST(ThumbnailStrip, TheWindowHoldsAnOddNumberOfSlotsAroundTheCurrentEntry) {
    struct Case {
        std::uint64_t count, current;
        float width;
        StripWindow want;
    };
    const Case cases[] = {
        {100, 50, 105, {50, 51}},    // no whole slot: one, the current entry
        {100, 50, 300, {49, 52}},    // (300 − 18) / 94 = 3
        {100, 50, 400, {49, 52}},    // 4 slots lowered to 3
        {100, 50, 2000, {45, 56}},   // never more than 11
        {100, 0, 676, {0, 7}},       // kept inside the list at either end
        {100, 99, 676, {93, 100}},
        {3, 1, 2000, {0, 3}},        // fewer entries than slots
        {5, 9, 676, {0, 5}},         // a current index past the end counts as the last
        {0, 0, 676, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.current << " " << c.width);
        EXPECT_EQ(strip_window(c.count, c.current, c.width), c.want);
    }
}

image::ImageCollection folder_of(std::uint64_t count, std::uint64_t current) {
    image::ImageCollection folder;
    for (std::uint64_t i = 0; i < count; ++i) folder.paths.push_back("f" + std::to_string(i) + ".png");
    folder.current = current;
    return folder;
}

std::vector<std::uint64_t> indexes(const ThumbnailList& list) {
    std::vector<std::uint64_t> out;
    for (const auto& [index, path] : list) out.push_back(index);
    return out;
}

TEST(ThumbnailStrip, AsksNearestFirstOnceAndKeepsWhatItHolds) {
    ThumbnailStrip strip;
    auto folder = folder_of(100, 0);
    auto asked = strip.refresh(folder, 676, 1, 0);
    ASSERT_TRUE(asked);
    // Seven slots [0, 7) widened to [0, 8), nearest to the current entry first.
    EXPECT_EQ(indexes(*asked), (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(strip.refresh(folder, 676, 1, 0)) << "the same request is not sent twice";

    const auto pixels = std::make_shared<const image::BgraImage>();
    strip.take(strip.revision(), 1, pixels);
    strip.take(strip.revision(), 2, nullptr);      // a thumbnail that failed
    strip.take(strip.revision() - 1, 3, pixels);   // one of an older request
    EXPECT_TRUE(strip.entry(1)->loaded && strip.entry(1)->image);
    EXPECT_TRUE(strip.entry(2)->loaded && !strip.entry(2)->image);
    EXPECT_FALSE(strip.entry(3)->loaded);

    // One step on: the window stays, the generation changed; what is held is not asked again,
    // the failed entry is.
    folder.current = 1;
    asked = strip.refresh(folder, 676, 2, 0);
    ASSERT_TRUE(asked);
    EXPECT_EQ(indexes(*asked), (std::vector<std::uint64_t>{0, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(strip.entry(1)->image, pixels);

    // At the far end the window is [93, 100), asked from [92, 100).
    folder.current = 99;
    asked = strip.refresh(folder, 676, 3, 0);
    ASSERT_TRUE(asked);
    EXPECT_EQ(indexes(*asked), (std::vector<std::uint64_t>{99, 98, 97, 96, 95, 94, 93, 92}));
    EXPECT_EQ(strip.entry(1), nullptr);
}

TEST(ThumbnailStrip, TheCurrentEntryShowsTheShownImagesThumbnailAtOnce) {
    ThumbnailStrip strip;
    auto folder = folder_of(5, 2);
    const auto shown = std::make_shared<const image::BgraImage>(image::BgraImage{{1, 2, 3, 4}, 0, 1, 1});
    auto asked = strip.refresh(folder, 676, 1, 0, shown);
    ASSERT_TRUE(asked);
    EXPECT_EQ(indexes(*asked), (std::vector<std::uint64_t>{1, 3, 0, 4})) << "the shown entry is not decoded again";
    ASSERT_TRUE(strip.entry(2)->loaded);
    EXPECT_EQ(strip.entry(2)->image, shown);

    // A thumbnail the strip already holds for the entry stays; a failed one is kept as failed.
    const auto decoded = std::make_shared<const image::BgraImage>();
    strip.take(strip.revision(), 3, decoded);
    strip.take(strip.revision(), 4, nullptr);
    folder.current = 3;
    asked = strip.refresh(folder, 676, 2, 0, shown);
    ASSERT_TRUE(asked);
    EXPECT_EQ(strip.entry(3)->image, decoded);
    EXPECT_TRUE(strip.entry(4)->loaded && !strip.entry(4)->image);
    EXPECT_EQ(indexes(*asked), (std::vector<std::uint64_t>{4, 1, 0}));
}

}  // namespace
}  // namespace brivanta::viewer
