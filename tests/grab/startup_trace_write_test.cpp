/*
 * Swaps pipes in for the standard descriptors and reads back what the start-up trace writer sends
 * there. An inner block limits each swap: when it ends the descriptor is restored, then the write
 * end is closed and the read end drained. The descriptor table belongs to the whole process, so
 * anything else written meanwhile lands in the pipe too.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "grab/startup_trace.hpp"

namespace brivanta::grab {
namespace {

// Points one standard descriptor elsewhere for the length of a test.
class Redirect {
public:
    // dup has to run before dup2, or the original would be lost and the destructor could not
    // restore it.
    Redirect(int target, int replacement) : target_(target), saved_(::dup(target)) { ::dup2(replacement, target); }
    ~Redirect() {
        ::dup2(saved_, target_);
        ::close(saved_);
    }

private:
    int target_;
    int saved_;
};

// On a non-blocking pipe an empty read gives -1, which ends the loop instead of hanging.
std::string drain(int fd) {
    std::string text;
    char buffer[512];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

TEST(StartupTraceWrite, OneRecordIsOneWholeLine) {
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC | O_NONBLOCK), 0);
    {
        Redirect stdout_to_pipe(STDOUT_FILENO, out[1]);
        emit_startup_trace_text(R"({"phase":"startup_entry","pid":1})");
    }
    ::close(out[1]);
    EXPECT_EQ(drain(out[0]), "{\"phase\":\"startup_entry\",\"pid\":1}\n");
    ::close(out[0]);
}

// A reader that went away loses the record, not the process: no SIGPIPE, one note on stderr.
TEST(StartupTraceWrite, ClosedPipeDropsTheRecordAndTheProcessGoesOn) {
    int out[2];
    int err[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(err, O_CLOEXEC | O_NONBLOCK), 0);
    ::close(out[0]);
    {
        Redirect stdout_to_pipe(STDOUT_FILENO, out[1]);
        Redirect stderr_to_pipe(STDERR_FILENO, err[1]);
        // This call reports the loss only through its result; the single note checked below
        // belongs to the emit call.
        auto written = write_startup_trace("{}\n");
        ASSERT_FALSE(written);
        emit_startup_trace_text(R"({"phase":"startup_stage"})");
    }
    ::close(out[1]);
    ::close(err[1]);
    const std::string note = drain(err[0]);
    ::close(err[0]);
    EXPECT_TRUE(note.starts_with("启动 Trace 完整记录输出失败：")) << note;
    EXPECT_EQ(note.find('\n'), note.size() - 1) << "one note for the one lost record";
}

}  // namespace
}  // namespace brivanta::grab
