/*
 * Runs the built console program as a child process and checks its exit status, JSON lines, error
 * text and the files it writes. The cases go through run_in, each in its own temporary folder,
 * except the interactive capture, which has to run in the background while the test plays the
 * user. The expectations rely on an X display with one 1920 × 1080 monitor at the origin.
 */
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "image/image_file_loading.hpp"
#include "platform/process.hpp"
#include "studio/studio_process.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::cli {
namespace {

struct Run {
    int status = -1;
    // The ordered variant keeps the keys as they were printed; the default json type would sort
    // them and hide a change of order.
    std::vector<nlohmann::ordered_json> lines;
    std::string error;
};

// Looks beside the running test program first, then one folder above the one that holds it.
std::filesystem::path cli_program() {
    auto beside = platform::sibling_program_path("lumetra-cli");
    if (beside && std::filesystem::exists(*beside)) return *beside;
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "lumetra-cli";
}

// Runs the console program in `folder` and parses its JSON lines.
Run run_in(const std::filesystem::path& folder, const std::string& arguments) {
    // The arguments are left unquoted for the shell to split. The error file is opened after the
    // cd, so it lands in the given folder.
    const std::string command = "cd '" + folder.string() + "' && '" + cli_program().string() + "' " + arguments +
                                " 2>stderr.txt";
    Run run;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), got);
    // pclose waits for the child to end, so the error file is complete when it is read below.
    run.status = WEXITSTATUS(::pclose(pipe));
    for (std::size_t start = 0; start < output.size();) {
        const auto end = output.find('\n', start);
        run.lines.push_back(nlohmann::ordered_json::parse(output.substr(start, end - start)));
        start = end + 1;
    }
    std::FILE* errors = std::fopen((folder / "stderr.txt").c_str(), "r");
    while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), errors)) run.error.append(buffer.data(), got);
    std::fclose(errors);
    return run;
}

TEST(CaptureCliDisplay, OutputWritesTheMonitorAndReportsInOrder) {
    testing::TempDataDir dir;
    const auto run = run_in(dir.path(), "--output shot.png");
    ASSERT_EQ(run.status, 0) << run.error;
    // One line before the capture, one for the single iteration and a summary.
    ASSERT_EQ(run.lines.size(), 3u);
    EXPECT_EQ(run.lines[0]["phase"], "before_gpu");
    std::vector<std::string> keys;
    for (const auto& [key, value] : run.lines[1].items()) keys.push_back(key);
    const std::vector<std::string> want_keys = {
        "iteration", "adapter", "screen", "region", "capture_ms", "readback_ms", "png_ms", "total_ms",
        "active_working_set_mib", "active_private_mib", "gpu_local_mib", "gpu_nonlocal_mib",
        "after_working_set_mib", "after_private_mib"};
    EXPECT_EQ(keys, want_keys);
    EXPECT_EQ(run.lines[1]["screen"], "1920x1080");
    EXPECT_EQ(run.lines[1]["region"], "1920x1080");
    EXPECT_EQ(run.lines[2]["count"], 1);
    // With a single iteration the mean and the 95th percentile are the same sample.
    EXPECT_EQ(run.lines[2]["total_mean_ms"], run.lines[2]["total_p95_ms"]);
    const auto image = image::load_image_file(dir.path() / "shot.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 1920u);
}

TEST(CaptureCliDisplay, BenchmarkWithoutOutputWritesNoFile) {
    testing::TempDataDir dir;
    const auto run = run_in(dir.path(), "--benchmark 2");
    ASSERT_EQ(run.status, 0) << run.error;
    ASSERT_EQ(run.lines.size(), 4u);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(run.lines[i]["region"], "800x600");
        // Nothing is encoded without an output path, so this time is exactly zero.
        EXPECT_EQ(run.lines[i]["png_ms"], 0.0);
    }
    // For two samples the summary takes the upper one as the median and does not average: 10 and
    // 14 would give 14.
    EXPECT_EQ(run.lines[3]["total_median_ms"], std::max(run.lines[1]["total_ms"], run.lines[2]["total_ms"]));
}

