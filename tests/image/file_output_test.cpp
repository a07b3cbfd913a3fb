#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "image/file_output.hpp"
#include "image/png_save.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::image {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Every entry of the folder except `keep`.
std::vector<std::string> entries_except(const fs::path& folder, const std::string& keep) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename() != keep) names.push_back(entry.path().filename().string());
    }
    return names;
}

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(FileOutput, WritesAndReplacesAsAllowed) {
    testing::TempDataDir dir;
    const auto target = dir.path() / "shot.bin";
    ASSERT_TRUE(write_image_file_atomically(bytes_of("first"), target, ReplaceExisting::Forbid));
    EXPECT_EQ(read_text(target), "first");

    const auto refused = write_image_file_atomically(bytes_of("second"), target, ReplaceExisting::Forbid);
    ASSERT_FALSE(refused);
    EXPECT_EQ(read_text(target), "first");
    EXPECT_TRUE(entries_except(dir.path(), "shot.bin").empty());

    ASSERT_TRUE(write_image_file_atomically(bytes_of("third"), target, ReplaceExisting::Allow));
    EXPECT_EQ(read_text(target), "third");
    EXPECT_TRUE(entries_except(dir.path(), "shot.bin").empty());
}

TEST(FileOutput, TrailingSeparatorNamesTheFileAndBadNamesAreRefused) {
    testing::TempDataDir dir;
    ASSERT_TRUE(write_image_file_atomically(bytes_of("x"), fs::path(dir.path().string() + "/a.png/"),
                                            ReplaceExisting::Forbid));
    EXPECT_EQ(read_text(dir.path() / "a.png"), "x");
    for (const fs::path& bad : {fs::path("/"), dir.path() / "..", fs::path()}) {
        SCOPED_TRACE(bad.string());
        const auto result = create_save_temp_file(bad);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message().zh, "保存文件名无效");
    }
}

TEST(FileOutput, CancelledWritesLeaveNothing) {
    testing::TempDataDir dir;
    core::CancelSource before;
    before.cancel_and_drop();
    auto early = write_output_file_cancellable(bytes_of("data"), dir.path() / "a.png", ReplaceExisting::Forbid,
                                               before.token());
    ASSERT_TRUE(early);
    EXPECT_FALSE(*early);
    EXPECT_TRUE(fs::is_empty(dir.path()));

    // Cancelled just before the move: the temporary file is gone and the old target stays.
    write_text(dir.path() / "b.png", "old");
    core::CancelSource late;
    auto temp = create_save_temp_file(dir.path() / "b.png");
    ASSERT_TRUE(temp);
    ASSERT_TRUE(temp->write_all(bytes_of("new")));
    ASSERT_TRUE(temp->sync_and_close());
    late.cancel_and_drop();
    auto moved = move_temp_into_place(std::move(*temp), dir.path() / "b.png", ReplaceExisting::Allow, late.token());
    ASSERT_TRUE(moved);
    EXPECT_FALSE(*moved);
    EXPECT_EQ(read_text(dir.path() / "b.png"), "old");
    EXPECT_TRUE(entries_except(dir.path(), "b.png").empty());
}

// Once the rename has happened the save is complete: a folder flush that cannot even open the
// folder afterwards (here: no descriptor left) must not report the finished save as failed.
TEST(FileOutput, MoveThatHappenedIsNotReportedAsFailure) {
    testing::TempDataDir dir;
    write_text(dir.path() / "a.png", "old");
    auto temp = create_save_temp_file(dir.path() / "a.png");
    ASSERT_TRUE(temp);
    ASSERT_TRUE(temp->write_all(bytes_of("new")));
    ASSERT_TRUE(temp->sync_and_close());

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
    EXPECT_EQ(read_text(dir.path() / "a.png"), "new");
    EXPECT_TRUE(entries_except(dir.path(), "a.png").empty());
}

TEST(FileOutput, MissingFolderFailsWithoutLeftovers) {
    testing::TempDataDir dir;
    EXPECT_FALSE(write_image_file_atomically(bytes_of("x"), dir.path() / "missing" / "a.png", ReplaceExisting::Allow));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(FileOutput, TemporaryNamesDifferAndCarryThePid) {
    testing::TempDataDir dir;
    auto a = create_save_temp_file(dir.path() / "x.png");
    auto b = create_save_temp_file(dir.path() / "x.png");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->path(), b->path());
    EXPECT_TRUE(a->path().filename().string().starts_with(".brivanta-" + std::to_string(::getpid()) + "-"));
    EXPECT_EQ(a->path().extension(), ".tmp");
}

