/*
 * Runs the built program as a child process through a shell and judges it from outside, by exit
 * status and printed text. Both tests take the same path: a temporary data folder, a command line
 * that sets the environment, popen and a read to the end of the output, then pclose for the
 * status.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "support/temp_data_dir.hpp"

namespace brivanta::resident {
namespace {

// Two steps up from the running test binary: /b/tests/t gives /b/lumetra, so the program must sit
// one folder above the tests.
std::filesystem::path resident_program() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "lumetra";
}

// Without a display the tray cannot start: the program says why and fails, where Qt would abort
// it with a core dump.
TEST(ResidentProgram, WithoutADisplayItSaysSoAndFails) {
    testing::TempDataDir folder;
    for (const char* display : {"env -u DISPLAY", "env DISPLAY=:65000"}) {
        // The order of the redirections matters: stderr goes to the pipe first, then stdout alone
        // is dropped. Swapped, both would vanish and error would stay empty.
        const std::string command = "cd '" + folder.path().string() + "' && " + display + " BRIVANTA_DATA_DIR='" +
                                    folder.path().string() + "' XDG_RUNTIME_DIR='" + folder.path().string() +
                                    "' BRIVANTA_LANGUAGE=en '" + resident_program().string() + "' 2>&1 >/dev/null";
        std::FILE* pipe = ::popen(command.c_str(), "r");
        std::string error;
        std::array<char, 4096> buffer{};
        while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) error.append(buffer.data(), got);
        const int raw = ::pclose(pipe);
        // pclose gives a wait status, which WEXITSTATUS may read only after a normal exit.
        ASSERT_TRUE(WIFEXITED(raw)) << display << ": " << error;
        EXPECT_EQ(WEXITSTATUS(raw), 1) << display;
        EXPECT_TRUE(error.starts_with("Lumetra：")) << display << ": " << error;
        EXPECT_NE(error.find("X display"), std::string::npos) << display << ": " << error;
    }
}

// "--help" (or "-h", anywhere) prints the usage and starts nothing: no display is needed, and no
// tray or capture comes up.
TEST(ResidentProgram, HelpPrintsTheUsageWithoutStarting) {
    testing::TempDataDir folder;
    for (const char* arguments : {"--help", "--tray -h"}) {
        // Both streams are merged here, so the search for "X display" also covers stderr.
        const std::string command = "cd '" + folder.path().string() + "' && env -u DISPLAY BRIVANTA_DATA_DIR='" +
                                    folder.path().string() + "' BRIVANTA_LANGUAGE=en '" + resident_program().string() +
                                    "' " + arguments + " 2>&1";
        std::FILE* pipe = ::popen(command.c_str(), "r");
        std::string output;
        std::array<char, 4096> buffer{};
        while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), got);
        const int raw = ::pclose(pipe);
        ASSERT_TRUE(WIFEXITED(raw)) << arguments;
        EXPECT_EQ(WEXITSTATUS(raw), 0) << arguments;
        EXPECT_TRUE(output.starts_with("Lumetra 0.4.18\n")) << output;
        EXPECT_NE(output.find("lumetra --exit"), std::string::npos) << output;
        EXPECT_EQ(output.find("X display"), std::string::npos) << output;
    }
}

}  // namespace
}  // namespace brivanta::resident