TEST(CaptureCliDisplay, AllScreensAndRegionsAndRefusals) {
    testing::TempDataDir dir;
    const auto all = run_in(dir.path(), "--all-screens --output all.png --region 10,20,30,40");
    ASSERT_EQ(all.status, 0) << all.error;
    ASSERT_EQ(all.lines.size(), 1u);
    EXPECT_EQ(all.lines[0]["phase"], "all_screens");
    EXPECT_EQ(all.lines[0]["origin"], "0,0");
    EXPECT_EQ(all.lines[0]["region"], "30x40");
    const auto image = image::load_image_file(dir.path() / "all.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->height, 40u);

    // 1900 + 21 = 1921, one pixel past the monitor's right edge.
    const auto outside = run_in(dir.path(), "--output o.png --region 1900,0,21,10");
    EXPECT_EQ(outside.status, 1);
    EXPECT_EQ(outside.lines.size(), 1u);  // the before_gpu line stays
    EXPECT_EQ(outside.error, "Lumetra：选区为空或超出显示器边界\n");
}

// The output path's extension picks the file format, for one monitor and for all screens alike;
// an extension without a format is refused and nothing is written under that name.
TEST(CaptureCliDisplay, OutputIsWrittenInTheFormatItsExtensionNames) {
    testing::TempDataDir dir;
    // The signature is looked for at offset `at`, since WebP is a RIFF container whose own mark
    // follows 8 bytes of header.
    struct Case { const char* arguments; const char* file; std::string signature; std::size_t at; };
    const Case cases[] = {
        {"--output shot.PNG --region 0,0,64,48", "shot.PNG", "\x89PNG", 0},
        {"--output shot.jpg --region 0,0,64,48", "shot.jpg", "\xff\xd8\xff", 0},
        {"--output shot.jpeg --benchmark 2 --region 0,0,64,48", "shot.jpeg", "\xff\xd8\xff", 0},
        {"--output shot.bmp --region 0,0,64,48", "shot.bmp", "BM", 0},
        {"--all-screens --output all.webp --region 5,5,64,48", "all.webp", "WEBP", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto run = run_in(dir.path(), c.arguments);
        ASSERT_EQ(run.status, 0) << run.error;
        EXPECT_EQ(testing::read_file(dir.path() / c.file).substr(c.at, c.signature.size()), c.signature);
        const auto image = image::load_image_file(dir.path() / c.file);
        ASSERT_TRUE(image) << image.error().message().en;
        EXPECT_EQ(image->width, 64u);
        EXPECT_EQ(image->height, 48u);
    }
    for (const char* file : {"shot.tif", "shot"}) {
        SCOPED_TRACE(file);
        const auto refused = run_in(dir.path(), std::string("--output ") + file);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.error, "Lumetra：支持 PNG、JPG/JPEG、BMP 或无损 WebP，请保留正确扩展名\n");
        EXPECT_FALSE(std::filesystem::exists(dir.path() / file));
    }
}

TEST(CaptureCliDisplay, SelfTestPassesEveryRotation) {
    testing::TempDataDir dir;
    const auto run = run_in(dir.path(), "--self-test");
    ASSERT_EQ(run.status, 0) << run.error;
    ASSERT_EQ(run.lines.size(), 4u);
    EXPECT_EQ(run.lines[3]["rotation"], "R270");
}

// `--capture` runs one interactive capture in the GUI program and ends with it: a drag and Enter
// leave the area on the clipboard, read back after the console program has exited.
TEST(CaptureCliDisplay, CaptureRunsAnInteractiveCaptureInTheStudio) {
    testing::TempDataDir dir;
    using studio::display::shell;
    // A root window of one known colour makes the copied pixels predictable.
    shell("xsetroot -solid '#336699'");
    const auto status_file = dir.path() / "status";
    // Runs in the background because the capture ends only after the input sent below. The status
    // is written under another name and then renamed, so the wait for the file cannot find it half
    // written.
    shell("cd '" + dir.path().string() + "' && ('" + cli_program().string() + "' --capture 2>stderr.txt; echo $? > status.part; mv status.part '" +
          status_file.string() + "') >/dev/null &");
    std::string window;
    // Sleeps 10 ms between tries, so it gives up after about 5 seconds.
    for (int i = 0; i < 500 && window.empty(); ++i) {
        window = shell("xwininfo -root -children 2>/dev/null | awk '/\"Lumetra · Qt\": \\(/ {print $1; exit}'");
        if (window.empty()) ::usleep(10000);
    }
    ASSERT_FALSE(window.empty()) << testing::read_file(dir.path() / "stderr.txt");
    ::usleep(300000);
    // The drag from (100, 100) to (200, 180) gives the 100 × 80 area checked below, and Return
    // confirms it.
    shell("xdotool mousemove 100 100 mousedown 1 mousemove 150 150 mousemove 200 180 mouseup 1 key Return");
    for (int i = 0; i < 1000 && !std::filesystem::exists(status_file); ++i) ::usleep(10000);
    EXPECT_EQ(testing::read_file(status_file), "0\n") << testing::read_file(dir.path() / "stderr.txt");

    shell("xclip -selection clipboard -t image/png -o > '" + (dir.path() / "copied.png").string() + "'");
    const auto image = image::load_image_file(dir.path() / "copied.png");
    ASSERT_TRUE(image) << image.error().message().en;
    EXPECT_EQ(image->width, 100u);
    EXPECT_EQ(image->height, 80u);
    // Pixels are stored as blue, green, red, alpha, so #336699 reads 99, 66, 33 and then an opaque
    // alpha.
    const std::vector<std::uint8_t> root_colour = {0x99, 0x66, 0x33, 0xFF};
    EXPECT_EQ(std::vector<std::uint8_t>(image->pixels.begin(), image->pixels.begin() + 4), root_colour);
}

}  // namespace
}  // namespace brivanta::cli