// Process ids are reused (and small and repeating inside a sandbox): an earlier process with our
// id may have crashed and left files under the names our counter picks next.
TEST(FileOutput, NameLeftByAnEarlierProcessWithOurIdIsPassedOver) {
    testing::TempDataDir dir;
    std::uint64_t next = 0;
    {
        auto probe = create_save_temp_file(dir.path() / "a.png");
        ASSERT_TRUE(probe);
        const auto name = probe->path().filename().string();
        next = std::stoull(name.substr(name.rfind('-') + 1)) + 1;
    }
    const std::string ours = ".brivanta-" + std::to_string(::getpid()) + "-";
    for (auto n : {next, next + 1}) write_text(dir.path() / (ours + std::to_string(n) + ".tmp"), "left by a crash");
    ASSERT_TRUE(write_image_file_atomically(bytes_of("x"), dir.path() / "a.png", ReplaceExisting::Forbid));
    EXPECT_EQ(read_text(dir.path() / "a.png"), "x");
    EXPECT_EQ(entries_except(dir.path(), "a.png").size(), 2u);
}

TEST(FileOutput, SweepsTemporaryFilesOfDeadProcessesOnly) {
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
        write_text(dir.path() / c.name, "left behind");
        fs::last_write_time(dir.path() / c.name, fs::file_time_type::clock::now() - c.age);
    }
    ASSERT_TRUE(write_image_file_atomically(bytes_of("x"), dir.path() / "out.png", ReplaceExisting::Forbid));
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir.path() / c.name), !c.removed) << c.name;
}

TEST(FileOutput, OutputFolderCheckRefusesLinksAndMissingFolders) {
    testing::TempDataDir dir;
    fs::create_directory(dir.path() / "real");
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "link");
    EXPECT_TRUE(check_output_folder(dir.path() / "real"));
    const auto linked = check_output_folder(dir.path() / "link");
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error().message().en,
              "The output folder must exist locally and cannot be a link or cloud placeholder");
    EXPECT_FALSE(check_output_folder(dir.path() / "missing"));
}

TEST(FileOutput, PathIdentityRefusesLinksAndFolders) {
    testing::TempDataDir dir;
    write_text(dir.path() / "a.png", "a");
    fs::create_symlink(dir.path() / "a.png", dir.path() / "link.png");
    const auto missing = read_path_identity(dir.path() / "none.png");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->has_value());
    const auto first = read_path_identity(dir.path() / "a.png");
    const auto again = read_path_identity(dir.path() / "a.png");
    ASSERT_TRUE(first && again && first->has_value());
    EXPECT_EQ(**first, **again);
    for (const auto& path : {dir.path() / "link.png", dir.path()}) {
        const auto refused = read_path_identity(path);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().en, "Cannot identify a non-regular file");
    }
}

TEST(FileOutput, PathComparisonIgnoresCaseAndSeparators) {
    EXPECT_TRUE(paths_equal_ignoring_case("/A/b.png", "/a//B.PNG"));
    EXPECT_TRUE(paths_equal_ignoring_case("/a/b/", "/A/B"));
    EXPECT_FALSE(paths_equal_ignoring_case("a/b.png", "/a/b.png"));
}

TEST(PngSave, ReplacesTargetAndRefusesBadBuffersBeforeTouchingDisk) {
    testing::TempDataDir dir;
    const auto target = dir.path() / "p.png";
    write_text(target, "old");
    BgraImage image{{0, 0, 255, 255, 0, 255, 0, 0, 255, 0, 0, 255, 9, 9, 9, 255}, 0, 2, 2};
    ASSERT_TRUE(save_owned_image_to_path(image, target));
    EXPECT_EQ(read_text(target).substr(1, 3), "PNG");
    EXPECT_TRUE(entries_except(dir.path(), "p.png").empty());

    image.pixels.push_back(0);  // one byte too long
    const auto refused = save_png_file(2, 2, image.pixels, dir.path() / "q.png");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "保存图片尺寸与像素数据不一致");
    EXPECT_TRUE(entries_except(dir.path(), "p.png").empty());
}

}  // namespace
}  // namespace brivanta::image
