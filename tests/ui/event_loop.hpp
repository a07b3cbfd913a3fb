#pragma once

// Waiting in tests while the Qt event loop runs.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace brivanta::ui::testing {

// Runs the event loop until `done` or the time runs out; true when done.
inline bool wait_until(const std::function<bool()>& done, int timeout_ms = 10'000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline void spin(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace brivanta::ui::testing
