#include "cli/console_output.hpp"

#include <cstdio>

#include <fmt/format.h>

namespace brivanta::cli {

void write_stdout(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int exit_status_after(const core::Result<void>& result) {
    // Success promises that every report line reached standard output; a failed write (a full
    // disk or device) leaves the stream's error flag set, and the command fails instead.
    const bool output_lost = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    if (result && !output_lost) return 0;
    const std::string line =
        fmt::format("Lumetra：{}\n", result ? std::string("写入标准输出失败") : result.error().message().zh);
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 1;
}

}  // namespace brivanta::cli
