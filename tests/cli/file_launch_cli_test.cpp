#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "console_process.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::cli {
namespace {

using testing::run_console;

// The console's last line; the worker writes to the same standard error before it.
bool ends_with_worker_failure(const std::string& err) {
    return err.ends_with("Lumetra：文件查看、编辑或贴图工作进程失败\n") ||
           err.ends_with("Lumetra：The file viewing, editing or pinning process failed\n");
}

// The GUI worker beside the console program is not built yet and exits with status 2, so a
// command that reaches it fails with the worker message; one refused before the start never names
// the worker.
TEST(FileLaunchCli, ChecksTheRequestBeforeStartingTheWorker) {
    testing::TempDataDir dir;
    std::ofstream(dir.path() / "a.png") << "x";
    std::filesystem::create_directory(dir.path() / "folder");
    struct Case {
        const char* arguments;
        bool reaches_worker;
    };
    const Case cases[] = {
        {"--pin-clipboard --at 100,200", true},        // no file to check
        {"--view-video missing.mp4", true},            // videos are checked by the player
        {"--pin-file a.png --at 5,6", true},
        {"--open-tool compare a.png folder", false},   // every tool file is checked first
        {"--edit-file missing.png", false},
        {"--output shot.png --pin-file a.png", false}, // the entry must come first
        {"--pin-file a.png --region 0,0,1,1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto outcome = run_console(dir.path(), c.arguments);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(ends_with_worker_failure(outcome.err), c.reaches_worker) << outcome.err;
        // A refused request starts nothing, so the console's line is the only one.
        if (!c.reaches_worker) {
            EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        }
    }
}

// What the worker's image read would refuse is refused in the console, before the worker starts
// and with the console's one line: a FIFO (whose read would never end), a device, a link, a file
// over the 256 MiB read limit. Such a worker used to fail with a box nobody was there to close,
// and the console waited on it.
TEST(FileLaunchCli, RefusesWhatTheImageReadWouldRefuseBeforeStartingTheWorker) {
    testing::TempDataDir dir;
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.png").c_str(), 0600), 0);
    std::ofstream(dir.path() / "small.png") << "x";
    std::filesystem::create_symlink(dir.path() / "small.png", dir.path() / "link.png");
    // 2 GiB without taking the space: a sparse file.
    std::ofstream(dir.path() / "large.png").close();
    std::filesystem::resize_file(dir.path() / "large.png", std::uint64_t{2} << 30);
    struct Case {
        const char* arguments;
        const char* says;
    };
    const Case cases[] = {
        {"--pin-file pipe.png", "不是普通文件"},
        {"--pin-edit-file /dev/zero", "不是普通文件"},
        {"--view-image link.png", "不是普通文件"},
        {"--pin-file large.png --at 5,6", "超过图片读取上限"},
        {"--open-tool compare small.png large.png", "超过图片读取上限"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto outcome = run_console(dir.path(), c.arguments);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_FALSE(ends_with_worker_failure(outcome.err)) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
    }
}

}  // namespace
}  // namespace brivanta::cli
