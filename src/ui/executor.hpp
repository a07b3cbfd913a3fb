#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace brivanta::ui {

// Runs `fn` on the UI thread (any thread may call). Dropped when no app is running.
void post_to_ui(std::function<void()> fn);

// A handle of work that has not run yet: dropping (or cancelling) the handle drops the work. A
// detached task runs regardless of its handle. Handles live on the UI thread.
class Task {
public:
    Task() = default;
    explicit Task(std::shared_ptr<bool> alive) : alive_(std::move(alive)) {}
    Task(Task&&) noexcept = default;
    Task& operator=(Task&& other) noexcept {
        cancel();
        alive_ = std::move(other.alive_);
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { cancel(); }

    void cancel() {
        if (alive_) *alive_ = false;
        alive_.reset();
    }
    void detach() { alive_.reset(); }
    bool is_pending() const { return alive_ && *alive_; }

private:
    std::shared_ptr<bool> alive_; // touched on the UI thread only
};

// Spawns `fn` on the UI thread's queue; it runs after the current event unless the handle drops.
Task spawn(std::function<void()> fn);

// One-shot and repeating timers on the UI thread; the timer stops when its handle drops.
Task timer_once(int delay_ms, std::function<void()> fn);
Task timer_repeat(int interval_ms, std::function<void()> fn);

// The pool of background threads. Work runs off the UI thread and must not touch Qt objects; its
// result comes back to the UI thread through `then`.
class BackgroundPool {
public:
    explicit BackgroundPool(std::size_t threads);
    ~BackgroundPool();
    BackgroundPool(const BackgroundPool&) = delete;
    BackgroundPool& operator=(const BackgroundPool&) = delete;

    void run(std::function<void()> job);

    // Runs `work` on the pool, then `continuation` with its result on the UI thread, unless the
    // returned handle dropped in the meantime.
    template <class T> Task spawn(std::function<T()> work, std::function<void(T)> continuation) {
        auto alive = std::make_shared<bool>(true);
        // The flag is read only on the UI thread; the worker only carries the pointer along.
        run([alive, work = std::move(work), continuation = std::move(continuation)]() mutable {
            auto result = std::make_shared<T>(work());
            post_to_ui([alive, result, continuation = std::move(continuation)]() mutable {
                if (*alive) {
                    *alive = false;
                    continuation(std::move(*result));
                }
            });
        });
        return Task(alive);
    }

private:
    void worker();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// A channel from any thread to the UI thread: each sent value reaches the receiver's callback on
// the UI thread, in order, while the receiver lives.
template <class T> class Receiver;

template <class T> class Sender {
public:
    bool send(T value) const {
        auto target = target_.lock();
        if (!target) return false;
        post_to_ui([weak = target_, value = std::move(value)]() mutable {
            if (auto callback = weak.lock(); callback && *callback) (*callback)(std::move(value));
        });
        return true;
    }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> channel(std::function<void(U)> on_receive);
    std::weak_ptr<std::function<void(T)>> target_;
};

template <class T> class Receiver {
public:
    void close() { callback_.reset(); }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> channel(std::function<void(U)> on_receive);
    std::shared_ptr<std::function<void(T)>> callback_;
};

template <class T> std::pair<Sender<T>, Receiver<T>> channel(std::function<void(T)> on_receive) {
    Receiver<T> receiver;
    receiver.callback_ = std::make_shared<std::function<void(T)>>(std::move(on_receive));
    Sender<T> sender;
    sender.target_ = receiver.callback_;
    return {std::move(sender), std::move(receiver)};
}

} // namespace brivanta::ui
