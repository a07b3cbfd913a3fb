#include "grab/startup_trace.hpp"

#include <cstdio>
#include <cerrno>
#include <csignal>

#include <pthread.h>

#include <fmt/format.h>

#include <unistd.h>

namespace brivanta::grab {

std::int64_t trace_thread_id() { return static_cast<std::int64_t>(::gettid()); }

nlohmann::ordered_json number_or_null(const std::optional<std::int64_t>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

core::Result<void> write_startup_trace(std::string_view bytes) {
    if (bytes.size() > 0xFFFF'FFFFull) {
        return core::Error::untranslated(core::ErrorKind::budget, "启动 Trace 记录过长");
    }
    // Whatever stdio still buffers goes first, so lines printed through it keep their order.
    std::fflush(stdout);
    // A pipe whose reader went away would raise SIGPIPE and end the process; the signal is held
    // back for this thread during the write and a pending one is taken, so it becomes EPIPE.
    sigset_t pipe_signal, previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t already_pending;
    sigpending(&already_pending);
    const bool was_pending = sigismember(&already_pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    ssize_t written = 0;
    do {
        written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    const int write_errno = errno;
    if (written < 0 && write_errno == EPIPE && !was_pending) {
        const timespec no_wait{0, 0};
        while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = write_errno;
    if (written < 0) {
        if (errno == EBADF) return core::ok();  // no standard output: the trace is simply absent
        return core::Error::from_errno(errno, {"写启动 Trace", "Writing the start-up trace"});
    }
    if (static_cast<std::size_t>(written) != bytes.size()) {
        return core::Error::untranslated(core::ErrorKind::io,
                                         fmt::format("启动 Trace 文件/管道短写：{}/{} 字节", written, bytes.size()));
    }
    return core::ok();
}

void emit_startup_trace_text(const std::string& text) {
    const std::string line = text + "\n";
    // A record that fails is lost alone: diagnostics never end the capture they describe.
    if (auto written = write_startup_trace(line); !written) {
        const std::string note = "启动 Trace 完整记录输出失败：" + written.error().message().zh + "\n";
        (void)!::write(STDERR_FILENO, note.data(), note.size());
    }
}

void emit_startup_trace_line(const nlohmann::ordered_json& record) {
    emit_startup_trace_text(record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace brivanta::grab
