#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_io/atomic_write.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::core {
namespace {

namespace fs = std::filesystem;
using testing::entries_except;
using testing::read_file;
using testing::write_file;

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The sequence number the next temporary file of this process takes.
std::uint64_t next_temp_sequence(const fs::path& target, const TempFileOptions& options = {}) {
    auto probe = create_save_temp_file(target, options);
    EXPECT_TRUE(probe);
    if (!probe) return 0;
    const auto name = probe->path().filename().string();
    const auto dash = name.rfind('-');
    return std::stoull(name.substr(dash + 1, name.size() - dash - 1 - options.suffix.size())) + 1;
}

TEST(AtomicWrite, WritesAndReplacesAsAllowed) {
    testing::TempDataDir dir;
    const auto target = dir.path() / "shot.bin";
    ASSERT_TRUE(write_file_atomically(bytes_of("first"), target));
    EXPECT_EQ(read_file(target), "first");

    const auto refused = write_file_atomically(bytes_of("second"), target, {.replace = ReplaceExisting::Forbid});
    ASSERT_FALSE(refused);
    EXPECT_EQ(read_file(target), "first");
    EXPECT_TRUE(entries_except(dir.path(), "shot.bin").empty());

    ASSERT_TRUE(write_file_atomically(bytes_of("third"), target, {.replace = ReplaceExisting::Allow}));
    EXPECT_EQ(read_file(target), "third");
    EXPECT_TRUE(entries_except(dir.path(), "shot.bin").empty());
}

// A link at the target is never written through: without replacing it is refused, and replacing
// puts a regular file in the link's place. The file the link pointed at keeps its bytes.
TEST(AtomicWrite, LinkAtTheTargetIsNeverWrittenThrough) {
    struct Case { const char* name; ReplaceExisting replace; bool written; };
    const Case cases[] = {
        {"no replace", ReplaceExisting::Forbid, false},
        {"replace", ReplaceExisting::Allow, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDataDir dir;
        write_file(dir.path() / "real.txt", "real");
        fs::create_symlink(dir.path() / "real.txt", dir.path() / "link.txt");
        const auto result = write_file_atomically(bytes_of("new"), dir.path() / "link.txt", {.replace = c.replace});
        EXPECT_EQ(result.has_value(), c.written);
        EXPECT_EQ(read_file(dir.path() / "real.txt"), "real");
        EXPECT_EQ(fs::is_symlink(dir.path() / "link.txt"), !c.written);
        if (c.written) {
            EXPECT_EQ(read_file(dir.path() / "link.txt"), "new");
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
    }
}

TEST(AtomicWrite, TrailingSeparatorNamesTheFileAndBadNamesAreRefused) {
    testing::TempDataDir dir;
    ASSERT_TRUE(write_file_atomically(bytes_of("x"), fs::path(dir.path().string() + "/a.png/")));
    EXPECT_EQ(read_file(dir.path() / "a.png"), "x");
    for (const fs::path& bad : {fs::path("/"), dir.path() / "..", fs::path()}) {
        SCOPED_TRACE(bad.string());
        const auto result = create_save_temp_file(bad);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message().zh, "保存文件名无效");
    }
}

TEST(AtomicWrite, CancelledWritesLeaveNothing) {
    testing::TempDataDir dir;
    CancelSource before;
    before.cancel_and_drop();
    auto early = write_file_atomically(bytes_of("data"), dir.path() / "a.png", {}, before.token());
    ASSERT_TRUE(early);
    EXPECT_FALSE(*early);
    EXPECT_TRUE(fs::is_empty(dir.path()));

    // Cancelled just before the move: the temporary file is gone and the old target stays.
    write_file(dir.path() / "b.png", "old");
    CancelSource late;
    auto temp = create_save_temp_file(dir.path() / "b.png");
    ASSERT_TRUE(temp);
    ASSERT_TRUE(temp->write_all(bytes_of("new")));
    ASSERT_TRUE(temp->sync());
    late.cancel_and_drop();
    auto moved = move_temp_into_place(std::move(*temp), dir.path() / "b.png", ReplaceExisting::Allow, late.token());
    ASSERT_TRUE(moved);
    EXPECT_FALSE(*moved);
    EXPECT_EQ(read_file(dir.path() / "b.png"), "old");
    EXPECT_TRUE(entries_except(dir.path(), "b.png").empty());
}

// A process that swaps the temporary name for a link after its exclusive creation redirects
// nothing: the bytes go into the file that was created, the file the link points at keeps its
// bytes, and the move refuses to put the link (or what it points at) in the target's place.
TEST(AtomicWrite, TemporaryNameSwappedForALinkRedirectsNothing) {
    struct Case { const char* name; bool swap_before_write; };
    const Case cases[] = {{"swapped before the write", true}, {"swapped before the move", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDataDir dir;
        write_file(dir.path() / "victim.txt", "precious");
        write_file(dir.path() / "a.png", "old");
        auto temp = create_save_temp_file(dir.path() / "a.png");
        ASSERT_TRUE(temp);
        const auto swap = [&] {
            ASSERT_EQ(::unlink(temp->path().c_str()), 0);
            fs::create_symlink(dir.path() / "victim.txt", temp->path());
        };
        if (c.swap_before_write) swap();
        ASSERT_TRUE(temp->write_all(bytes_of("new")));
        ASSERT_TRUE(temp->sync());
        if (!c.swap_before_write) swap();
        const auto moved = move_temp_into_place(std::move(*temp), dir.path() / "a.png", ReplaceExisting::Allow, {});
        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().message().en,
                  "The temporary file was replaced while it was written; nothing was saved");
        EXPECT_EQ(read_file(dir.path() / "victim.txt"), "precious");
        EXPECT_EQ(read_file(dir.path() / "a.png"), "old");
        EXPECT_FALSE(fs::is_symlink(dir.path() / "a.png"));
    }
}

// Once the rename has happened the save is complete: a folder flush that cannot even open the
// folder afterwards (here: no descriptor left) must not report the finished save as failed.
TEST(AtomicWrite, MoveThatHappenedIsNotReportedAsFailure) {
    testing::TempDataDir dir;
    write_file(dir.path() / "a.png", "old");
    auto temp = create_save_temp_file(dir.path() / "a.png");
    ASSERT_TRUE(temp);
    ASSERT_TRUE(temp->write_all(bytes_of("new")));
    ASSERT_TRUE(temp->sync());

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> held;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held.push_back(fd);
    auto moved = move_temp_into_place(std::move(*temp), dir.path() / "a.png", ReplaceExisting::Allow, {});
    for (int fd : held) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);

    ASSERT_TRUE(moved) << moved.error().message().en;
    EXPECT_TRUE(*moved);
    EXPECT_EQ(read_file(dir.path() / "a.png"), "new");
    EXPECT_TRUE(entries_except(dir.path(), "a.png").empty());
}

// Failures at each step leave the folder as it was: no temporary file stays behind.
TEST(AtomicWrite, FailuresLeaveNoTemporaryFile) {
    testing::TempDataDir dir;
    EXPECT_FALSE(write_file_atomically(bytes_of("x"), dir.path() / "missing" / "a.png"));
    EXPECT_TRUE(fs::is_empty(dir.path()));

    // The move fails: a folder that is not empty stands at the target.
    fs::create_directories(dir.path() / "taken" / "inside");
    EXPECT_FALSE(write_file_atomically(bytes_of("x"), dir.path() / "taken", {.replace = ReplaceExisting::Allow}));
    EXPECT_TRUE(entries_except(dir.path(), "taken").empty());

    // The write fails: the file size limit stops it after the first bytes.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 4;
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    const auto too_big = write_file_atomically(bytes_of("more than four bytes"), dir.path() / "big.bin");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    ASSERT_FALSE(too_big);
    EXPECT_TRUE(entries_except(dir.path(), "taken").empty());
}

TEST(AtomicWrite, TemporaryNamesDifferAndCarryThePid) {
    testing::TempDataDir dir;
    auto a = create_save_temp_file(dir.path() / "x.png");
    auto b = create_save_temp_file(dir.path() / "x.png");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->path(), b->path());
    EXPECT_TRUE(a->path().filename().string().starts_with(".brivanta-" + std::to_string(::getpid()) + "-"));
    EXPECT_EQ(a->path().extension(), ".tmp");
}

