#include <string>

#include <gtest/gtest.h>

#include "core/file_io/file_move.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::core {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

const BilingualText kMoving{"移动", "moving"};

// Without replacing, whatever is at the target stays, a link included (and what it points at is
// never written); replacing puts the file in the place of a file or of the link itself.
TEST(FileMove, ReplacesOnlyWhenAllowedAndNeverThroughALink) {
    struct Case { const char* name; ReplaceExisting replace; bool link_at_target; bool moved; };
    const Case cases[] = {
        {"file at target, no replace", ReplaceExisting::Forbid, false, false},
        {"link at target, no replace", ReplaceExisting::Forbid, true, false},
        {"file at target, replace", ReplaceExisting::Allow, false, true},
        {"link at target, replace", ReplaceExisting::Allow, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDataDir dir;
        const auto from = dir.path() / "from";
        const auto to = dir.path() / "to";
        write_file(from, "new");
        write_file(dir.path() / "real", "real");
        if (c.link_at_target) fs::create_symlink(dir.path() / "real", to);
        else write_file(to, "old");

        const auto moved = move_file(from, to, c.replace, kMoving);
        ASSERT_EQ(moved.has_value(), c.moved);
        EXPECT_EQ(read_file(dir.path() / "real"), "real");
        if (c.moved) {
            EXPECT_FALSE(fs::exists(from));
            EXPECT_FALSE(fs::is_symlink(to));
            EXPECT_EQ(read_file(to), "new");
        } else {
            EXPECT_TRUE(moved.error().message().en.starts_with("moving failed: "))
                << moved.error().message().en;
            EXPECT_EQ(read_file(from), "new");
            EXPECT_EQ(fs::is_symlink(to), c.link_at_target);
        }
    }
}

TEST(FileMove, FreshNamePassesOverTakenNamesAndGivesUpAsBusy) {
    testing::TempDataDir dir;
    const auto from = dir.path() / "damaged";
    write_file(from, "damaged");
    write_file(dir.path() / "backup-0", "earlier backup");
    fs::create_symlink(dir.path() / "elsewhere", dir.path() / "backup-1");
    const auto candidate = [&](int attempt) {
        return dir.path() / ("backup-" + std::to_string(attempt));
    };

    const auto all_taken =
        move_to_fresh_name(from, {.candidate = candidate, .attempts = 2, .what = kMoving});
    ASSERT_FALSE(all_taken);
    EXPECT_EQ(all_taken.error().kind(), ErrorKind::busy);
    EXPECT_EQ(read_file(from), "damaged");

    const auto moved = move_to_fresh_name(from, {.candidate = candidate, .what = kMoving});
    ASSERT_TRUE(moved) << moved.error().message().en;
    EXPECT_EQ(*moved, dir.path() / "backup-2");
    EXPECT_EQ(read_file(*moved), "damaged");
    EXPECT_FALSE(fs::exists(fs::symlink_status(from)));
    EXPECT_EQ(read_file(dir.path() / "backup-0"), "earlier backup");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "elsewhere")));

    // A source that is gone is a failed move, not a lack of names.
    const auto missing = move_to_fresh_name(from, {.candidate = candidate, .what = kMoving});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), ErrorKind::io);
}

}  // namespace
}  // namespace brivanta::core
