/*
 * Follows one PreviewImageLifecycle through successive frames, where each retire call gets the ids
 * now shown, ids dropped unseen and a release callback. State carries over from call to call, so
 * the steps depend on their order.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "pin_window/chrome/preview_image_lifecycle.hpp"

namespace brivanta::pin_window {
namespace {

TEST(PreviewImageLifecycle, ImagesLeaveTheFirstFrameThatNoLongerListsThem) {
    PreviewImageLifecycle lifecycle;
    std::vector<std::uint64_t> released;
    std::set<std::uint64_t> failing;
    const auto release = [&](std::uint64_t id) -> core::Result<void> {
        // Ids in failing are refused and not recorded, so released lists successes alone.
        if (failing.count(id)) return core::Error::internal("释放失败");
        released.push_back(id);
        return core::ok();
    };
    const std::vector<std::uint64_t> first{1, 2, 2};
    // False means that no release failed; otherwise the value is the error text.
    EXPECT_FALSE(lifecycle.retire(first, {}, release));
    EXPECT_EQ(lifecycle.current(), (std::vector<std::uint64_t>{1, 2})) << "a repeat counts once";
    EXPECT_TRUE(released.empty());

    const std::vector<std::uint64_t> second{2, 3};
    EXPECT_FALSE(lifecycle.retire(second, std::vector<std::uint64_t>{9, 3}, release));
    EXPECT_EQ(released, (std::vector<std::uint64_t>{1, 9})) << "2 and 3 are shown; 1 and the dropped 9 go";

    failing = {2};
    const std::vector<std::uint64_t> third{3};
    EXPECT_EQ(lifecycle.retire(third, {}, release), "释放失败");
    // The id whose release failed stays queued.
    EXPECT_EQ(lifecycle.retired(), (std::vector<std::uint64_t>{2}));
    failing.clear();
    EXPECT_FALSE(lifecycle.retire(third, {}, release));
    EXPECT_EQ(released.back(), 2u) << "retried in the next frame";
    // Counts 1, 9 and 2.
    EXPECT_EQ(lifecycle.retired_count(), 3u);
    EXPECT_EQ(lifecycle.released_count(), 3u);

    // Shown again before its release: it stays.
    failing = {3};
    EXPECT_TRUE(lifecycle.retire({}, {}, release));
    failing.clear();
    // Listing 3 again takes it off the queue without a release.
    EXPECT_FALSE(lifecycle.retire(third, {}, release));
    EXPECT_TRUE(lifecycle.retired().empty());
    EXPECT_EQ(released.back(), 2u);
}

}  // namespace
}  // namespace brivanta::pin_window
