#include <gtest/gtest.h>

#include <fstream>

#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/named_mutex.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::studio {
namespace {

std::filesystem::path studio_program() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "lumetra-studio";
}

struct Run {
    int status = -1;
    std::string error;
    double seconds = 0;
};

// Runs lumetra-studio without a display, its data and runtime folders in `folder`; `output` is
// the stream the run keeps ("2>&1 >/dev/null": standard error; "2>/dev/null": standard output).
Run run_studio(const std::filesystem::path& folder, const std::string& arguments,
               const std::string& environment = "", const std::string& output = "2>&1 >/dev/null") {
    const std::string command = "cd '" + folder.string() + "' && env -u DISPLAY BRIVANTA_DATA_DIR='" +
                                folder.string() + "' XDG_RUNTIME_DIR='" + folder.string() + "' " + environment +
                                " '" + studio_program().string() + "' " + arguments + " " + output;
    const auto start = std::chrono::steady_clock::now();
    std::FILE* pipe = ::popen(command.c_str(), "r");
    Run run;
    std::array<char, 4096> buffer{};
    while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.error.append(buffer.data(), got);
    run.status = WEXITSTATUS(::pclose(pipe));
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

TEST(StudioProgram, InvalidQuickCodeIsOneLineAndStatusOne) {
    testing::TempDataDir folder;
    const auto run = run_studio(folder.path(), "--quick x");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error, "Lumetra Studio：--quick 动作编码无效\n");
    const auto missing = run_studio(folder.path(), "--smoke --quick");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.error, "Lumetra Studio：--quick 缺少动作编码\n");
}

// "--help" prints the usage and starts nothing; an option the program does not know is an error
// with its message and status 2, where both used to start a screen capture (which, without a
// display, would fail on the display instead).
TEST(StudioProgram, HelpPrintsTheUsageAndAnUnknownOptionIsRefused) {
    testing::TempDataDir folder;
    const auto help = run_studio(folder.path(), "--help", "BRIVANTA_LANGUAGE=en", "2>/dev/null");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.error.starts_with("Lumetra 0.4.18\n")) << help.error;
    EXPECT_NE(help.error.find("lumetra-studio --pin-file image.png [--at x,y]"), std::string::npos) << help.error;
    EXPECT_EQ(run_studio(folder.path(), "--fullscreen -h", "", "2>&1 >/dev/null").error, "");
    struct Case {
        const char* arguments;
        const char* named;
    };
    for (const auto& [arguments, named] : {Case{"--bogus", "--bogus"}, Case{"--fullscreen --regoin", "--regoin"},
                                           Case{"-x --quick 0", "-x"}}) {
        const auto run = run_studio(folder.path(), arguments, "BRIVANTA_LANGUAGE=en");
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.error, std::string("Lumetra Studio：Unknown option: ") + named +
                                 " (lumetra-studio --help lists the options)\n")
            << arguments;
    }
    const auto chinese = run_studio(folder.path(), "--bogus", "BRIVANTA_LANGUAGE=zh");
    EXPECT_EQ(chinese.error, "Lumetra Studio：未知参数：--bogus（lumetra-studio --help 列出可用参数）\n");
}

// Every row whose job belongs to a later part of the program says so and exits 2.
TEST(StudioProgram, JobsNotBuiltYetSaySoWithStatusTwo) {
    testing::TempDataDir folder;
    for (const char* arguments : {"--qr-smoke", "--tray-popup-d3d-probe",
                                  "--long-pipeline-smoke", "--rotation-smoke"}) {
        const auto run = run_studio(folder.path(), arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.error.find("尚未构建"), std::string::npos) << arguments << ": " << run.error;
        EXPECT_TRUE(run.error.starts_with("Lumetra")) << run.error;
    }
}

// The tray popup's standby names what its command line lacks before it touches the display.
TEST(StudioProgram, TheTrayPopupStandbyNamesItsMissingOwner) {
    testing::TempDataDir folder;
    const std::pair<const char*, const char*> cases[] = {
        {"--tray-popup-standby", "Lumetra 托盘弹层：弹层待命缺少属主窗口\n"},
        {"--tray-popup-standby 12", "Lumetra 托盘弹层：弹层待命缺少属主进程号\n"},
        {"--tray-popup-standby 12 34 --prewarm 100", "Lumetra 托盘弹层：预热缺少锚点\n"},
    };
    for (const auto& [arguments, message] : cases) {
        const auto run = run_studio(folder.path(), arguments);
        EXPECT_EQ(run.status, 1) << arguments;
        EXPECT_EQ(run.error, message) << arguments;
    }
}

