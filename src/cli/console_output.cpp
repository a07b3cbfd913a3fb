#include "cli/console_output.hpp"

#include <cstdio>

#include <fmt/format.h>

namespace brivanta::cli {

void write_stdout(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int exit_status_after(const core::Result<void>& result) {
    if (result) return 0;
    const std::string line = fmt::format("Lumetra：{}\n", result.error().message().zh);
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 1;
}

}  // namespace brivanta::cli
