#include <cerrno>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/file_io/unique_fd.hpp"

namespace brivanta::core {
namespace {

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// The owner closes exactly the descriptor it holds, once, wherever it was moved to.
TEST(UniqueFd, ClosesOnceWhereverOwnershipWent) {
    int raw = -1;
    UniqueFd moved_to;
    {
        UniqueFd first(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(first);
        raw = first.get();
        moved_to = std::move(first);
        EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move)
    }
    EXPECT_TRUE(is_open(raw));
    moved_to.reset();
    EXPECT_FALSE(is_open(raw));

    UniqueFd given_up(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    raw = given_up.release();
    given_up.reset();
    EXPECT_TRUE(is_open(raw));
    EXPECT_EQ(UniqueFd(raw).close(), 0);
    EXPECT_FALSE(is_open(raw));
}

// An error path reads errno after its descriptors are dropped: dropping must leave it alone,
// even when that close fails itself (here: a number that names no open file).
TEST(UniqueFd, DroppingKeepsErrno) {
    {
        const UniqueFd not_open(1 << 20);
        const UniqueFd failed(::open("/nonexistent/file", O_RDONLY | O_CLOEXEC));
        EXPECT_FALSE(failed);
        ASSERT_EQ(errno, ENOENT);
    }
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(UniqueFd(1 << 20).close(), EBADF);
}

}  // namespace
}  // namespace brivanta::core
