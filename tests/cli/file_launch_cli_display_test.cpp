#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_data_dir.hpp"

namespace brivanta::cli {
namespace {

// A worker that fails on a display reports to the console that waits for it: its own line on
// standard error and its exit status, then the console's line and status 1. It shows no box, which
// would keep the console waiting for someone to close it (the time limit would end the run).
TEST(FileLaunchCliOnADisplay, AWorkerFailureReachesTheConsoleWithoutABox) {
    testing::TempDataDir dir;
    std::ofstream(dir.path() / "broken.png") << "not an image at all";
    const auto program = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "lumetra-cli";
    const std::string command = "cd '" + dir.path().string() + "' && BRIVANTA_DATA_DIR='" + dir.path().string() +
                                "' BRIVANTA_LANGUAGE=en timeout 60 '" + program.string() +
                                "' --pin-file broken.png 2>stderr.txt; echo $?";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string status;
    std::array<char, 256> buffer{};
    while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) status.append(buffer.data(), got);
    ::pclose(pipe);
    std::ifstream errors(dir.path() / "stderr.txt");
    const std::string err(std::istreambuf_iterator<char>(errors), {});
    EXPECT_EQ(status, "1\n") << err;
    EXPECT_NE(err.find("Lumetra Studio："), std::string::npos) << err;
    EXPECT_NE(err.find("broken.png"), std::string::npos) << err;
    EXPECT_TRUE(err.ends_with("Lumetra：The file viewing, editing or pinning process failed\n")) << err;
}

}  // namespace
}  // namespace brivanta::cli
