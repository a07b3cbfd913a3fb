/*
 * Runs a body on a std::thread, registers its name under the kernel's thread id and turns errors
 * and exceptions that leave the body into failure records. The object and its thread share an End,
 * whose flag join_within waits on because std::thread has no timed join. Joining cancels the token
 * first, but a body ends early only if it watches that token. The names sit in one process-wide
 * map behind a mutex.
 */
#include "core/named_thread.hpp"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <unordered_map>

#include <fmt/format.h>

#include "core/failure_record.hpp"
#include "core/utf8.hpp"

namespace brivanta::core {
namespace {

// Linux allows 16 bytes with the terminating null; pthread_setname_np refuses a longer name
// instead of cutting it.
constexpr std::size_t kKernelNameBytes = 15;

struct ThreadRegistry {
    std::mutex mutex;
    std::unordered_map<pid_t, std::string> names;
};

// Never destroyed: detached threads (workers that end only after a shut down, the clean-up
// thread) can still start or end while the process runs its exit handlers, and must not find the
// registry gone.
ThreadRegistry& registry() {
    static ThreadRegistry* const instance = new ThreadRegistry;
    return *instance;
}

pid_t current_tid() { return static_cast<pid_t>(syscall(SYS_gettid)); }

void forget_current_thread() {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    // The kernel reuses thread ids, so an entry left behind could give a later thread the name of
    // an ended one.
    reg.names.erase(current_tid());
}

std::atomic<EscapedExceptionObserver> escaped_exception_observer{nullptr};

void tell_escaped_exception(const std::string& name, std::optional<std::string_view> message) {
    // The pointer is loaded once, so a change from another thread cannot make it null between the
    // test and the call.
    if (auto observer = escaped_exception_observer.load()) observer(name, message);
}

}  // namespace

// Set when the body has returned, for joins that must not wait for ever.
struct NamedThread::End {
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
};

namespace {

void run_body(const std::string& name, const NamedThread::Body& body, CancelToken token,
              const std::shared_ptr<NamedThread::End>& end) {
    // Declared first, so its destructor runs last: by the time a joiner sees `ended`, the failure
    // is recorded and the name is forgotten.
    struct MarkEnded {
        const std::shared_ptr<NamedThread::End>& end;
        ~MarkEnded() {
            std::lock_guard lock(end->mutex);
            end->ended = true;
            end->changed.notify_all();
        }
    } mark_ended{end};
    set_current_thread_name(name);
    try {
        auto result = body(std::move(token));
        if (!result) record_failure(name, result.error());
    } catch (const std::exception& e) {
        tell_escaped_exception(name, e.what());
        record_failure(name, Error::internal(fmt::format("线程“{}”中出现未处理的异常：{}", name, e.what())));
    } catch (...) {
        tell_escaped_exception(name, std::nullopt);
        record_failure(name, Error::internal(fmt::format("线程“{}”中出现未知异常", name)));
    }
    forget_current_thread();
}

}  // namespace

NamedThread::NamedThread(std::string name, Body body) : name_(std::move(name)), end_(std::make_shared<End>()) {
    // Started here and not in the initialiser list because `end_` is declared after `thread_` and
    // would not be set yet.
    thread_ = std::thread(run_body, name_, std::move(body), cancel_.token(), end_);
}

NamedThread& NamedThread::operator=(NamedThread&& other) noexcept {
    if (this != &other) {
        // Assigning over a joinable std::thread calls std::terminate, so the old thread is ended
        // first; this blocks until its body returns.
        join();
        name_ = std::move(other.name_);
        cancel_ = std::move(other.cancel_);
        thread_ = std::move(other.thread_);
        end_ = std::move(other.end_);
    }
    return *this;
}

NamedThread::~NamedThread() { join(); }

void NamedThread::join() {
    // True after an earlier join or detach, after a move and for a default-constructed object, so
    // repeated calls do nothing.
    if (!thread_.joinable()) return;
    cancel_.cancel_and_drop();
    thread_.join();
}

bool NamedThread::join_within(std::chrono::milliseconds limit) {
    if (!thread_.joinable()) return true;
    cancel_.cancel_and_drop();
    bool ended = false;
    {
        std::unique_lock lock(end_->mutex);
        // The predicate covers a body that ended before the wait began as well as spurious
        // wake-ups.
        ended = end_->changed.wait_for(lock, limit, [this] { return end_->ended; });
    }
    if (!ended) {
        // The thread holds its own reference to End, so it can still set the flag after this
        // object is gone.
        thread_.detach();
        return false;
    }
    thread_.join();
    return true;
}

void NamedThread::detach() {
    if (thread_.joinable()) thread_.detach();
}

void set_escaped_exception_observer(EscapedExceptionObserver observer) { escaped_exception_observer.store(observer); }

std::optional<std::string> registered_thread_name() {
    const pid_t tid = current_tid();
    {
        auto& reg = registry();
        std::lock_guard lock(reg.mutex);
        if (auto it = reg.names.find(tid); it != reg.names.end()) return it->second;
    }
    // On Linux the first thread's id equals the process id. A name registered for it was already
    // returned above and takes precedence.
    if (tid == getpid()) return std::string("main");
    return std::nullopt;
}

std::string current_thread_name() {
    if (auto name = registered_thread_name()) return *name;
    return fmt::format("thread-{}", current_tid());
}

void set_current_thread_name(std::string_view name) {
    {
        auto& reg = registry();
        std::lock_guard lock(reg.mutex);
        reg.names[current_tid()] = std::string(name);
    }
    pthread_setname_np(pthread_self(), kernel_thread_name(name).c_str());
}

std::string kernel_thread_name(std::string_view name) {
    // The limit counts bytes, not characters: a name of six three-byte characters (18 bytes) is
    // cut to five.
    if (name.size() <= kKernelNameBytes) return std::string(name);
    // Step back to the start of the character at the limit so the kernel name never ends mid-character.
    return std::string(name.substr(0, utf8_character_start(name, kKernelNameBytes)));
}

}  // namespace brivanta::core
