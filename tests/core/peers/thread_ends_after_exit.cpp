// A detached thread that ends while the process runs its exit handlers, after the statics made
// before it are destroyed: the thread's end writes the thread-name registry and a failure
// record, which must still be there. Exits 0; a sanitizer report makes it fail.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/error.hpp"
#include "core/named_thread.hpp"

int main() {
    using namespace std::chrono_literals;
    // Registered before the registry exists, so it runs after the registry would be destroyed,
    // and keeps the process in its exit handlers while the thread ends.
    std::atexit([] { std::this_thread::sleep_for(400ms); });
    static std::atomic<bool> running{false};
    brivanta::core::NamedThread late("late-worker", [](brivanta::core::CancelToken) -> brivanta::core::Result<void> {
        running = true;
        std::this_thread::sleep_for(150ms);
        return brivanta::core::Error::internal("a failure recorded during exit");
    });
    late.detach();
    // The thread has registered its name: the registry exists before `main` returns.
    while (!running) std::this_thread::sleep_for(1ms);
    return 0;
}
