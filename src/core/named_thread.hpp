#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "core/cancel_token.hpp"
#include "core/error.hpp"

namespace brivanta::core {

// A thread that carries its design name. The kernel keeps only 15 characters (what `ps` and gdb
// show); the full name lives in a registry so that traces and failure records can print it.
// An exception or error escaping the body becomes a failure record instead of std::terminate.
// The destructor cancels the token and joins.
class NamedThread {
public:
    using Body = std::function<Result<void>(CancelToken)>;

    NamedThread() = default;
    NamedThread(std::string name, Body body);
    NamedThread(NamedThread&&) noexcept = default;
    NamedThread& operator=(NamedThread&&) noexcept;
    ~NamedThread();

    const std::string& name() const { return name_; }
    bool joinable() const { return thread_.joinable(); }
    void request_cancel() { cancel_.cancel_and_drop(); }
    void join();
    // Cancels and joins when the body ends within `limit`: true. Otherwise lets the thread run on
    // alone (detached, as below) and returns false, so a stuck thread never stalls its joiner.
    bool join_within(std::chrono::milliseconds limit);
    // Lets the thread run on alone, for work its starter may stop waiting for (a host lookup that
    // can hang in the resolver). Its token then never fires; it still records its failures.
    void detach();

    // The body's end, shared with the thread (defined in the implementation only).
    struct End;

private:
    std::string name_;
    CancelSource cancel_;
    std::thread thread_;
    std::shared_ptr<End> end_;
};

// The calling thread's full design name; "main" for the first thread, "thread-<tid>" for threads
// not started through NamedThread or `set_current_thread_name`.
std::string current_thread_name();

// The calling thread's design name when it has one ("main" for the first thread), else nullopt.
std::optional<std::string> registered_thread_name();

// Called on a thread whose body let an exception escape, with the thread's name and the
// exception's text (nullopt when it carried none), before the failure is recorded: the capture's
// panic hook writes its record from here, while the thread's stack is still the failing one.
using EscapedExceptionObserver = void (*)(std::string_view thread, std::optional<std::string_view> message);
void set_escaped_exception_observer(EscapedExceptionObserver observer);

// Names the calling thread (registry and kernel), for threads that other libraries start.
void set_current_thread_name(std::string_view name);

// The first 15 bytes of `name` that end on a UTF-8 character boundary: what the kernel keeps.
std::string kernel_thread_name(std::string_view name);

}  // namespace brivanta::core
