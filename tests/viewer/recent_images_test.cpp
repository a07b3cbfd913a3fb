/*
 * Checks the list of recently opened images and the selection that moves over it. Paths are
 * normalised as they are pushed, so different spellings of one file meet in a single entry, with
 * the newest in front. The selection is an index that has to stay on a row while entries come and
 * go.
 */
#include "viewer/recent_images.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace brivanta::viewer {
namespace {

namespace fs = std::filesystem;

TEST(RecentImages, PathsAreMadeAbsoluteWithDotsFolded) {
    struct Case {
        fs::path in;
        std::optional<fs::path> want;
    };
    // An empty path has no normal form, while a relative one is resolved against the current
    // directory.
    const Case cases[] = {
        {"/p/./q/../r.png", fs::path("/p/r.png")},
        {"/../a.png", fs::path("/a.png")}, // a parent at the root stays on the root
        {"/p/q/../../../b.png", fs::path("/b.png")},
        {"", std::nullopt},
        {"rel.png", fs::current_path() / "rel.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_recent_path(c.in), c.want) << c.in;
}

TEST(RecentImages, TheSameFileIsKeptOnceAtTheFrontAndTwelveAtMost) {
    RecentImages recent;
    for (int i = 0; i < 13; ++i) recent.push("/pics/" + std::to_string(i) + ".png");
    ASSERT_EQ(recent.entries().size(), 12u);
    EXPECT_EQ(recent.entries().front(), "/pics/12.png");
    EXPECT_EQ(recent.entries().back(), "/pics/1.png"); // 0 fell off
    // Moves the selection off the front, so that the reset to 0 by the next push can be seen.
    recent.move_selection(3);
    // Folds to /pics/5.png, which is already listed, so that entry moves to the front and the
    // count stays at 12.
    recent.push("/pics/./x/../5.png");
    EXPECT_EQ(recent.entries().size(), 12u);
    EXPECT_EQ(recent.entries().front(), "/pics/5.png");
    EXPECT_EQ(recent.selected(), 0u);
    // An empty path is ignored and leaves the list as it was.
    recent.push("");
    EXPECT_EQ(recent.entries().front(), "/pics/5.png");

    recent.replace("/pics/5.png", "/pics/renamed.png");
    EXPECT_EQ(recent.entries().front(), "/pics/renamed.png");
    EXPECT_EQ(std::ranges::count(recent.entries(), fs::path("/pics/5.png")), 0);
}

TEST(RecentImages, TheSelectionStaysOnTheRows) {
    RecentImages recent;
    // On an empty list the index is 0 with no row behind it; the missing path is what tells a
    // caller that nothing is selected.
    recent.move_selection(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(recent.selected(), 0u);
    EXPECT_FALSE(recent.selected_path());
    for (const char* name : {"/a.png", "/b.png", "/c.png"}) recent.push(name); // c, b, a
    recent.move_selection(-1);
    EXPECT_EQ(recent.selected(), 0u);
    // Any step past an end stops at that end, here index 2, and does not wrap round.
    recent.move_selection(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(recent.selected_path(), fs::path("/a.png"));
    recent.move_selection(1);
    EXPECT_EQ(recent.selected(), 2u);
    // Removing the selected last row selects the new last row.
    recent.remove("/a.png");
    // Index 2 no longer exists with two rows left, so it drops to 1.
    EXPECT_EQ(recent.selected(), 1u);
    recent.move_selection(std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(recent.selected(), 0u);
    recent.toggle();
    EXPECT_TRUE(recent.is_open());
    recent.clear();
    EXPECT_TRUE(recent.is_open()) << "clearing keeps the panel open";
    EXPECT_TRUE(recent.entries().empty());
    recent.push("/only.png");
    recent.remove("/only.png");
    // Removing the sole row leaves the index at 0, not below it.
    EXPECT_EQ(recent.selected(), 0u);
}

}  // namespace
}  // namespace brivanta::viewer
