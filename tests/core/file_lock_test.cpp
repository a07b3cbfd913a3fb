#include <optional>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/file_io/file_lock.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::core {
namespace {

namespace fs = std::filesystem;

const BilingualText kLocking{"锁定", "locking"};

TEST(FileLock, SecondLockFailsAsBusyUntilTheFirstIsDropped) {
    testing::TempDataDir dir;
    const auto path = dir.path() / "store.lock";
    std::optional<FileLock> first;
    {
        auto taken = FileLock::try_lock(path, kLocking);
        ASSERT_TRUE(taken) << taken.error().message().en;
        first.emplace(std::move(*taken));
    }
    const auto second = FileLock::try_lock(path, kLocking);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind(), ErrorKind::busy);
    EXPECT_TRUE(second.error().message().en.starts_with("locking failed: "))
        << second.error().message().en;

    first.reset();
    EXPECT_TRUE(FileLock::try_lock(path, kLocking));
    // The lock file stays, private to its owner.
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST(FileLock, LinkAtTheLockPathIsRefused) {
    testing::TempDataDir dir;
    const auto path = dir.path() / "store.lock";
    fs::create_symlink(dir.path() / "elsewhere", path);
    const auto refused = FileLock::try_lock(path, kLocking);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), ErrorKind::io);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "elsewhere")));
}

TEST(FileLock, HoldsOnlyTheFileThePathStillNames) {
    testing::TempDataDir dir;
    const auto path = dir.path() / "pin.lease";
    auto taken = FileLock::try_lock(path, kLocking);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->holds(path));
    EXPECT_FALSE(taken->holds(dir.path() / "other.lease"));

    // Unlinked and created anew: a fresh open of the path is no longer excluded by our lock.
    fs::remove(path);
    EXPECT_FALSE(taken->holds(path));
    auto newcomer = FileLock::try_lock(path, kLocking);
    ASSERT_TRUE(newcomer);
    EXPECT_TRUE(newcomer->holds(path));
    EXPECT_FALSE(taken->holds(path));

    const FileLock moved = std::move(*newcomer);
    EXPECT_TRUE(moved.holds(path));
    EXPECT_FALSE(newcomer->holds(path));
}

}  // namespace
}  // namespace brivanta::core