// A viewer, editor or tool asked for by its option is a file launch even when its file is missing
// or was never given: it says it is not built rather than starting a screen capture (which, with
// no display, fails on the display instead).
TEST(StudioProgram, FileOptionsWithoutTheirWindowNeverStartACapture) {
    testing::TempDataDir folder;
    // The video viewer checks its files in its window: without a display it fails as a job.
    const auto video = run_studio(folder.path(), "--view-video missing.mp4");
    EXPECT_EQ(video.status, 1);
    EXPECT_NE(video.error.find("DISPLAY"), std::string::npos) << video.error;
    // A missing file to edit ends the editor with the file's message before any window.
    const auto edit = run_studio(folder.path(), "--edit-file missing.png");
    EXPECT_EQ(edit.status, 1);
    EXPECT_NE(edit.error.find("missing.png"), std::string::npos) << edit.error;
    // A tool is its own window: without a display it fails as a job, and still starts no capture.
    const auto tool = run_studio(folder.path(), "--open-tool compare missing.png");
    EXPECT_EQ(tool.status, 1);
    EXPECT_NE(tool.error.find("DISPLAY"), std::string::npos) << tool.error;
}

// A path alone does not say whether to view, pin or edit the file: the program names the options
// and starts nothing (before, it claimed a file launch was not built).
TEST(StudioProgram, APlainFileArgumentNamesTheOptionsThatOpenIt) {
    testing::TempDataDir folder;
    const auto shot = folder.path() / "shot.png";
    std::ofstream(shot) << "png";
    const auto run = run_studio(folder.path(), shot.string());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.error.find(shot.string()), std::string::npos) << run.error;
    EXPECT_NE(run.error.find("--view-image"), std::string::npos) << run.error;
    EXPECT_NE(run.error.find("--pin-file"), std::string::npos) << run.error;
}

// The image viewer refuses a file it cannot read before any window opens, and without a display
// it says so; neither falls through to a capture.
TEST(StudioProgram, TheImageViewerReportsWhatKeepsItFromOpening) {
    testing::TempDataDir folder;
    struct Case {
        const char* arguments;
        const char* error;
    };
    for (const Case c : {Case{"--view-image missing.png", "Lumetra Studio：读取“missing.png”失败：No such file or directory\n"},
                         Case{"--view-image", "Lumetra Studio：没有 X 显示：未设置 DISPLAY\n"}}) {
        const auto run = run_studio(folder.path(), c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments;
        EXPECT_EQ(run.error, c.error) << c.arguments;
    }
}

// A display that cannot be reached fails the job; the error box that would follow needs that
// same display, so the line on standard error is the whole report (Qt would abort the process).
TEST(StudioProgram, AnUnreachableDisplayIsReportedWithoutAborting) {
    testing::TempDataDir folder;
    const auto run = run_studio(folder.path(), "--pin-file missing.png", "DISPLAY=:65000");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error, "Lumetra Studio：读取“missing.png”失败：No such file or directory\n");
}

TEST(StudioProgram, StandbyArgumentErrorsUseTheModeLabel) {
    testing::TempDataDir folder;
    const auto run = run_studio(folder.path(), "--capture-standby 1 2 0 5");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error, "Lumetra 快速截图进程：待命参数实例标识无效\n");
    const auto short_run = run_studio(folder.path(), "--capture-standby 1 2 3");
    EXPECT_EQ(short_run.error, "Lumetra 快速截图进程：缺少托盘实例标识\n");
    const auto negative = run_studio(folder.path(), "--capture-standby -1 2 3 4");
    EXPECT_EQ(negative.status, 1);
    EXPECT_NE(negative.error.find("-1"), std::string::npos) << negative.error;
}

// With the start-up trace on (any value, even empty), the entry writes its record first.
TEST(StudioProgram, StartupTraceEntryRecord) {
    testing::TempDataDir folder;
    const auto unusable = run_studio(folder.path(), "--qr-smoke",
                                     "BRIVANTA_STARTUP_TRACE= BRIVANTA_STARTUP_REQUEST_QPC=abc", "2>/dev/null");
    EXPECT_TRUE(unusable.error.starts_with("{\"phase\":\"startup_entry\",\"pid\":")) << unusable.error;
    EXPECT_NE(unusable.error.find("\"request_to_entry_ms\":null}\n"), std::string::npos) << unusable.error;
    const auto stamped = run_studio(folder.path(), "--qr-smoke", "BRIVANTA_STARTUP_TRACE=1 BRIVANTA_STARTUP_REQUEST_QPC=+1",
                                    "2>/dev/null");
    EXPECT_EQ(stamped.error.find("null"), std::string::npos) << stamped.error;
    const auto off = run_studio(folder.path(), "--qr-smoke", "", "2>/dev/null");
    EXPECT_EQ(off.error, "");
}

// While another capture holds the session, a plain capture ends at once with success.
TEST(StudioProgram, SecondCaptureExitsAtOnceWhileTheSessionIsHeld) {
    testing::TempDataDir folder;
    platform::RuntimeDirInputs inputs;
    inputs.xdg_runtime_dir = folder.path().string();
    auto runtime = platform::ensure_runtime_dir(inputs);
    ASSERT_TRUE(runtime);
    auto held = platform::NamedMutex::try_acquire_in(*runtime, "Local\\Brivanta.MVP.Capture");
    ASSERT_TRUE(held);
    const auto run = run_studio(folder.path(), "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.error, "");
    EXPECT_LT(run.seconds, 5.0);
}

}  // namespace
}  // namespace brivanta::studio
