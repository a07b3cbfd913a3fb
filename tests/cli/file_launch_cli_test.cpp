#include <gtest/gtest.h>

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

}  // namespace
}  // namespace brivanta::cli
