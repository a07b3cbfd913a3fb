/*
 * Drives a staging folder through its life on a temporary directory: prepare makes it next to the
 * destination with a record and a held lease, the test writes the video and registers it, and the
 * folder is then published and removed, or kept for recovery. Registering has to come before
 * publishing, because publish checks the file against what was registered. The flush failure is
 * provoked by a system call filter, which cannot be taken off again, so that test runs prepare in
 * a forked child and reads the outcome from its exit code.
 */
#include "recording/recording_staging.hpp"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <fstream>

#include "support/temp_data_dir.hpp"

namespace brivanta::recording {
namespace {

void write_text(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    // The empty braces become a default-constructed iterator, which marks end of stream. A file
    // that cannot be opened therefore reads as an empty string, not as an error.
    return {std::istreambuf_iterator<char>(in), {}};
}

// From here on, opening a folder read-only to flush it fails with EIO, as on a failing disk; every
// other open (the lease, the record, listing a folder to remove it) still works.
bool fail_folder_flushes() {
    // The filter compares the whole flag word, so an open with one flag more or less is let
    // through.
    constexpr std::uint32_t flush_open = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    // Jump offsets count the instructions to skip. A call other than openat skips three and lands
    // on ALLOW; an openat loads its third argument, the flags, and falls into the EIO return on a
    // match or skips one to ALLOW.
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, flush_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
    // The no-new-privileges bit has to be set first, since the kernel refuses a filter from an
    // unprivileged process without it.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

TEST(RecordingStaging, AFolderThatCannotBeFlushedIsNotLeftBehind) {
    testing::TempDataDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 2: the filter could not be set; 3: the folder was made; 0: the flush failure was returned.
        if (!fail_folder_flushes()) ::_exit(2);
        // Exit code 4 means that prepare failed with some other error. _exit runs no destructors,
        // so the child's copy of dir is not torn down before the parent looks inside.
        const auto staging = RecordingStaging::prepare(dir.path() / "clip.mp4");
        ::_exit(staging ? 3 : staging.error().detail() == EIO ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(RecordingStaging, HoldsItsLeaseUntilKeptForRecovery) {
    testing::TempDataDir dir;
    auto staging = RecordingStaging::prepare(dir.path() / "clip.mp4");
    ASSERT_TRUE(staging.has_value()) << staging.error().message().en;
    const auto folder = staging->directory();
    EXPECT_EQ(folder.parent_path(), dir.path());
    EXPECT_TRUE(folder.filename().string().starts_with(".brivanta-recording-"));
    // The mask drops the set-id and sticky bits, so a folder with mode 02700 still compares equal
    // to 0700.
    EXPECT_EQ((std::filesystem::status(folder).permissions() & std::filesystem::perms::all), std::filesystem::perms::owner_all);
    auto manifest = read_recovery_manifest(read_text(folder / "recovery.json"));
    ASSERT_TRUE(manifest.has_value());
    EXPECT_EQ(manifest->destination_name, "clip.mp4");
    EXPECT_EQ(manifest->phase, StagingPhase::preparing);

    // Another open of the lease, even in this process, finds it held.
    auto second = take_staging_lease(folder);
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error().kind(), core::ErrorKind::busy);

    write_text(staging->video_path(), "frames");
    // Keeping the folder moves the record from preparing to interrupted and gives up the lease,
    // which is why the lease can be taken again below. The video was not registered here, and that
    // does not stop it.
    ASSERT_TRUE(staging->keep_for_recovery().has_value());
    EXPECT_TRUE(std::filesystem::exists(staging->video_path()));
    EXPECT_EQ(read_recovery_manifest(read_text(folder / "recovery.json"))->phase, StagingPhase::interrupted);
    EXPECT_TRUE(take_staging_lease(folder).has_value());
}

TEST(RecordingStaging, PublishesUnderAFreeNameWithoutReplacingAnything) {
    testing::TempDataDir dir;
    write_text(dir.path() / "clip.mp4", "older take");
    write_text(dir.path() / "clip (2).mp4", "another");
    auto staging = RecordingStaging::prepare(dir.path() / "clip.mp4");
    ASSERT_TRUE(staging.has_value());
    write_text(staging->video_path(), "new take");
    ASSERT_TRUE(staging->register_video().has_value());
    auto published = staging->publish(staging->video_path());
    ASSERT_TRUE(published.has_value()) << published.error().message().en;
    // Both clip.mp4 and clip (2).mp4 are taken, so the first free name carries the number 3.
    EXPECT_EQ(*published, dir.path() / "clip (3).mp4");
    EXPECT_EQ(read_text(*published), "new take");
    EXPECT_EQ(read_text(dir.path() / "clip.mp4"), "older take");
    ASSERT_TRUE(staging->remove().has_value());
    EXPECT_FALSE(std::filesystem::exists(staging->directory()));
}

TEST(RecordingStaging, RefusesToPublishAReplacedVideo) {
    testing::TempDataDir dir;
    auto staging = RecordingStaging::prepare(dir.path() / "clip.mp4");
    ASSERT_TRUE(staging.has_value());
    write_text(staging->video_path(), "take");
    ASSERT_TRUE(staging->register_video().has_value());
    // Another file put in its place keeps its own inode.
    write_text(dir.path() / "impostor", "impostor");
    // The impostor is written while the registered video still exists, so the two cannot share an
    // inode number; deleting first could let the number be reused.
    std::filesystem::rename(dir.path() / "impostor", staging->video_path());
    auto published = staging->publish(staging->video_path());
    ASSERT_FALSE(published.has_value());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "clip.mp4"));
}

}  // namespace
}  // namespace brivanta::recording
