/*
 * Checks when two paths count as the same file. The normalizing comparison runs against real
 * files, links and folders in a temporary directory, and must see through links, dot segments and
 * letter case while telling different files apart. The plain comparison works on the text alone.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "core/file_io/path_identity.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::core {
namespace {

namespace fs = std::filesystem;

TEST(PathIdentity, PathsNamingOneFileAreTheSame) {
    testing::TempDataDir dir;
    const fs::path root = dir.path();
    fs::create_directories(root / "img" / "sub");
    fs::create_directory(root / "out");
    std::ofstream(root / "img" / "A.png") << "a";
    std::ofstream(root / "img" / "b.png") << "b";
    fs::create_symlink(root / "img" / "A.png", root / "link.png");
    // A hard link is a second name of equal standing: resolving symbolic links does not lead from
    // it to A.png, so its match needs more than equal canonical paths.
    fs::create_hard_link(root / "img" / "A.png", root / "hard.png");
    struct Case {
        fs::path a;
        fs::path b;
        bool same;
    };
    const Case cases[] = {
        {root / "img" / "A.png", root / "img" / "sub" / ".." / "A.png", true},
        {root / "img" / "A.png", root / "img" / "a.PNG", true}, // letter case alone
        {root / "link.png", root / "img" / "A.png", true},
        {root / "hard.png", root / "img" / "A.png", true},
        {root / "img" / "A.png", root / "img" / "b.png", false},
        // Targets not written yet: their folders resolve.
        {root / "out" / "new.png", root / "out" / ".." / "out" / "NEW.png", true},
        {root / "out" / "new.png", root / "out" / "other.png", false},
        // A folder that does not exist gives no normal form, even for identical texts.
        {root / "none" / "x.png", root / "none" / "x.png", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.string() + " | " + c.b.string());
        EXPECT_EQ(is_same_normalized_path(c.a, c.b), c.same);
        // Asked both ways round, as the answer must not depend on the argument order.
        EXPECT_EQ(is_same_normalized_path(c.b, c.a), c.same);
    }
    // `out/sub` was never created, so the folder does not resolve, although `..` would cancel it
    // in the text.
    EXPECT_EQ(normalize_path(root / "out" / "sub" / ".." / "new.png"), std::nullopt);
    EXPECT_EQ(normalize_path(root / "out" / "new.png"), fs::canonical(root / "out") / "new.png");
}

TEST(PathIdentity, PlainComparisonResolvesNothing) {
    EXPECT_TRUE(paths_equal_ignore_case("/Videos/A.mp4", "/videos/a.MP4"));
    EXPECT_FALSE(paths_equal_ignore_case("/a/../b.mp4", "/b.mp4"));
    EXPECT_FALSE(paths_equal_ignore_case("/a/É.mp4", "/a/é.mp4")); // only ASCII letters fold
}

} // namespace
} // namespace brivanta::core