// Process ids are reused (and small and repeating inside a sandbox): an earlier process with our
// id may have crashed and left files under the names our counter picks next. A link planted
// there is passed over too, never followed.
TEST(AtomicWrite, NameLeftByAnEarlierProcessWithOurIdIsPassedOver) {
    testing::TempDataDir dir;
    const std::uint64_t next = next_temp_sequence(dir.path() / "a.png");
    const std::string ours = ".brivanta-" + std::to_string(::getpid()) + "-";
    write_file(dir.path() / (ours + std::to_string(next) + ".tmp"), "left by a crash");
    write_file(dir.path() / "elsewhere", "untouched");
    fs::create_symlink(dir.path() / "elsewhere", dir.path() / (ours + std::to_string(next + 1) + ".tmp"));
    ASSERT_TRUE(write_file_atomically(bytes_of("x"), dir.path() / "a.png"));
    EXPECT_EQ(read_file(dir.path() / "a.png"), "x");
    EXPECT_EQ(read_file(dir.path() / "elsewhere"), "untouched");
    EXPECT_EQ(entries_except(dir.path(), "a.png").size(), 3u);
}

// A naming of its own, and a `busy` error once every name it may try is taken.
TEST(AtomicWrite, OwnNamingGivesUpAsBusyAfterItsAttempts) {
    testing::TempDataDir dir;
    const TempFileOptions naming{.prefix = ".job-", .suffix = ".part", .attempts = 3};
    const std::uint64_t next = next_temp_sequence(dir.path() / "a.bin", naming);
    for (std::uint64_t i = next; i < next + 3; ++i) {
        write_file(dir.path() / (".job-" + std::to_string(::getpid()) + "-" + std::to_string(i) + ".part"), "");
    }
    const auto refused = create_save_temp_file(dir.path() / "a.bin", naming);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), ErrorKind::busy);
    const auto created = create_save_temp_file(dir.path() / "a.bin", naming);
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->path().filename().string().ends_with(".part"));
}

