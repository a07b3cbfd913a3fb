/*
 * Puts work on the UI thread's event queue, runs timers there and feeds jobs to background
 * threads. Spawned work and timers share one heap-allocated flag with the Task they return: the
 * handle clears it to drop the work, and one-shot work clears it itself just before it runs. Pool
 * jobs go through a mutex-guarded deque, first in, first out.
 */
#include "ui/executor.hpp"

#include <QCoreApplication>
#include <QTimer>

#include "core/named_thread.hpp"

namespace brivanta::ui {

void post_to_ui(std::function<void()> fn) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    // A functor queued on the application object runs on the thread that owns it: the UI thread.
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

Task spawn(std::function<void()> fn) {
    auto alive = std::make_shared<bool>(true);
    post_to_ui([alive, fn = std::move(fn)] {
        if (!*alive) return;
        *alive = false;
        // The flag is already cleared here, so the handle reports nothing pending while fn runs.
        fn();
    });
    return Task(alive);
}

namespace {

Task start_timer(int interval_ms, bool repeat, std::function<void()> fn) {
    auto alive = std::make_shared<bool>(true);
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(!repeat);
    timer->setInterval(interval_ms);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, alive, repeat, fn = std::move(fn)] {
        if (!*alive) {
            timer->deleteLater();
            return;
        }
        if (!repeat) *alive = false;
        fn();
        // A repeating timer whose callback cancelled its own handle ends here instead of waiting
        // for another tick.
        if (!repeat || !*alive) {
            timer->stop();
            timer->deleteLater();
        }
    });
    // A dropped handle stops the timer at its next tick; until then it costs one idle QTimer.
    timer->start();
    return Task(alive);
}

} // namespace

Task timer_once(int delay_ms, std::function<void()> fn) {
    return start_timer(delay_ms, false, std::move(fn));
}

Task timer_repeat(int interval_ms, std::function<void()> fn) {
    return start_timer(interval_ms, true, std::move(fn));
}

BackgroundPool::BackgroundPool(std::size_t threads) {
    for (std::size_t i = 0; i < threads; ++i)
        threads_.emplace_back("ui-background-" + std::to_string(i),
                              [this](core::CancelToken) -> core::Result<void> {
                                  worker();
                                  return core::ok();
                              });
}

BackgroundPool::~BackgroundPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    threads_.clear(); // each joins once the queue is drained
}

void BackgroundPool::run(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void BackgroundPool::worker() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Stopping alone does not end a worker: jobs still queued at destruction are run
            // first, and an empty queue after the wait means the pool is stopping.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs outside the lock, so other workers can take jobs meanwhile and the job itself may
        // call run.
        job();
    }
}

} // namespace brivanta::ui
