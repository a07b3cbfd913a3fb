#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/channel.hpp"
#include "core/named_thread.hpp"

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
    std::vector<core::NamedThread> threads_; // "ui-background-<i>"
};

// A channel from any thread to the UI thread: each sent value reaches the receiver's callback on
// the UI thread, in order, while the receiver lives. The values travel through the core's channel;
// each send also posts one delivery to the UI thread, which takes the next value waiting.
template <class T> class Receiver;

template <class T> struct UiInbox {
    typename core::Channel<T>::Receiver values;
    std::function<void(T)> callback;
};

template <class T> class Sender {
public:
    // False once the receiver has closed.
    bool send(T value) const {
        if (!values_.send(std::move(value))) return false;
        post_to_ui([inbox = inbox_] {
            if (auto open = inbox.lock()) {
                if (auto next = open->values.try_receive()) open->callback(std::move(*next));
            }
        });
        return true;
    }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> channel(std::function<void(U)> on_receive);
    Sender(typename core::Channel<T>::Sender values, std::weak_ptr<UiInbox<T>> inbox)
        : values_(std::move(values)), inbox_(std::move(inbox)) {}
    typename core::Channel<T>::Sender values_;
    std::weak_ptr<UiInbox<T>> inbox_;
};

template <class T> class Receiver {
public:
    void close() { inbox_.reset(); }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> channel(std::function<void(U)> on_receive);
    explicit Receiver(std::shared_ptr<UiInbox<T>> inbox) : inbox_(std::move(inbox)) {}
    std::shared_ptr<UiInbox<T>> inbox_;
};

template <class T> std::pair<Sender<T>, Receiver<T>> channel(std::function<void(T)> on_receive) {
    auto [values, received] = core::Channel<T>::make(core::Channel<T>::kUnbounded);
    auto inbox =
        std::make_shared<UiInbox<T>>(UiInbox<T>{std::move(received), std::move(on_receive)});
    Sender<T> sender(std::move(values), inbox);
    return {std::move(sender), Receiver<T>(std::move(inbox))};
}

} // namespace brivanta::ui