TEST(AtomicWrite, OwnerOnlyFilesAreCreatedPrivate) {
    testing::TempDataDir dir;
    const mode_t previous = ::umask(0);
    const auto shared = write_file_atomically(bytes_of("a"), dir.path() / "shared");
    const auto private_file = write_file_atomically(bytes_of("b"), dir.path() / "private", {.access = FileAccess::OwnerOnly});
    ::umask(previous);
    ASSERT_TRUE(shared && private_file);
    struct stat info {};
    ASSERT_EQ(::stat((dir.path() / "shared").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ASSERT_EQ(::stat((dir.path() / "private").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AtomicWrite, SweepsTemporaryFilesOfDeadProcessesOnly) {
    testing::TempDataDir dir;
    // A pid at the top of the kernel's range (never in use here), a live pid, and names that are
    // not ours. A fresh file of an unknown pid may belong to a writer on another machine sharing
    // the folder, so only files left unwritten for long are taken as crash leftovers.
    const std::string dead = ".brivanta-4194300-";
    const std::string live = ".brivanta-" + std::to_string(::getppid()) + "-";
    struct Case { std::string name; std::chrono::hours age; bool removed; };
    const Case cases[] = {
        {dead + "0.tmp", std::chrono::hours(2), true},
        {dead + "1.tmp", std::chrono::hours(0), false},
        {live + "3.tmp", std::chrono::hours(2), false},
        {".brivanta-x-1.tmp", std::chrono::hours(2), false},
        {"photo.tmp", std::chrono::hours(2), false},
    };
    for (const auto& c : cases) {
        write_file(dir.path() / c.name, "left behind");
        fs::last_write_time(dir.path() / c.name, fs::file_time_type::clock::now() - c.age);
    }
    ASSERT_TRUE(write_file_atomically(bytes_of("x"), dir.path() / "out.png"));
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir.path() / c.name), !c.removed) << c.name;
}

}  // namespace
}  // namespace brivanta::core
