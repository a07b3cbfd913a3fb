#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace brivanta::testing {

struct ConsoleOutcome {
    int status = -1;
    std::string out;
    std::string err;
};

// The console program built beside the test programs.
inline std::filesystem::path built_console_program() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "lumetra-cli";
}

// Runs `program` (the built console program unless named) with `arguments`, in `folder`
// (standard error goes to "stderr.txt" there).
inline ConsoleOutcome run_console(const std::filesystem::path& folder, const std::string& arguments,
                                  const std::filesystem::path& program = built_console_program()) {
    const std::string command =
        "cd '" + folder.string() + "' && '" + program.string() + "' " + arguments + " 2>stderr.txt";
    ConsoleOutcome outcome;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
        outcome.out.append(buffer.data(), got);
    outcome.status = WEXITSTATUS(::pclose(pipe));
    std::ifstream errors(folder / "stderr.txt");
    outcome.err.assign(std::istreambuf_iterator<char>(errors), {});
    return outcome;
}

} // namespace brivanta::testing
