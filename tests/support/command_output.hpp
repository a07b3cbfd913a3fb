#pragma once

#include <cstdio>
#include <memory>
#include <string>

// What a shell command prints on its standard output, for the display tests that ask the system's
// tools (pactl, xclip) as a user would.
namespace brivanta::testing {

inline std::string run_output(const std::string& command) {
    std::string out;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    char buffer[4096];
    for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
    return out;
}

}  // namespace brivanta::testing
